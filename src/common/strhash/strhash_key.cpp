// Key length and hash of the string hash table.
#include "common/strhash/strhash_key.h"

#include <halvexa/strhash.h>

#include <cstring>

namespace hx::strhash {

uint32_t KeyLength(const char* key)
{
    return key ? static_cast<uint32_t>(strnlen(key, STRHASH_MAX_KEY + 1)) : 0;
}

uint32_t KeyHash(const char* key, uint32_t length)
{
    auto at = [key](uint32_t i) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(key[i]))); };
    uint32_t k = length / 4;
    uint32_t sum = at(0) + at(k) + at(2 * k) + at(3 * k) + at(length - 1);
    return sum * length;
}

}  // namespace hx::strhash
