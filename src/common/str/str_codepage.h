// Conversion between code pages and UTF-16 through iconv, shared by the string helpers.
#pragma once

#include <halvexa/str.h>

#include <string>

namespace hx::str {

// The iconv name of a code page number; empty when the locale's charset cannot be told.
std::string CodePageName(uint32_t codePage);

// Converts length bytes of text between two iconv encodings into a zeroed heap buffer that ends
// with four zero bytes. Bytes the source does not allow become replacement (already in the target
// encoding); characters the target lacks become replacement too. inUnit is the source's unit
// size (1 for code pages, 2 for UTF-16). 0, -1 for an unknown encoding, HX_E_NOMEM.
HxResult Convert(const std::string& from, const std::string& to, const char* text, size_t length, size_t inUnit,
                 char** result, size_t* resultBytes);

// Name of UTF-16 in host byte order.
const char* Utf16Name();

}  // namespace hx::str
