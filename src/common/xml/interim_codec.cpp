// Stand-in hex and base64 decoders until the codec library lands.
#include "common/xml/interim_codec.h"

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static int B64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

extern "C" int32_t Hex_Decode(uint8_t* out, const char* in, int32_t count)
{
    for (int32_t i = 0; i < count / 2; ++i) {
        int hi = HexValue(in[2 * i]), lo = HexValue(in[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return -1;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return 0;
}

extern "C" int32_t Base64_Decode(const char* in, uint32_t length, uint8_t* out, uint32_t capacity)
{
    if (length / 4 * 3 > capacity)
        return -1;
    uint32_t n = 0;
    for (uint32_t g = 0; g < (length + 3) / 4; ++g) {
        const char* s = in + 4 * g;
        uint32_t v = B64Value(s[0]) << 18 | B64Value(s[1]) << 12 | B64Value(s[2]) << 6 | B64Value(s[3]);
        out[n++] = static_cast<uint8_t>(v >> 16);
        if (s[2] != '=') {
            out[n++] = static_cast<uint8_t>(v >> 8);
            if (s[3] != '=')
                out[n++] = static_cast<uint8_t>(v);
        }
    }
    return static_cast<int32_t>(n);
}
