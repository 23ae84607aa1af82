// Cipher and digest operations of the facade: AES-128 over whole chunks, each 16-byte block on
// its own (no IV, no chaining, no padding), and the raw MD5 digest.
#include <halvexa/aes.h>
#include <halvexa/md5.h>

#include <cstring>

#include "common/crypto/crypto_context.h"

namespace {

constexpr uint32_t kAesKeyBytes = 16;

HxResult CheckCipherSettings(const CryptoContext* ctx, uint32_t length, uint32_t* chunk)
{
    if (!ctx->key || ctx->keyLength == 0)
        return HX_E_CRYPTO_NOKEY;
    if (ctx->chunkSize == 2)
        return HX_E_CRYPTO_CHUNK;
    if (ctx->keySize != 1)
        return HX_E_CRYPTO_KEYSIZE;
    if (ctx->mode != 1)
        return HX_E_CRYPTO_MODE;
    *chunk = ctx->chunkSize == 3 ? 32 : 16;
    if (length % *chunk != 0)
        return HX_E_CRYPTO_LENGTH;
    if (ctx->keyLength != kAesKeyBytes)
        return HX_E_CRYPTO_STOREDKEY;
    return HX_OK;
}

HxResult RunChunks(const CryptoContext* ctx, bool encrypt, const uint8_t* in, uint32_t length, uint8_t* out)
{
    uint32_t chunk = 0;
    if (HxResult r = CheckCipherSettings(ctx, length, &chunk))
        return r;
    // Each chunk goes through a work area, so input and output may be the same buffer.
    for (uint32_t offset = 0; offset < length; offset += chunk) {
        uint8_t work[33] = {};
        std::memcpy(work, in + offset, chunk);
        int32_t rc = encrypt ? Aes_Ecb128Encrypt(work, ctx->key, int32_t(chunk), int32_t(ctx->keyLength))
                             : Aes_Ecb128Decrypt(work, ctx->key, int32_t(chunk), int32_t(ctx->keyLength));
        if (rc != 0)
            return HX_E_FAIL;
        std::memcpy(out + offset, work, chunk);
    }
    return HX_OK;
}

}  // namespace

HxResult Crypto_Cipher(CryptoContext* ctx, bool encrypt, const void* in, uint32_t length, void* out)
{
    if (HxResult r = Handle_Check(ctx, HX_MAGIC_CRYPTO))
        return r;
    if (!in || !out || length == 0)
        return HX_E_INVALIDARG;
    return RunChunks(ctx, encrypt, static_cast<const uint8_t*>(in), length, static_cast<uint8_t*>(out));
}

HxResult Crypto_CipherOnce(int32_t direction, const uint8_t* key, const void* in, uint32_t length, void* out)
{
    if (!key)
        return HX_E_INVALIDARG;
    uint8_t keyCopy[kAesKeyBytes + 1] = {};
    std::memcpy(keyCopy, key, kAesKeyBytes);
    CryptoContext ctx{};
    ctx.magic = HX_MAGIC_CRYPTO;
    ctx.key = keyCopy;
    ctx.keyLength = kAesKeyBytes;
    ctx.chunkSize = ctx.keySize = ctx.mode = ctx.digestType = 1;
    HxResult r = Crypto_Cipher(&ctx, direction == 1, in, length, out);
    explicit_bzero(keyCopy, sizeof keyCopy);
    return r;
}

HxResult Crypto_Digest(CryptoContext* ctx, const void* in, uint32_t length, uint8_t* out)
{
    if (HxResult r = Handle_Check(ctx, HX_MAGIC_CRYPTO))
        return r;
    if (!in || !out || length == 0)
        return HX_E_INVALIDARG;
    if (ctx->digestType != 1)
        return HX_E_CRYPTO_DIGEST;
    Md5_Vector(out, length, in, 0u);
    return HX_OK;
}
