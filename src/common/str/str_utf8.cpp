// UTF-8 prefix cutter: splits a message text into parts of at most so many characters.
#include <halvexa/str.h>

#include <cstring>

#include "common/str/utf8_walk.h"

namespace {

// The end of the first maxChars characters, or null when none can be told. The walk stops at
// the terminator, after maxChars characters, or when a character would run past the length (that
// character is left out).
const char* PrefixEnd(const char* text, size_t length, uint32_t maxChars)
{
    size_t pos = 0;
    uint32_t count = 0;
    while (pos < length) {
        if (text[pos] == '\0')
            return text + pos;
        size_t start = pos;
        pos += hx::utf8::LeadLength(static_cast<unsigned char>(text[pos]));
        ++count;
        if (count > maxChars || pos >= length)
            return start > 0 ? text + start : nullptr;
    }
    return nullptr;
}

}  // namespace

extern "C" HxResult Str_Utf8Prefix(const char* text, size_t length, uint32_t maxChars, char* out, size_t outSize,
                                   const char** end)
{
    if (!text || !out || !end || maxChars == 0 || outSize == 0)
        return HX_E_INVALIDARG;
    const char* e = PrefixEnd(text, length, maxChars);
    *end = e;
    out[0] = '\0';
    if (!e)
        return HX_E_FAIL;
    size_t n = static_cast<size_t>(e - text);
    if (n >= outSize)
        return HX_E_FAIL;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return HX_OK;
}
