/* MD5 message digest: incremental (init, update, final) and two one-shot forms over several
   pieces given as a variable argument list. */
#ifndef HALVEXA_MD5_H
#define HALVEXA_MD5_H

#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

typedef struct Md5Context {
    uint32_t count[2];    /* bytes added so far: low word, then high word */
    uint32_t state[4];    /* chaining values A, B, C, D */
    uint8_t buffer[64];   /* input not yet processed */
} Md5Context;

HALVEXA_API void Md5_Init(Md5Context* ctx);
/* Adds length bytes; a length of 0 does nothing. */
HALVEXA_API void Md5_Update(Md5Context* ctx, const void* data, uint32_t length);
/* Pads, processes the last block(s) and writes the 16 digest bytes. */
HALVEXA_API void Md5_Final(Md5Context* ctx, uint8_t* digest);

/* The digest of pieces given as pairs (uint32_t length, const void* data), ended by a length
   of 0 or a null pointer: Md5_Vector(out, 1u, "a", 2u, "bc", 0u) digests "abc". */
HALVEXA_API void Md5_Vector(uint8_t* digest, ...);

/* The digest of zero-terminated texts (joined, without terminators) ended by a null pointer, as
   32 lower-case hex characters and a zero byte: Md5_HexStrings(out, "a", "b", (char*)0). */
HALVEXA_API void Md5_HexStrings(char* hex, ...);
HALVEXA_API void Md5_HexStrings2(char* hex, ...);

HALVEXA_END_C

#endif
