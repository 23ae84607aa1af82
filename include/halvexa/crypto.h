/* The crypto facade: one dispatcher, Crypto_DoOper, in front of the block cipher, the digest and
   the random material of the secure store. A CryptoContext is a handle object (type magic
   HX_MAGIC_CRYPTO); its codes are those of facility 0x802d beside the common ones. */
#ifndef HALVEXA_CRYPTO_H
#define HALVEXA_CRYPTO_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

typedef struct CryptoContext CryptoContext;

/* Operation codes and the arguments that follow them in Crypto_DoOper. */
typedef enum CryptoOper {
    eCryptoOper_Create = 1,          /* CryptoContext**, const CryptoVersion* */
    eCryptoOper_Release = 2,         /* CryptoContext** */
    eCryptoOper_SetDigestType = 3,   /* CryptoContext*, uint32_t type (1..5; 1 = MD5) */
    eCryptoOper_Digest = 4,          /* CryptoContext*, const void* in, uint32_t length, uint8_t out[16] */
    eCryptoOper_SetCipher = 5,       /* CryptoContext*, uint32_t chunk, uint32_t key size, uint32_t mode */
    eCryptoOper_SetKey = 6,          /* CryptoContext*, const void* key, uint32_t length */
    eCryptoOper_Encrypt = 7,         /* CryptoContext*, const void* in, uint32_t length, void* out */
    eCryptoOper_Decrypt = 8,         /* CryptoContext*, const void* in, uint32_t length, void* out */
    eCryptoOper_RandomBytes = 9,     /* void* out, uint32_t count (1..256) */
    eCryptoOper_GetKeyReaders = 10,  /* CryptoKeyReaderTable* (size preset to 48) */
    eCryptoOper_MakeNoise = 11,      /* void* out, uint32_t items (1..256), 3 bytes each */
    eCryptoOper_CipherOnce = 12      /* int32_t direction (1 = encrypt), const uint8_t key[16],
                                        const void* in, uint32_t length, void* out */
} CryptoOper;

/* Selectors of the cipher settings: 1 = 16 bytes, 2 = 24, 3 = 32. Only chunk 1 or 3, key size
   1 and mode 1 (AES-128, ECB, no padding) can be used to cipher. */

/* Facility codes. */
#define HX_E_CRYPTO_CHUNK      HX_CODE(0x802d, 0x0001)
#define HX_E_CRYPTO_KEYSIZE    HX_CODE(0x802d, 0x0002)
#define HX_E_CRYPTO_MODE       HX_CODE(0x802d, 0x0003)
#define HX_E_CRYPTO_NOKEY      HX_CODE(0x802d, 0x0004)
#define HX_E_CRYPTO_LENGTH     HX_CODE(0x802d, 0x0005) /* not whole chunks; count above 256 */
#define HX_E_CRYPTO_DIGEST     HX_CODE(0x802d, 0x0006)
#define HX_E_CRYPTO_OPCODE     HX_CODE(0x802d, 0x0007)
#define HX_E_CRYPTO_KEYLENGTH  HX_CODE(0x802d, 0x0008) /* set key: length against the key size */
#define HX_E_CRYPTO_STOREDKEY  HX_CODE(0x802d, 0x0009) /* cipher: stored key length */

/* Argument record of eCryptoOper_Create: size 10, version 1, flags 0, the rest 0. */
typedef struct CryptoVersion {
    uint16_t size;
    uint16_t version;
    uint16_t flags;
    uint8_t reserved[4];
} CryptoVersion;
HALVEXA_STATIC_ASSERT(sizeof(CryptoVersion) == 10, "CryptoVersion is a 10-byte record");

/* One reader of the key-hiding scheme: decodes the 3-byte items of its own phase (item i
   belongs to phase i mod 5) into one byte each, appended to out; *outCount counts them. */
typedef HxResult (*CryptoKeyReader)(const uint8_t* items, uint32_t itemCount, uint8_t* out, uint32_t* outCount);

/* Filled by eCryptoOper_GetKeyReaders; the caller sets size to 48 (sizeof) first. */
typedef struct CryptoKeyReaderTable {
    uint32_t size;
    uint32_t variant;               /* 1..5: the order the readers below stand in */
    CryptoKeyReader readers[5];
} CryptoKeyReaderTable;

HALVEXA_API HxResult Crypto_DoOper(int32_t opcode, ...);

HALVEXA_END_C

#endif
