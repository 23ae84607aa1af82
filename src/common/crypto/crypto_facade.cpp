// The dispatcher and the context's life and settings.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/crypto/crypto_context.h"

namespace {

constexpr uint16_t kVersionRecordSize = 10;

// Clears the key before its memory goes back to the heap.
void DropKey(CryptoContext* ctx)
{
    if (ctx->key) {
        explicit_bzero(ctx->key, ctx->keyLength + 1);
        std::free(ctx->key);
    }
    ctx->key = nullptr;
    ctx->keyLength = 0;
}

HxResult SetDigestType(CryptoContext* ctx, uint32_t type)
{
    if (HxResult r = Handle_Check(ctx, HX_MAGIC_CRYPTO))
        return r;
    if (type < 1 || type > 5)
        return HX_E_CRYPTO_DIGEST;
    ctx->digestType = type;
    return HX_OK;
}

HxResult SetCipher(CryptoContext* ctx, uint32_t chunk, uint32_t keySize, uint32_t mode)
{
    if (HxResult r = Handle_Check(ctx, HX_MAGIC_CRYPTO))
        return r;
    if (chunk < 1 || chunk > 3)
        return HX_E_CRYPTO_CHUNK;
    if (keySize < 1 || keySize > 3)
        return HX_E_CRYPTO_KEYSIZE;
    if (mode < 1 || mode > 5)
        return HX_E_CRYPTO_MODE;
    ctx->chunkSize = chunk;
    ctx->keySize = keySize;
    ctx->mode = mode;
    return HX_OK;
}

}  // namespace

uint32_t Crypto_SelectorBytes(uint32_t selector)
{
    switch (selector) {
    case 1: return 16;
    case 2: return 24;
    case 3: return 32;
    default: return 0;
    }
}

HxResult Crypto_Create(CryptoContext** var, const CryptoVersion* version)
{
    if (!var)
        return HX_E_INVALIDARG;
    if (*var)
        return HX_E_HANDLE;
    if (!version || version->size != kVersionRecordSize)
        return HX_E_INVALIDARG;
    if (version->version != 1 || version->flags != 0)
        return HX_E_UNSUPPORTED;
    auto* ctx = static_cast<CryptoContext*>(ZeroAlloc(sizeof(CryptoContext)));
    if (!ctx)
        return HX_E_NOMEM;
    ctx->magic = HX_MAGIC_CRYPTO;
    ctx->chunkSize = ctx->keySize = ctx->mode = ctx->digestType = 1;
    *var = ctx;
    return HX_OK;
}

HxResult Crypto_Release(CryptoContext** var)
{
    if (!var)
        return HX_E_INVALIDARG;
    if (HxResult r = Handle_Check(*var, HX_MAGIC_CRYPTO))
        return r;
    DropKey(*var);
    (*var)->magic = 0;
    std::free(*var);
    *var = nullptr;
    return HX_OK;
}

HxResult Crypto_SetKey(CryptoContext* ctx, const void* key, uint32_t length)
{
    if (HxResult r = Handle_Check(ctx, HX_MAGIC_CRYPTO))
        return r;
    if (!key || length == 0)
        return HX_E_INVALIDARG;
    if (length != Crypto_SelectorBytes(ctx->keySize))
        return HX_E_CRYPTO_KEYLENGTH;
    DropKey(ctx);
    auto* copy = static_cast<uint8_t*>(ZeroAlloc(size_t(length) + 1));
    if (!copy)
        return HX_E_NOMEM;
    std::memcpy(copy, key, length);
    ctx->key = copy;
    ctx->keyLength = length;
    return HX_OK;
}

extern "C" HxResult Crypto_DoOper(int32_t opcode, ...)
{
    va_list ap;
    va_start(ap, opcode);
    HxResult r = HX_E_CRYPTO_OPCODE;
    switch (opcode) {
    case eCryptoOper_Create: {
        auto* var = va_arg(ap, CryptoContext**);
        r = Crypto_Create(var, va_arg(ap, const CryptoVersion*));
        break;
    }
    case eCryptoOper_Release:
        r = Crypto_Release(va_arg(ap, CryptoContext**));
        break;
    case eCryptoOper_SetDigestType: {
        auto* ctx = va_arg(ap, CryptoContext*);
        r = SetDigestType(ctx, va_arg(ap, uint32_t));
        break;
    }
    case eCryptoOper_Digest: {
        auto* ctx = va_arg(ap, CryptoContext*);
        auto* in = va_arg(ap, const void*);
        uint32_t length = va_arg(ap, uint32_t);
        r = Crypto_Digest(ctx, in, length, va_arg(ap, uint8_t*));
        break;
    }
    case eCryptoOper_SetCipher: {
        auto* ctx = va_arg(ap, CryptoContext*);
        uint32_t chunk = va_arg(ap, uint32_t);
        uint32_t keySize = va_arg(ap, uint32_t);
        r = SetCipher(ctx, chunk, keySize, va_arg(ap, uint32_t));
        break;
    }
    case eCryptoOper_SetKey: {
        auto* ctx = va_arg(ap, CryptoContext*);
        auto* key = va_arg(ap, const void*);
        r = Crypto_SetKey(ctx, key, va_arg(ap, uint32_t));
        break;
    }
    case eCryptoOper_Encrypt:
    case eCryptoOper_Decrypt: {
        auto* ctx = va_arg(ap, CryptoContext*);
        auto* in = va_arg(ap, const void*);
        uint32_t length = va_arg(ap, uint32_t);
        r = Crypto_Cipher(ctx, opcode == eCryptoOper_Encrypt, in, length, va_arg(ap, void*));
        break;
    }
    case eCryptoOper_RandomBytes: {
        auto* out = va_arg(ap, void*);
        r = Crypto_RandomBytes(out, va_arg(ap, uint32_t));
        break;
    }
    case eCryptoOper_GetKeyReaders:
        r = Crypto_GetKeyReaders(va_arg(ap, CryptoKeyReaderTable*));
        break;
    case eCryptoOper_MakeNoise: {
        auto* out = va_arg(ap, void*);
        r = Crypto_MakeNoise(out, va_arg(ap, uint32_t));
        break;
    }
    case eCryptoOper_CipherOnce: {
        int32_t direction = va_arg(ap, int32_t);
        auto* key = va_arg(ap, const uint8_t*);
        auto* in = va_arg(ap, const void*);
        uint32_t length = va_arg(ap, uint32_t);
        r = Crypto_CipherOnce(direction, key, in, length, va_arg(ap, void*));
        break;
    }
    default:
        break;
    }
    va_end(ap);
    return r;
}
