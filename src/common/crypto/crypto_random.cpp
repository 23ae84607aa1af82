// Random material of the facade: bytes drawn through AES under a random key, and noise items of
// the key-hiding scheme.
#include <halvexa/uid.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/crypto/crypto_context.h"

namespace {

constexpr uint32_t kMaxCount = 256;

struct Buffers {
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    size_t size = 0;
    ~Buffers()
    {
        for (uint8_t* p : {a, b}) {
            if (p) {
                explicit_bzero(p, size);
                std::free(p);
            }
        }
    }
    bool Allocate(size_t n)
    {
        size = n;
        a = static_cast<uint8_t*>(ZeroAlloc(n));
        b = static_cast<uint8_t*>(ZeroAlloc(n));
        return a && b;
    }
};

HxResult EncipherRandom(const uint8_t* key, const Buffers& buf)
{
    CryptoContext* ctx = nullptr;
    const CryptoVersion version = {sizeof(CryptoVersion), 1, 0, {0, 0, 0, 0}};
    HxResult r = Crypto_Create(&ctx, &version);
    if (r == HX_OK)
        r = Crypto_SetKey(ctx, key, 16);
    if (r == HX_OK)
        r = Crypto_Cipher(ctx, true, buf.a, uint32_t(buf.size), buf.b);
    if (ctx)
        Crypto_Release(&ctx);
    return r;
}

}  // namespace

HxResult Crypto_RandomBytes(void* out, uint32_t count)
{
    if (!out || count == 0)
        return HX_E_INVALIDARG;
    if (count > kMaxCount)
        return HX_E_CRYPTO_LENGTH;
    uint8_t key[16];
    HxResult r = Rand_FillBytes(key, sizeof key, 255, 0);
    if (r != HX_OK)
        return r;
    Buffers buf;
    if (!buf.Allocate(size_t(count / 16 * 16 + 16))) {
        explicit_bzero(key, sizeof key);
        return HX_E_NOMEM;
    }
    r = Rand_FillBytes(buf.a, uint32_t(buf.size), 255, 0);
    if (r == HX_OK)
        r = EncipherRandom(key, buf);
    if (r == HX_OK)
        std::memcpy(out, buf.b, count);
    explicit_bzero(key, sizeof key);
    return r;
}

HxResult Crypto_MakeNoise(void* out, uint32_t count)
{
    if (!out || count == 0)
        return HX_E_INVALIDARG;
    if (count > kMaxCount)
        return HX_E_CRYPTO_LENGTH;
    Buffers buf;
    if (!buf.Allocate(size_t(count) * 2))
        return HX_E_NOMEM;
    uint8_t* operands = buf.a;
    uint8_t* selectors = buf.b;   // only the first count bytes are used
    HxResult r = Rand_FillBytes(operands, 2 * count, 160, 0);
    if (r == HX_OK)
        r = Rand_FillBytes(selectors, count, 11, 1);
    if (r != HX_OK)
        return r;
    auto* items = static_cast<uint8_t*>(out);
    for (uint32_t k = 0; k < count; ++k) {
        items[3 * k] = operands[2 * k];
        items[3 * k + 1] = selectors[k];
        items[3 * k + 2] = operands[2 * k + 1];
    }
    return HX_OK;
}
