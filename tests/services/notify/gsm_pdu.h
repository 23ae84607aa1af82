// Reading the SMS-SUBMIT PDUs that gsmlib encodes, for comparing what a test sent with what it
// meant to send. (gsmlib's own decoder frees with the wrong operator, so the tests keep away.)
#pragma once

#include <string>
#include <vector>

namespace gsmtest {

inline std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

struct SubmitPdu {
    unsigned coding = 0;
    unsigned length = 0;     // user data length: septets or bytes
    std::string userData;    // bytes, or 7-bit codes one per byte
    std::string destination; // digits, after a '+' for an international number
};

inline SubmitPdu DecodeSubmit(const std::string& hex)
{
    std::vector<unsigned> o;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        o.push_back(static_cast<unsigned>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    size_t p = 1 + o.at(0);          // service centre address
    unsigned first = o.at(p++);
    ++p;                             // message reference
    SubmitPdu pdu;
    unsigned digits = o.at(p);       // destination: digit count, type, semi-octets
    if (o.at(p + 1) == 0x91)
        pdu.destination = "+";
    for (unsigned i = 0; i < digits; ++i)
        pdu.destination.push_back(static_cast<char>('0' + ((o.at(p + 2 + i / 2) >> (i % 2 * 4)) & 0xF)));
    p += 2 + (digits + 1) / 2;
    ++p;                             // protocol identifier
    pdu.coding = o.at(p++);
    unsigned vpFormat = (first >> 3) & 3;
    p += vpFormat == 2 ? 1 : vpFormat == 0 ? 0 : 7;
    pdu.length = o.at(p++);
    if ((pdu.coding & 0x0C) == 0x08) {
        for (unsigned i = 0; i < pdu.length; ++i)
            pdu.userData.push_back(static_cast<char>(o.at(p + i)));
        return pdu;
    }
    for (unsigned i = 0; i < pdu.length; ++i) {
        size_t at = p + i * 7 / 8;
        unsigned lo = o.at(at), hi = at + 1 < o.size() ? o.at(at + 1) : 0;
        pdu.userData.push_back(static_cast<char>((((hi << 8) | lo) >> (i * 7 % 8)) & 0x7F));
    }
    return pdu;
}

}  // namespace gsmtest
