/* AES block cipher (128-, 192- and 256-bit keys) and its ECB, CBC, CFB and OFB loops. Every loop
   works in place on the caller's buffer. CFB and OFB use 128-bit feedback, are byte-granular and
   use the encryption context in both directions: the feedback block and the context's stream
   position carry over from one call to the next, so a stream may be split across calls. */
#ifndef HALVEXA_AES_H
#define HALVEXA_AES_H

#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

/* One expanded key, for encryption or for decryption; usually on the caller's stack. */
typedef struct AesKeyContext {
    uint32_t roundKeys[60]; /* encryption schedule in round order, or the decryption schedule */
    uint8_t roundInfo;      /* 16 x rounds: 160, 192 or 224 */
    uint8_t reserved1;
    uint8_t streamPos;      /* 0..15: next unused byte of the CFB/OFB feedback block */
    uint8_t reserved2;
} AesKeyContext;

/* keyLength in bytes (16, 24, 32) or bits (128, 192, 256): 0; 1 for any other length, the
   context untouched. A new key starts the stream position at 0. */
HALVEXA_API int32_t Aes_SetEncryptKey(const uint8_t* key, int32_t keyLength, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetDecryptKey(const uint8_t* key, int32_t keyLength, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetEncryptKey128(const uint8_t* key, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetEncryptKey192(const uint8_t* key, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetEncryptKey256(const uint8_t* key, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetDecryptKey128(const uint8_t* key, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetDecryptKey192(const uint8_t* key, AesKeyContext* ctx);
HALVEXA_API int32_t Aes_SetDecryptKey256(const uint8_t* key, AesKeyContext* ctx);

/* One 16-byte block; output may be the input. */
HALVEXA_API void Aes_EncryptBlock(const uint8_t* input, uint8_t* output, const AesKeyContext* ctx);
HALVEXA_API void Aes_DecryptBlock(const uint8_t* input, uint8_t* output, const AesKeyContext* ctx);

/* Every whole block in place; a tail of fewer than 16 bytes is left as it is. */
HALVEXA_API void Aes_EcbEncrypt(uint8_t* buffer, int32_t length, const AesKeyContext* ctx);
HALVEXA_API void Aes_EcbDecrypt(uint8_t* buffer, int32_t length, const AesKeyContext* ctx);

/* Whole blocks in place; iv is left holding the last ciphertext block, so a following call
   continues the chain. Bytes after the last whole block are not touched. */
HALVEXA_API void Aes_CbcEncrypt(uint8_t* buffer, int32_t length, uint8_t* iv, const AesKeyContext* ctx);
HALVEXA_API void Aes_CbcDecrypt(uint8_t* buffer, int32_t length, uint8_t* iv, const AesKeyContext* ctx);

/* Any length in place; feedback (16 bytes) and ctx->streamPos carry over. */
HALVEXA_API void Aes_CfbEncrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx);
HALVEXA_API void Aes_CfbDecrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx);
HALVEXA_API void Aes_OfbEncrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx);
HALVEXA_API void Aes_OfbDecrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx);

/* ECB over the whole buffer with a key schedule built for this call: 0; -1 when length is not
   a multiple of 16 or keyLength is not 16 (32 for the 256-bit forms), the buffer untouched. */
HALVEXA_API int32_t Aes_Ecb128Encrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength);
HALVEXA_API int32_t Aes_Ecb128Decrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength);
HALVEXA_API int32_t Aes_Ecb256Encrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength);
HALVEXA_API int32_t Aes_Ecb256Decrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength);

/* 0: the round tables are fixed when the library is built. */
HALVEXA_API int32_t Aes_InitTables(void);

HALVEXA_END_C

#endif
