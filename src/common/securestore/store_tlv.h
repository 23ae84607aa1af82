// Tag-length-value items of the store file: one tag byte; a length below 128 in one byte, or
// 0x80 + n followed by n big-endian bytes (1 to 3); the value.
#pragma once

#include <halvexa/securestore.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hx::secrsav {

struct Tlv {
    uint8_t tag = 0;
    const uint8_t* value = nullptr;
    size_t length = 0;
};

// Reads items from a bounded buffer; every length is checked against what remains.
class TlvReader {
public:
    TlvReader(const uint8_t* data, size_t length) : m_p(data), m_end(data + length), m_begin(data) {}
    bool AtEnd() const { return m_p == m_end; }
    size_t Offset() const { return static_cast<size_t>(m_p - m_begin); }
    // 0 with the next item, or HX_E_SECRSAV_FIELD for a malformed or truncated one.
    HxResult Next(Tlv& t)
    {
        size_t left = static_cast<size_t>(m_end - m_p);
        if (left < 2)
            return HX_E_SECRSAV_FIELD;
        t.tag = m_p[0];
        size_t length = m_p[1], header = 2;
        if (length >= 0x80) {
            size_t n = length - 0x80;
            if (n < 1 || n > 3 || left < 2 + n)
                return HX_E_SECRSAV_FIELD;
            length = 0;
            for (size_t i = 0; i < n; ++i)
                length = (length << 8) | m_p[2 + i];
            header += n;
        }
        if (length > left - header)
            return HX_E_SECRSAV_FIELD;
        t.value = m_p + header;
        t.length = length;
        m_p += header + length;
        return HX_OK;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    const uint8_t* m_begin;
};

class TlvWriter {
public:
    void Put(uint8_t tag, const void* value, size_t length)
    {
        m_buf.push_back(tag);
        if (length < 0x80) {
            m_buf.push_back(static_cast<uint8_t>(length));
        } else {
            int n = length < 0x100 ? 1 : length < 0x10000 ? 2 : 3;
            m_buf.push_back(static_cast<uint8_t>(0x80 + n));
            for (int i = n - 1; i >= 0; --i)
                m_buf.push_back(static_cast<uint8_t>(length >> (8 * i)));
        }
        const auto* v = static_cast<const uint8_t*>(value);
        m_buf.insert(m_buf.end(), v, v + length);
    }
    void PutText(uint8_t tag, const char* text, size_t field) { Put(tag, text, strnlen(text, field - 1)); }
    void PutU32(uint8_t tag, uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Put(tag, b, 4);
    }
    void PutItem(uint8_t tag, const TlvWriter& inner) { Put(tag, inner.m_buf.data(), inner.m_buf.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_buf; }
    std::vector<uint8_t>& Bytes() { return m_buf; }

private:
    std::vector<uint8_t> m_buf;
};

}  // namespace hx::secrsav
