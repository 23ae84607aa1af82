// Round tables of the cipher, computed by the compiler from the field arithmetic of FIPS-197:
// the S-box is the multiplicative inverse in GF(2^8) (modulo x^8 + x^4 + x^3 + x + 1) followed
// by the affine map with constant 0x63; the round tables fold SubBytes and (Inv)MixColumns into
// one 32-bit lookup per state byte. Nothing is filled in at run time.
#pragma once

#include <cstdint>

namespace hx::aes {

constexpr uint8_t XTime(uint8_t a)
{
    return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

constexpr uint8_t Mul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    for (; b; b >>= 1, a = XTime(a))
        if (b & 1)
            r ^= a;
    return r;
}

constexpr uint8_t Rotl8(uint8_t v, int n)
{
    return uint8_t((v << n) | (v >> (8 - n)));
}

constexpr uint32_t Ror32(uint32_t v, int n)
{
    return (v >> n) | (v << (32 - n));
}

struct Tables {
    uint8_t sbox[256];
    uint8_t invSbox[256];
    uint32_t te[4][256];   // te[k] is te[0] rotated right by 8k bits
    uint32_t td[4][256];
    uint32_t rcon[10];
};

constexpr Tables MakeTables()
{
    Tables t{};
    // 3 generates the multiplicative group: walk its powers to get logarithms, then inverses.
    uint8_t exp[255] = {};
    uint8_t log[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = uint8_t(i);
        x = Mul(x, 3);
    }
    for (int v = 0; v < 256; ++v) {
        uint8_t inv = v == 0 ? 0 : exp[(255 - log[v]) % 255];
        uint8_t s = uint8_t(inv ^ Rotl8(inv, 1) ^ Rotl8(inv, 2) ^ Rotl8(inv, 3) ^ Rotl8(inv, 4) ^ 0x63);
        t.sbox[v] = s;
        t.invSbox[s] = uint8_t(v);
    }
    for (int v = 0; v < 256; ++v) {
        uint8_t s = t.sbox[v];
        t.te[0][v] = uint32_t(Mul(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | Mul(s, 3);
        uint8_t i = t.invSbox[v];
        t.td[0][v] = uint32_t(Mul(i, 14)) << 24 | uint32_t(Mul(i, 9)) << 16 | uint32_t(Mul(i, 13)) << 8 |
                     Mul(i, 11);
        for (int k = 1; k < 4; ++k) {
            t.te[k][v] = Ror32(t.te[0][v], 8 * k);
            t.td[k][v] = Ror32(t.td[0][v], 8 * k);
        }
    }
    uint8_t r = 1;
    for (int i = 0; i < 10; ++i, r = XTime(r))
        t.rcon[i] = uint32_t(r) << 24;
    return t;
}

// One copy for the whole library, laid out in read-only data at build time.
inline constexpr Tables kTables = MakeTables();

}  // namespace hx::aes
