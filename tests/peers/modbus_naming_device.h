// A Modbus TCP device whose every answer names the request it answers, so that a call that takes
// another request's answer shows. Requests are numbered from 0 as they arrive (see RawModbusPeer);
// a coil read answers with NamingBits of its number and start address, a write is echoed. A
// script names the requests on which the device misbehaves, and how.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "peers/modbus_raw_peer.h"

namespace hxtest {

enum class Fault {
    None,
    Late,              // the answer comes only once the client has moved on
    LateException,     // the same with an exception answer (illegal data address)
    RepeatAfter,       // a second copy of the answer follows it at once: it waits before the next request
    JunkAfter,         // three bytes that are no frame follow the answer at once
    RepeatBeforeNext,  // a copy of the previous answer comes after this request, before its answer
    Trickle,           // the answer goes a byte at a time, trickleMs apart
    ShortCount,        // a coil answer whose byte count covers only its first byte
};

// The bits a coil read of request index from start answers with: byte 0 the index, every further
// byte made of both, so that a stale byte beside fresh ones shows too (and zeroed bytes name no
// request).
inline std::string NamingBits(int index, uint16_t start, int count)
{
    std::string bits(static_cast<size_t>(count), '\0');
    for (int i = 0; i < count; ++i)
        bits[i] = static_cast<char>(i == 0 ? index : (index ^ 0x5A) + start + 0x11 * i);
    return bits;
}

// The request index that bits of a read from start name, or -1 when they name none.
inline int NamedRequest(const uint8_t* bits, int count, uint16_t start)
{
    std::string want = NamingBits(bits[0], start, count);
    return std::string(reinterpret_cast<const char*>(bits), static_cast<size_t>(count)) == want ? bits[0] : -1;
}

class NamingDevice {
public:
    using Script = std::map<int, Fault>;  // request index -> what the device does to it

    explicit NamingDevice(Script script, int trickleMs = 0)
        : m_script(std::move(script)), m_trickleMs(trickleMs),
          m_peer([this](const std::string& req, int index) { return respond(req, index); })
    {
    }

    int port() const { return m_peer.port(); }
    RawModbusPeer& peer() { return m_peer; }
    // The number of the last coil read from start that has arrived, or -1.
    int lastReadFrom(uint16_t start)
    {
        auto reqs = m_peer.requests();
        for (int i = static_cast<int>(reqs.size()) - 1; i >= 0; --i)
            if (function(reqs[i]) == 1 && word(reqs[i], 8) == start)
                return i;
        return -1;
    }

    static uint8_t function(const std::string& req) { return static_cast<uint8_t>(req.at(7)); }
    static uint16_t word(const std::string& req, size_t at)
    {
        return static_cast<uint16_t>((static_cast<uint8_t>(req.at(at)) << 8) | static_cast<uint8_t>(req.at(at + 1)));
    }

private:
    std::string normalAnswer(const std::string& req, int index, bool shortCount) const
    {
        if (function(req) != 1)
            return ModbusFrame(req, req.substr(6));  // writes are echoed
        int count = (word(req, 10) + 7) / 8;
        std::string bits = NamingBits(index, word(req, 8), count);
        if (shortCount)
            bits.resize(1);
        return ModbusFrame(req, std::string{req[6], req[7], static_cast<char>(bits.size())} + bits);
    }
    RawAnswer respond(const std::string& req, int index)
    {
        auto it = m_script.find(index);
        Fault fault = it == m_script.end() ? Fault::None : it->second;
        RawAnswer a;
        a.bytes = normalAnswer(req, index, fault == Fault::ShortCount);
        switch (fault) {
        case Fault::Late:
            a.late = true;
            break;
        case Fault::LateException:
            a.bytes = ModbusFrame(req, std::string{req[6], static_cast<char>(function(req) | 0x80), 2});
            a.late = true;
            break;
        case Fault::RepeatAfter:
            a.bytes += a.bytes;
            break;
        case Fault::JunkAfter:
            a.bytes += std::string("\x00\x07\x00", 3);
            break;
        case Fault::RepeatBeforeNext:
            a.bytes = m_previous + a.bytes;
            break;
        case Fault::Trickle:
            a.gapMs = m_trickleMs;
            break;
        case Fault::None:
        case Fault::ShortCount:
            break;
        }
        m_previous = normalAnswer(req, index, false);
        return a;
    }

    Script m_script;
    int m_trickleMs;
    std::string m_previous;  // the last normal answer, for Fault::RepeatBeforeNext
    RawModbusPeer m_peer;    // last: its threads call respond
};

}  // namespace hxtest
