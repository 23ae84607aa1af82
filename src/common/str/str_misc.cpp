// Small text and byte helpers: hex digits, line ends, ordering, Big5-aware replace, folding and
// random fill.
#include <halvexa/str.h>

#include <cstring>
#include <random>

namespace {

bool IsBig5Lead(unsigned char c)
{
    return c >= 0xA1 && c <= 0xF9;
}

bool IsBig5Trail(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

// Appends n bytes to out unless that leaves no room for the terminator.
bool Put(char* out, size_t outSize, size_t& used, const char* bytes, size_t n)
{
    if (used + n >= outSize)
        return false;
    std::memcpy(out + used, bytes, n);
    used += n;
    return true;
}

}  // namespace

extern "C" {

int32_t Str_HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

uint32_t Str_HexToNumber(const char* text)
{
    uint32_t value = 0;
    for (; text && Str_HexDigit(*text) >= 0; ++text)
        value = (value << 4) | static_cast<uint32_t>(Str_HexDigit(*text));
    return value;
}

char* Str_TrimNewline(char* text)
{
    if (text) {
        size_t n = std::strlen(text);
        if (n > 0 && text[n - 1] == '\n')
            text[n - 1] = '\0';
    }
    return text;
}

int Str_NotGreater(const char* a, const char* b)
{
    size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
    if (la != lb)
        return la < lb;
    return la == 0 || std::memcmp(a, b, la) <= 0;
}

HxResult Str_ReplaceBig5(const char* text, const char* pattern, const char* replacement, char* out, size_t outSize)
{
    if (!text || !pattern || !*pattern || !replacement || !out || outSize == 0)
        return HX_E_INVALIDARG;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const size_t m = std::strlen(pattern), r = std::strlen(replacement);
    size_t used = 0;
    for (size_t i = 0; t[i];) {
        bool ok;
        size_t step = 1;
        if (std::strncmp(text + i, pattern, m) == 0) {
            ok = Put(out, outSize, used, replacement, r);
            step = m;
        } else {
            // A double-byte character is copied whole, so no match starts on its second byte.
            if (IsBig5Lead(t[i]) && t[i + 1] && IsBig5Trail(t[i + 1]))
                step = 2;
            ok = Put(out, outSize, used, text + i, step);
        }
        if (!ok) {
            out[0] = '\0';
            return HX_E_FAIL;
        }
        i += step;
    }
    out[used] = '\0';
    return HX_OK;
}

HxResult Str_XorFold(const void* data, size_t length, void* out, size_t outSize)
{
    if ((!data && length) || !out || outSize == 0 || outSize > 1024)
        return HX_E_INVALIDARG;
    const auto* in = static_cast<const unsigned char*>(data);
    auto* o = static_cast<unsigned char*>(out);
    std::memset(o, 0, outSize);
    for (size_t i = 0; i < length; ++i)
        o[i % outSize] ^= in[i];
    return HX_OK;
}

HxResult Str_FillRandom(void* buf, size_t size)
{
    if (!buf || size == 0)
        return HX_E_INVALIDARG;
    thread_local std::mt19937 gen{std::random_device{}()};
    auto* b = static_cast<unsigned char*>(buf);
    std::uniform_int_distribution<int> letter(0, 25), byte(0, 255);
    std::uniform_int_distribution<size_t> position(0, size - 1), count(0, size);
    std::memset(b, 'A' + letter(gen), size);
    for (size_t n = count(gen); n > 0; --n)
        b[position(gen)] = static_cast<unsigned char>(byte(gen));
    return HX_OK;
}

}  // extern "C"
