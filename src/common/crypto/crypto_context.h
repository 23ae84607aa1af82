// The facade's context record and the operations that its parts share.
#pragma once

#include <halvexa/crypto.h>

struct CryptoContext {
    uint32_t magic;
    uint8_t* key;           // key bytes and one zero byte; null until a key is set
    uint32_t keyLength;
    uint32_t chunkSize;     // selectors: 1 = 16 bytes, 2 = 24, 3 = 32
    uint32_t keySize;
    uint32_t mode;          // 1..5
    uint32_t digestType;    // 1..5, 1 = MD5
};

// 16, 24 or 32 for the selectors 1, 2, 3; 0 for any other value.
uint32_t Crypto_SelectorBytes(uint32_t selector);

HxResult Crypto_Create(CryptoContext** var, const CryptoVersion* version);
HxResult Crypto_Release(CryptoContext** var);
HxResult Crypto_SetKey(CryptoContext* ctx, const void* key, uint32_t length);
HxResult Crypto_Cipher(CryptoContext* ctx, bool encrypt, const void* in, uint32_t length, void* out);
HxResult Crypto_CipherOnce(int32_t direction, const uint8_t* key, const void* in, uint32_t length, void* out);
HxResult Crypto_Digest(CryptoContext* ctx, const void* in, uint32_t length, uint8_t* out);
HxResult Crypto_RandomBytes(void* out, uint32_t count);
HxResult Crypto_MakeNoise(void* out, uint32_t count);
HxResult Crypto_GetKeyReaders(CryptoKeyReaderTable* table);
