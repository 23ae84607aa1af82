// Block-mode loops over the cipher, all in place. The stream modes keep their place in the
// current feedback block in the context, so a stream can be fed in pieces of any size.
#include <halvexa/aes.h>

#include <cstring>

namespace {

constexpr int kBlock = 16;

inline void Xor16(uint8_t* dst, const uint8_t* src)
{
    uint64_t a[2], b[2];
    std::memcpy(a, dst, 16);
    std::memcpy(b, src, 16);
    a[0] ^= b[0];
    a[1] ^= b[1];
    std::memcpy(dst, a, 16);
}

int32_t Whole(int32_t length)
{
    return length > 0 ? length / kBlock : 0;
}

// Uses up the rest of the current feedback block; returns the bytes consumed. With cipher set,
// the stream bytes at p.. are replaced by the ciphertext (CFB); otherwise they stay (OFB).
int32_t UseFeedbackRest(uint8_t* data, int32_t length, uint8_t* fb, AesKeyContext* ctx, bool cfb, bool encrypt)
{
    int p = ctx->streamPos;
    if (p == 0)
        return 0;
    int32_t n = length < kBlock - p ? length : kBlock - p;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t in = data[i];
        data[i] = uint8_t(in ^ fb[p + i]);
        if (cfb)
            fb[p + i] = encrypt ? data[i] : in;
    }
    ctx->streamPos = uint8_t((p + n) % kBlock);
    return n;
}

void StreamMode(uint8_t* data, int32_t length, uint8_t* fb, AesKeyContext* ctx, bool cfb, bool encrypt)
{
    if (!data || !fb || !ctx || length <= 0)
        return;
    int32_t done = UseFeedbackRest(data, length, fb, ctx, cfb, encrypt);
    while (done < length) {
        int32_t n = length - done < kBlock ? length - done : kBlock;
        uint8_t* chunk = data + done;
        Aes_EncryptBlock(fb, fb, ctx);
        for (int32_t i = 0; i < n; ++i) {
            uint8_t in = chunk[i];
            chunk[i] = uint8_t(in ^ fb[i]);
            if (cfb)
                fb[i] = encrypt ? chunk[i] : in;
        }
        done += n;
        ctx->streamPos = uint8_t(n % kBlock);
    }
}

template <bool kEncrypt>
int32_t EcbWithKey(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength, int32_t wantKey)
{
    if (!buffer || !key || length < 0 || length % kBlock != 0 || keyLength != wantKey)
        return -1;
    AesKeyContext ctx;
    if (kEncrypt) {
        Aes_SetEncryptKey(key, keyLength, &ctx);
        Aes_EcbEncrypt(buffer, length, &ctx);
    } else {
        Aes_SetDecryptKey(key, keyLength, &ctx);
        Aes_EcbDecrypt(buffer, length, &ctx);
    }
    return 0;
}

}  // namespace

extern "C" {

void Aes_EcbEncrypt(uint8_t* buffer, int32_t length, const AesKeyContext* ctx)
{
    for (int32_t b = 0, n = buffer && ctx ? Whole(length) : 0; b < n; ++b, buffer += kBlock)
        Aes_EncryptBlock(buffer, buffer, ctx);
}

void Aes_EcbDecrypt(uint8_t* buffer, int32_t length, const AesKeyContext* ctx)
{
    for (int32_t b = 0, n = buffer && ctx ? Whole(length) : 0; b < n; ++b, buffer += kBlock)
        Aes_DecryptBlock(buffer, buffer, ctx);
}

void Aes_CbcEncrypt(uint8_t* buffer, int32_t length, uint8_t* iv, const AesKeyContext* ctx)
{
    if (!buffer || !iv || !ctx)
        return;
    for (int32_t b = 0, n = Whole(length); b < n; ++b, buffer += kBlock) {
        Xor16(buffer, iv);
        Aes_EncryptBlock(buffer, buffer, ctx);
        std::memcpy(iv, buffer, kBlock);
    }
}

void Aes_CbcDecrypt(uint8_t* buffer, int32_t length, uint8_t* iv, const AesKeyContext* ctx)
{
    if (!buffer || !iv || !ctx)
        return;
    for (int32_t b = 0, n = Whole(length); b < n; ++b, buffer += kBlock) {
        uint8_t kept[kBlock];
        std::memcpy(kept, buffer, kBlock);
        Aes_DecryptBlock(buffer, buffer, ctx);
        Xor16(buffer, iv);
        std::memcpy(iv, kept, kBlock);
    }
}

void Aes_CfbEncrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx)
{
    StreamMode(buffer, length, feedback, ctx, true, true);
}

void Aes_CfbDecrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx)
{
    StreamMode(buffer, length, feedback, ctx, true, false);
}

void Aes_OfbEncrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx)
{
    StreamMode(buffer, length, feedback, ctx, false, true);
}

void Aes_OfbDecrypt(uint8_t* buffer, int32_t length, uint8_t* feedback, AesKeyContext* ctx)
{
    StreamMode(buffer, length, feedback, ctx, false, false);
}

int32_t Aes_Ecb128Encrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength)
{
    return EcbWithKey<true>(buffer, key, length, keyLength, 16);
}

int32_t Aes_Ecb128Decrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength)
{
    return EcbWithKey<false>(buffer, key, length, keyLength, 16);
}

int32_t Aes_Ecb256Encrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength)
{
    return EcbWithKey<true>(buffer, key, length, keyLength, 32);
}

int32_t Aes_Ecb256Decrypt(uint8_t* buffer, const uint8_t* key, int32_t length, int32_t keyLength)
{
    return EcbWithKey<false>(buffer, key, length, keyLength, 32);
}

}  // extern "C"
