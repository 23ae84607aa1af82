// Stand-in declarations of the hex and base64 decoders until the codec library lands.
#pragma once
#include <cstdint>
extern "C" {
int32_t Hex_Decode(uint8_t* out, const char* in, int32_t count);
int32_t Base64_Decode(const char* in, uint32_t length, uint8_t* out, uint32_t capacity);
}
