// Walking UTF-8 text: by code point, refusing anything that is not well-formed (a byte that
// cannot lead a sequence, a cut or overlong sequence, a surrogate, a value beyond U+10FFFF); by
// the length its lead byte announces, for counting characters of text taken as it comes; and
// cutting text where no character is split.
#pragma once

#include <cstddef>
#include <string_view>

namespace hx::utf8 {

// Length of the UTF-8 sequence led by b, 0 for a byte that cannot lead one.
inline size_t SequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// The bytes that a character led by b takes when text is counted as it comes, without checking
// what follows: 1 below 0x80, 3 for 1110xxxx, 4 for 1111xxxx, else (0x80 and up) 2.
inline size_t LeadLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF0) == 0xF0)
        return 4;
    return 2;
}

// The length to keep of text cut to at most n bytes without splitting a character: n itself when
// the whole text fits, else n backed off over continuation bytes.
inline size_t CutAtChar(std::string_view text, size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The code point of the sequence of len bytes at p, or -1 when it is malformed, overlong, a
// surrogate or beyond U+10FFFF.
inline long DecodeSequence(const unsigned char* p, size_t len)
{
    static const long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    long cp = len == 1 ? p[0] : p[0] & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

// Walks text character by character; calls visit(code point, byte offset); false when malformed.
template <typename Visit>
bool ForEachChar(std::string_view text, Visit visit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        size_t len = SequenceLength(p[i]);
        if (len == 0 || len > text.size() - i)
            return false;
        long cp = DecodeSequence(p + i, len);
        if (cp < 0)
            return false;
        if (!visit(cp, i))
            return true;
        i += len;
    }
    return true;
}

}  // namespace hx::utf8
