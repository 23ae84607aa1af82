// Text tests and bounded searches over narrow and wide text.
#include <halvexa/str.h>

#include <cstring>

namespace {

template <typename Char>
size_t BoundedLength(const Char* text, int32_t length)
{
    size_t limit = length < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(length);
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

template <typename Char>
Char FoldAscii(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool MatchesNoCase(const Char* at, const Char* pattern, size_t patternLength)
{
    for (size_t i = 0; i < patternLength; ++i)
        if (FoldAscii(at[i]) != FoldAscii(pattern[i]))
            return false;
    return true;
}

template <typename Char>
Char* FindChar(const Char* text, int32_t length, Char ch, bool last)
{
    if (!text || !ch)
        return nullptr;
    size_t n = BoundedLength(text, length);
    const Char* found = nullptr;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == ch) {
            found = text + i;
            if (!last)
                break;
        }
    }
    return const_cast<Char*>(found);
}

template <typename Char>
Char* FindNoCase(const Char* text, int32_t length, const Char* pattern, bool last)
{
    if (!text || !pattern || !pattern[0])
        return nullptr;
    size_t n = BoundedLength(text, length);
    size_t m = BoundedLength(pattern, -1);
    if (m > n)
        return nullptr;
    const Char* found = nullptr;
    for (size_t i = 0; i + m <= n; ++i) {
        if (MatchesNoCase(text + i, pattern, m)) {
            found = text + i;
            if (!last)
                break;
        }
    }
    return const_cast<Char*>(found);
}

}  // namespace

extern "C" {

int Str_IsAscii(const char* text)
{
    if (!text)
        return 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p > 127)
            return 0;
    return 1;
}

HxResult Str_HasSeparator(const char* text, char ch, int* found)
{
    if (!text || !found)
        return HX_E_INVALIDARG;
    *found = 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    size_t n = BoundedLength(text, 512);
    // From the end backwards: a byte of 128 or more before it makes it a double-byte character's tail.
    for (size_t i = n; i-- > 0;) {
        if (t[i] != static_cast<unsigned char>(ch))
            continue;
        if (i > 0 && t[i - 1] >= 128)
            continue;
        *found = 1;
        break;
    }
    return HX_OK;
}

char* Str_FindChar(const char* text, int32_t length, char ch)
{
    return FindChar(text, length, ch, false);
}

char* Str_FindLastChar(const char* text, int32_t length, char ch)
{
    return FindChar(text, length, ch, true);
}

char* Str_FindNoCase(const char* text, int32_t length, const char* pattern)
{
    return FindNoCase(text, length, pattern, false);
}

char* Str_FindLastNoCase(const char* text, int32_t length, const char* pattern)
{
    return FindNoCase(text, length, pattern, true);
}

HxWChar* Str_FindCharW(const HxWChar* text, int32_t length, HxWChar ch)
{
    return FindChar(text, length, ch, false);
}

HxWChar* Str_FindLastCharW(const HxWChar* text, int32_t length, HxWChar ch)
{
    return FindChar(text, length, ch, true);
}

HxWChar* Str_FindNoCaseW(const HxWChar* text, int32_t length, const HxWChar* pattern)
{
    return FindNoCase(text, length, pattern, false);
}

HxWChar* Str_FindLastNoCaseW(const HxWChar* text, int32_t length, const HxWChar* pattern)
{
    return FindNoCase(text, length, pattern, true);
}

}  // extern "C"
