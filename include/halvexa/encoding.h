/* Base64 (standard alphabet, "=" padding, no line breaks) and hexadecimal text of binary values.
   Every function works on caller-supplied buffers and allocates nothing. Counts that can be
   refused come back as int32_t with -1 for a refusal. */
#ifndef HALVEXA_ENCODING_H
#define HALVEXA_ENCODING_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

/* n / 3 x 4 + 5: room for the whole groups, one padded group and a terminator. */
HALVEXA_API uint32_t Base64_EncodedSize(uint32_t n);

/* Encodes length bytes into at most capacity characters; returns the number written, no
   terminator. Encoding stops at the first group (or padded tail) that would not fit. */
HALVEXA_API int32_t Base64_Encode(const void* input, uint32_t length, char* output, uint32_t capacity);

/* Encodes a zero-terminated text (without its terminator). -1 when the size estimate
   (n - 2 x (n / 3)) x 4 exceeds capacity - 1; else the number of characters, no terminator. */
HALVEXA_API int32_t Base64_EncodeString(const char* text, char* output, uint32_t capacity);

/* Decodes the whole 4-character groups of length characters; "=" in the third or fourth place
   ends a group early. -1 when length / 4 x 3 exceeds capacity; else the bytes written. */
HALVEXA_API int32_t Base64_Decode(const char* input, uint32_t length, void* output, uint32_t capacity);

/* Decodes the whole groups of a zero-terminated text (trailing characters are ignored) and
   writes a zero byte after them. -1 when groups x 3 exceeds capacity - 1; else the bytes
   written, the zero byte not counted. */
HALVEXA_API int32_t Base64_DecodeString(const char* text, void* output, uint32_t capacity);

/* As Base64_DecodeString, but every group gives three bytes ("=" decodes as zero bits). */
HALVEXA_API int32_t Base64_DecodeStringNoPad(const char* text, void* output, uint32_t capacity);

/* 0..63 for an alphabet character; 0 for every other character, "=" included. */
HALVEXA_API int32_t Base64_CharValue(char c);

/* Writes 2 x count upper-case hex characters, high nibble first, no terminator; returns 0.
   A count below 1 writes nothing. */
HALVEXA_API HxResult Hex_Encode(char* output, const void* input, int32_t count);

/* 0..15 for a hex digit of either case, else -1. */
HALVEXA_API int32_t Hex_DigitValue(char c);

/* Decodes count / 2 character pairs into bytes; an odd last character is ignored. 0, or -1 at
   the first pair holding a non-digit (the bytes before it are written). */
HALVEXA_API HxResult Hex_Decode(void* output, const char* input, int32_t count);

HALVEXA_END_C

#endif
