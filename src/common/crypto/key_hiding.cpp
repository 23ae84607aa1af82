// Constants and readers of the key-hiding scheme. Everything here is stored format.
//
// Items: item i of a sequence is the three bytes (a, s, b) at offset 3 x i; it belongs to phase
// i mod 5 and decodes, for selector s, to:
//   s = 1: a ^ b                    s = 6: rotl(a ^ b, 3)
//   s = 2: a + b                    s = 7: (a + b) ^ 0xA5
//   s = 3: a - b                    s = 8: rotl(a, 1) ^ b
//   s = 4: b - a                    s = 9: (b - a) ^ 0x3C
//   s = 5: ~(a ^ b)                 s = 10: rotl(b, 5) + a
// (arithmetic modulo 256). Any other selector stops the reader with -1.
//
// Readers: reader r (0..4) takes the items of phase kReaderPhase[r] = {2, 4, 1, 3, 0}.
// Variants: variant v puts reader kVariantSlots[v - 1][j] into slot j of the table:
//   v1 {0, 1, 2, 3, 4}   v2 {3, 0, 4, 2, 1}   v3 {4, 2, 0, 1, 3}   v4 {1, 3, 4, 0, 2}
//   v5 {2, 4, 3, 1, 0}
// Stored order: the hidden bytes are the decoded items of the phases 3, 0, 4, 1, 2 joined in
// that order (within a phase, by rising item index). A holder of the table therefore calls the
// slots kCallOrder[v - 1]:
//   v1 {3, 4, 1, 2, 0}   v2 {0, 2, 4, 3, 1}   v3 {4, 0, 3, 1, 2}   v4 {1, 2, 0, 4, 3}
//   v5 {2, 1, 3, 0, 4}
// Before decoding, each reader digests (MD5) a fixed 50-byte block of its own, kBlocks[r].
#include "common/crypto/key_hiding.h"

#include "common/crypto/crypto_context.h"

#include <halvexa/uid.h>

namespace hx::keyhide {
namespace {

constexpr int kReaderPhase[kReaders] = {2, 4, 1, 3, 0};
constexpr int kJoinPhases[kReaders] = {3, 0, 4, 1, 2};
constexpr int kVariantSlots[kReaders][kReaders] = {
    {0, 1, 2, 3, 4}, {3, 0, 4, 2, 1}, {4, 2, 0, 1, 3}, {1, 3, 4, 0, 2}, {2, 4, 3, 1, 0}};
constexpr int kCallOrder[kReaders][kReaders] = {
    {3, 4, 1, 2, 0}, {0, 2, 4, 3, 1}, {4, 0, 3, 1, 2}, {1, 2, 0, 4, 3}, {2, 1, 3, 0, 4}};

constexpr bool CallOrderMatchesSlots()
{
    for (int v = 0; v < kReaders; ++v)
        for (int k = 0; k < kReaders; ++k)
            if (kReaderPhase[kVariantSlots[v][kCallOrder[v][k]]] != kJoinPhases[k])
                return false;
    return true;
}
static_assert(sizeof(void*) != 8 || sizeof(CryptoKeyReaderTable) == 48, "callers preset the table size to 48");
static_assert(CallOrderMatchesSlots(), "each variant's call order must yield the stored phase order");

constexpr uint8_t kBlocks[kReaders][50] = {
    {0x89, 0x8a, 0x05, 0xe5, 0x85, 0x1e, 0x9c, 0x61, 0x43, 0x3f, 0x07, 0x85, 0xb9, 0x7c, 0xa2, 0x3d, 0x49,
     0x1d, 0xfc, 0x43, 0x4d, 0x04, 0xd3, 0x5f, 0x6c, 0xbf, 0xb9, 0xa1, 0x0a, 0x95, 0x6c, 0x64, 0x19, 0x1e,
     0xbb, 0x8e, 0x90, 0x61, 0x1a, 0x9c, 0xf0, 0x08, 0x2d, 0x5f, 0x72, 0xe9, 0x76, 0x18, 0x0e, 0xe8},
    {0x37, 0x4c, 0xee, 0xb8, 0x0b, 0xb0, 0x59, 0x8d, 0x95, 0x8b, 0x54, 0x89, 0x2d, 0xff, 0x5e, 0xec, 0x00,
     0x61, 0x09, 0x23, 0xa9, 0xe5, 0xeb, 0xf7, 0x6b, 0xd1, 0x1b, 0x88, 0x42, 0x0d, 0x74, 0xdd, 0xea, 0x07,
     0x67, 0x7f, 0x0a, 0xef, 0x54, 0x9f, 0xa2, 0x7c, 0x01, 0x8a, 0xc7, 0xb7, 0x41, 0x3b, 0x89, 0xf6},
    {0x4c, 0x18, 0x7d, 0x39, 0x98, 0x53, 0xc4, 0xe3, 0x0e, 0xe7, 0x4a, 0xdc, 0x38, 0x84, 0x1c, 0x9d, 0x1f,
     0x94, 0xdf, 0x4d, 0x1a, 0x53, 0xae, 0x85, 0x22, 0x5d, 0x4b, 0x1e, 0x81, 0x28, 0x95, 0xde, 0xb0, 0xe9,
     0x4e, 0x65, 0x6d, 0x42, 0x6d, 0x37, 0xb4, 0xcc, 0x20, 0xde, 0x74, 0xfa, 0x26, 0xb6, 0xa0, 0x0d},
    {0xda, 0x2d, 0x84, 0x25, 0x59, 0xa4, 0x9b, 0xa0, 0x1e, 0x89, 0x31, 0xb8, 0x38, 0x1a, 0x1b, 0xa1, 0xb7,
     0xe4, 0x05, 0xd8, 0x88, 0xc7, 0xd4, 0x6c, 0xe3, 0xad, 0x67, 0xda, 0x63, 0xb9, 0x35, 0xef, 0x2a, 0x96,
     0x52, 0xdc, 0x86, 0x93, 0x7f, 0x4e, 0x81, 0x2b, 0xfb, 0xa1, 0x5a, 0x2b, 0x29, 0x0a, 0x46, 0x92},
    {0x39, 0x4f, 0x17, 0xe4, 0xc3, 0xd2, 0xb4, 0x3f, 0x93, 0x55, 0xfc, 0x12, 0x07, 0x1f, 0xe1, 0x03, 0x28,
     0x11, 0xe7, 0x07, 0xab, 0xdd, 0x69, 0xf1, 0x9f, 0x23, 0xe5, 0xcc, 0xb9, 0xe8, 0x4a, 0xb3, 0x92, 0x6b,
     0xf2, 0x6d, 0xf5, 0xf6, 0xda, 0x43, 0xc1, 0xfb, 0x20, 0xd2, 0xa5, 0x2a, 0x73, 0x86, 0xe9, 0xea},
};

constexpr uint8_t Rotl(uint8_t v, int n)
{
    return uint8_t((v << n) | (v >> (8 - n)));
}

// Digests the reader's block through the facade's digest path; only a failure counts.
HxResult DigestBlock(int reader)
{
    CryptoContext ctx{};
    ctx.magic = HX_MAGIC_CRYPTO;
    ctx.chunkSize = ctx.keySize = ctx.mode = ctx.digestType = 1;
    uint8_t digest[16];
    return Crypto_Digest(&ctx, kBlocks[reader], sizeof kBlocks[reader], digest);
}

template <int R>
HxResult Reader(const uint8_t* items, uint32_t count, uint8_t* out, uint32_t* outCount)
{
    if (!items || !out || !outCount || count == 0)
        return HX_E_INVALIDARG;
    if (HxResult r = DigestBlock(R))
        return r;
    *outCount = 0;
    for (uint32_t i = uint32_t(kReaderPhase[R]); i < count; i += kReaders) {
        const uint8_t* item = items + 3 * i;
        if (item[1] < 1 || item[1] > kSelectors)
            return HX_E_FAIL;
        out[(*outCount)++] = Decode(item[1], item[0], item[2]);
    }
    return HX_OK;
}

constexpr CryptoKeyReader kReaderFns[kReaders] = {Reader<0>, Reader<1>, Reader<2>, Reader<3>, Reader<4>};

// The b that makes (a, s, b) decode to t.
uint8_t Operand(uint8_t s, uint8_t a, uint8_t t)
{
    switch (s) {
    case 1: return uint8_t(t ^ a);
    case 2: return uint8_t(t - a);
    case 3: return uint8_t(a - t);
    case 4: return uint8_t(t + a);
    case 5: return uint8_t(~t ^ a);
    case 6: return uint8_t(Rotl(t, 5) ^ a);
    case 7: return uint8_t((t ^ 0xA5) - a);
    case 8: return uint8_t(t ^ Rotl(a, 1));
    case 9: return uint8_t((t ^ 0x3C) + a);
    default: return Rotl(uint8_t(t - a), 3);
    }
}

}  // namespace

uint8_t Decode(uint8_t s, uint8_t a, uint8_t b)
{
    switch (s) {
    case 1: return uint8_t(a ^ b);
    case 2: return uint8_t(a + b);
    case 3: return uint8_t(a - b);
    case 4: return uint8_t(b - a);
    case 5: return uint8_t(~(a ^ b));
    case 6: return Rotl(uint8_t(a ^ b), 3);
    case 7: return uint8_t((a + b) ^ 0xA5);
    case 8: return uint8_t(Rotl(a, 1) ^ b);
    case 9: return uint8_t((b - a) ^ 0x3C);
    default: return uint8_t(Rotl(b, 5) + a);
    }
}

int CallSlot(uint32_t variant, int k)
{
    return kCallOrder[(variant - 1) % kReaders][k];
}

HxResult Rebuild(const CryptoKeyReaderTable& table, const uint8_t* items, uint32_t count, uint8_t* out,
                 uint32_t* outCount)
{
    if (!out || !outCount || table.variant < 1 || table.variant > kReaders)
        return HX_E_INVALIDARG;
    *outCount = 0;
    for (int k = 0; k < kReaders; ++k) {
        uint32_t n = 0;
        if (HxResult r = table.readers[CallSlot(table.variant, k)](items, count, out + *outCount, &n))
            return r;
        *outCount += n;
    }
    return HX_OK;
}

void Hide(const uint8_t* bytes, uint32_t count, const uint8_t* random, uint8_t* items)
{
    uint32_t j = 0;
    for (int phase : kJoinPhases) {
        for (uint32_t i = uint32_t(phase); i < count; i += kReaders, ++j) {
            uint8_t a = uint8_t(random[3 * i] % 160);
            uint8_t s = uint8_t(1 + random[3 * i + 1] % kSelectors);
            // Walk the choices from the random start until the second operand also stays below
            // 160; selector 2 with a = t / 2 always works, so the walk ends.
            for (int tries = 0; Operand(s, a, bytes[j]) >= 160 && tries < 160 * kSelectors; ++tries) {
                a = uint8_t((a + 1) % 160);
                if (a == 0)
                    s = uint8_t(s % kSelectors + 1);
            }
            items[3 * i] = a;
            items[3 * i + 1] = s;
            items[3 * i + 2] = Operand(s, a, bytes[j]);
        }
    }
}

}  // namespace hx::keyhide

HxResult Crypto_GetKeyReaders(CryptoKeyReaderTable* table)
{
    using namespace hx::keyhide;
    if (!table || table->size != sizeof(CryptoKeyReaderTable))
        return HX_E_INVALIDARG;
    uint8_t draw = 0;
    if (HxResult r = Rand_FillBytes(&draw, 1, 6, 1))
        return r;
    table->variant = draw;
    for (int slot = 0; slot < kReaders; ++slot)
        table->readers[slot] = kReaderFns[kVariantSlots[draw - 1][slot]];
    return HX_OK;
}
