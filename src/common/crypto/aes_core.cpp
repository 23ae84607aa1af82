// Key setup and the table-driven block functions. The state is held as four big-endian column
// words; each round is sixteen table lookups and XORs.
#include <halvexa/aes.h>

#include <cstring>

#include "common/crypto/aes_tables.h"

namespace {

using hx::aes::kTables;

inline uint32_t Load(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void Store(uint8_t* p, uint32_t v)
{
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline uint32_t SubWord(uint32_t w)
{
    const uint8_t* s = kTables.sbox;
    return uint32_t(s[w >> 24]) << 24 | uint32_t(s[(w >> 16) & 0xFF]) << 16 |
           uint32_t(s[(w >> 8) & 0xFF]) << 8 | s[w & 0xFF];
}

inline uint32_t RotWord(uint32_t w)
{
    return (w << 8) | (w >> 24);
}

void ResetInfo(AesKeyContext* ctx, int rounds)
{
    ctx->roundInfo = uint8_t(16 * rounds);
    ctx->reserved1 = 0;
    ctx->streamPos = 0;
    ctx->reserved2 = 0;
}

// The FIPS-197 key expansion for a key of NK words; instantiated once per key size.
template <int NK>
void ExpandKey(const uint8_t* key, AesKeyContext* ctx)
{
    constexpr int kRounds = NK + 6;
    constexpr int kWords = 4 * (kRounds + 1);
    uint32_t* w = ctx->roundKeys;
    for (int i = 0; i < NK; ++i)
        w[i] = Load(key + 4 * i);
    for (int i = NK; i < kWords; ++i) {
        uint32_t t = w[i - 1];
        if (i % NK == 0)
            t = SubWord(RotWord(t)) ^ kTables.rcon[i / NK - 1];
        else if (NK > 6 && i % NK == 4)
            t = SubWord(t);
        w[i] = w[i - NK] ^ t;
    }
    ResetInfo(ctx, kRounds);
}

inline uint32_t InvMixColumn(uint32_t w)
{
    const uint8_t* s = kTables.sbox;
    // td[k][x] carries InvSubBytes; undo it with the forward S-box first.
    return kTables.td[0][s[w >> 24]] ^ kTables.td[1][s[(w >> 16) & 0xFF]] ^
           kTables.td[2][s[(w >> 8) & 0xFF]] ^ kTables.td[3][s[w & 0xFF]];
}

// The equivalent inverse cipher's schedule: round keys in reverse order, the inner ones passed
// through InvMixColumns, so decryption runs the same shape of rounds as encryption.
template <int NK>
void ExpandDecryptKey(const uint8_t* key, AesKeyContext* ctx)
{
    AesKeyContext enc;
    ExpandKey<NK>(key, &enc);
    constexpr int kRounds = NK + 6;
    uint32_t* d = ctx->roundKeys;
    const uint32_t* e = enc.roundKeys;
    for (int r = 0; r <= kRounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            uint32_t w = e[4 * (kRounds - r) + c];
            d[4 * r + c] = (r == 0 || r == kRounds) ? w : InvMixColumn(w);
        }
    }
    ResetInfo(ctx, kRounds);
}

// Byte lengths 16, 24, 32 or the same in bits; 0 for anything else.
int KeyBytes(int32_t length)
{
    switch (length) {
    case 16: case 128: return 16;
    case 24: case 192: return 24;
    case 32: case 256: return 32;
    default: return 0;
    }
}

}  // namespace

extern "C" {

int32_t Aes_SetEncryptKey128(const uint8_t* key, AesKeyContext* ctx) { ExpandKey<4>(key, ctx); return 0; }
int32_t Aes_SetEncryptKey192(const uint8_t* key, AesKeyContext* ctx) { ExpandKey<6>(key, ctx); return 0; }
int32_t Aes_SetEncryptKey256(const uint8_t* key, AesKeyContext* ctx) { ExpandKey<8>(key, ctx); return 0; }
int32_t Aes_SetDecryptKey128(const uint8_t* key, AesKeyContext* ctx) { ExpandDecryptKey<4>(key, ctx); return 0; }
int32_t Aes_SetDecryptKey192(const uint8_t* key, AesKeyContext* ctx) { ExpandDecryptKey<6>(key, ctx); return 0; }
int32_t Aes_SetDecryptKey256(const uint8_t* key, AesKeyContext* ctx) { ExpandDecryptKey<8>(key, ctx); return 0; }

int32_t Aes_SetEncryptKey(const uint8_t* key, int32_t keyLength, AesKeyContext* ctx)
{
    if (!key || !ctx)
        return 1;
    switch (KeyBytes(keyLength)) {
    case 16: return Aes_SetEncryptKey128(key, ctx);
    case 24: return Aes_SetEncryptKey192(key, ctx);
    case 32: return Aes_SetEncryptKey256(key, ctx);
    default: return 1;
    }
}

int32_t Aes_SetDecryptKey(const uint8_t* key, int32_t keyLength, AesKeyContext* ctx)
{
    if (!key || !ctx)
        return 1;
    switch (KeyBytes(keyLength)) {
    case 16: return Aes_SetDecryptKey128(key, ctx);
    case 24: return Aes_SetDecryptKey192(key, ctx);
    case 32: return Aes_SetDecryptKey256(key, ctx);
    default: return 1;
    }
}

void Aes_EncryptBlock(const uint8_t* input, uint8_t* output, const AesKeyContext* ctx)
{
    const auto& te = kTables.te;
    const uint32_t* rk = ctx->roundKeys;
    const int rounds = ctx->roundInfo >> 4;
    uint32_t s0 = Load(input) ^ rk[0], s1 = Load(input + 4) ^ rk[1];
    uint32_t s2 = Load(input + 8) ^ rk[2], s3 = Load(input + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xFF] ^ te[2][(s2 >> 8) & 0xFF] ^ te[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xFF] ^ te[2][(s3 >> 8) & 0xFF] ^ te[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xFF] ^ te[2][(s0 >> 8) & 0xFF] ^ te[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xFF] ^ te[2][(s1 >> 8) & 0xFF] ^ te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    rk += 4;
    // Last round without MixColumns: pick the plain S-box byte out of the round tables, whose
    // rows are already in cache.
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (te[2][a >> 24] & 0xFF000000u) ^ (te[3][(b >> 16) & 0xFF] & 0x00FF0000u) ^
               (te[0][(c >> 8) & 0xFF] & 0x0000FF00u) ^ (te[1][d & 0xFF] & 0x000000FFu) ^ k;
    };
    uint32_t o0 = last(s0, s1, s2, s3, rk[0]);
    uint32_t o1 = last(s1, s2, s3, s0, rk[1]);
    uint32_t o2 = last(s2, s3, s0, s1, rk[2]);
    uint32_t o3 = last(s3, s0, s1, s2, rk[3]);
    Store(output, o0); Store(output + 4, o1); Store(output + 8, o2); Store(output + 12, o3);
}

void Aes_DecryptBlock(const uint8_t* input, uint8_t* output, const AesKeyContext* ctx)
{
    const auto& td = kTables.td;
    const uint8_t* si = kTables.invSbox;
    const uint32_t* rk = ctx->roundKeys;
    const int rounds = ctx->roundInfo >> 4;
    uint32_t s0 = Load(input) ^ rk[0], s1 = Load(input + 4) ^ rk[1];
    uint32_t s2 = Load(input + 8) ^ rk[2], s3 = Load(input + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^ td[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^ td[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^ td[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^ td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    rk += 4;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t(si[a >> 24]) << 24) ^ (uint32_t(si[(b >> 16) & 0xFF]) << 16) ^
               (uint32_t(si[(c >> 8) & 0xFF]) << 8) ^ uint32_t(si[d & 0xFF]) ^ k;
    };
    uint32_t o0 = last(s0, s3, s2, s1, rk[0]);
    uint32_t o1 = last(s1, s0, s3, s2, rk[1]);
    uint32_t o2 = last(s2, s1, s0, s3, rk[2]);
    uint32_t o3 = last(s3, s2, s1, s0, rk[3]);
    Store(output, o0); Store(output + 4, o1); Store(output + 8, o2); Store(output + 12, o3);
}

int32_t Aes_InitTables(void)
{
    return 0;
}

}  // extern "C"
