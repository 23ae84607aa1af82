// Key length and hash of the string hash table; the hash decides bucket order in stored tables.
#pragma once

#include <cstdint>

namespace hx::strhash {

// Length of key, or 0 for a null key; stops counting once past the longest key.
uint32_t KeyLength(const char* key);

// (s[0] + s[k] + s[2k] + s[3k] + s[n-1]) * n with k = n / 4, signed bytes, wrapping 32-bit.
uint32_t KeyHash(const char* key, uint32_t length);

}  // namespace hx::strhash
