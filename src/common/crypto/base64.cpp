// Base64 text of binary values. The encoder works on 12-bit halves of each 3-byte group through
// a table of character pairs, so a group costs two lookups instead of four.
#include <halvexa/encoding.h>

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct PairTable {
    char pairs[4096][2];
};

constexpr PairTable MakePairTable()
{
    PairTable t{};
    for (int i = 0; i < 4096; ++i) {
        t.pairs[i][0] = kAlphabet[i >> 6];
        t.pairs[i][1] = kAlphabet[i & 63];
    }
    return t;
}

constexpr std::array<uint8_t, 256> MakeValueTable()
{
    std::array<uint8_t, 256> v{};
    for (int i = 0; i < 64; ++i)
        v[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return v;
}

constexpr PairTable kPairs = MakePairTable();
constexpr std::array<uint8_t, 256> kValues = MakeValueTable();

inline void EncodeGroup(const uint8_t* in, char* out)
{
    uint32_t bits = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    std::memcpy(out, kPairs.pairs[bits >> 12], 2);
    std::memcpy(out + 2, kPairs.pairs[bits & 0xFFF], 2);
}

// Writes the padded group of the last one or two bytes; returns the characters written.
inline uint32_t EncodeTail(const uint8_t* in, uint32_t left, char* out)
{
    if (left == 0)
        return 0;
    uint8_t group[3] = {in[0], left > 1 ? in[1] : uint8_t(0), 0};
    EncodeGroup(group, out);
    out[3] = '=';
    if (left == 1)
        out[2] = '=';
    return 4;
}

inline uint8_t Value(char c)
{
    return kValues[static_cast<uint8_t>(c)];
}

// Decodes one group; pad says whether "=" in the third or fourth place ends it early.
inline uint32_t DecodeGroup(const char* in, uint8_t* out, bool pad)
{
    uint8_t v0 = Value(in[0]), v1 = Value(in[1]), v2 = Value(in[2]), v3 = Value(in[3]);
    out[0] = uint8_t((v0 << 2) | (v1 >> 4));
    if (pad && in[2] == '=')
        return 1;
    out[1] = uint8_t((v1 << 4) | (v2 >> 2));
    if (pad && in[3] == '=')
        return 2;
    out[2] = uint8_t((v2 << 6) | v3);
    return 3;
}

uint32_t DecodeGroups(const char* in, uint32_t groups, uint8_t* out, bool pad)
{
    uint32_t written = 0;
    for (uint32_t g = 0; g < groups; ++g)
        written += DecodeGroup(in + 4 * g, out + written, pad);
    return written;
}

int32_t DecodeText(const char* text, void* output, uint32_t capacity, bool pad)
{
    if (!text || !output)
        return -1;
    uint64_t groups = std::strlen(text) / 4;
    if (int64_t(groups * 3) > int64_t(capacity) - 1)
        return -1;
    auto* out = static_cast<uint8_t*>(output);
    uint32_t written = DecodeGroups(text, uint32_t(groups), out, pad);
    out[written] = 0;
    return int32_t(written);
}

}  // namespace

extern "C" {

uint32_t Base64_EncodedSize(uint32_t n)
{
    return n / 3 * 4 + 5;
}

int32_t Base64_Encode(const void* input, uint32_t length, char* output, uint32_t capacity)
{
    if (!input || !output)
        return 0;
    const auto* in = static_cast<const uint8_t*>(input);
    uint32_t groups = length / 3;
    uint32_t fit = capacity / 4;
    uint32_t whole = groups < fit ? groups : fit;
    char* out = output;
    for (uint32_t g = 0; g < whole; ++g, in += 3, out += 4)
        EncodeGroup(in, out);
    uint32_t written = whole * 4;
    // The padded tail only follows a complete run of groups, and only when it fits.
    if (whole == groups && capacity - written >= 4)
        written += EncodeTail(in, length - groups * 3, out);
    return int32_t(written);
}

int32_t Base64_EncodeString(const char* text, char* output, uint32_t capacity)
{
    if (!text || !output)
        return -1;
    size_t n = std::strlen(text);
    int64_t estimate = int64_t(n - 2 * (n / 3)) * 4;
    if (estimate > int64_t(capacity) - 1)
        return -1;
    return Base64_Encode(text, uint32_t(n), output, capacity);
}

int32_t Base64_Decode(const char* input, uint32_t length, void* output, uint32_t capacity)
{
    if (!input || !output)
        return -1;
    uint32_t groups = length / 4;
    if (uint64_t(groups) * 3 > capacity)
        return -1;
    return int32_t(DecodeGroups(input, groups, static_cast<uint8_t*>(output), true));
}

int32_t Base64_DecodeString(const char* text, void* output, uint32_t capacity)
{
    return DecodeText(text, output, capacity, true);
}

int32_t Base64_DecodeStringNoPad(const char* text, void* output, uint32_t capacity)
{
    return DecodeText(text, output, capacity, false);
}

int32_t Base64_CharValue(char c)
{
    return Value(c);
}

}  // extern "C"
