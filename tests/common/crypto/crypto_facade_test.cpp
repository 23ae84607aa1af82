#include <halvexa/crypto.h>
#include <halvexa/md5.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/crypto/key_hiding.h"

namespace {

using Bytes = std::vector<uint8_t>;

const CryptoVersion kVersion = {10, 1, 0, {0, 0, 0, 0}};

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes OpenSslEcb(const Bytes& key, const Bytes& in)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(in.size());
    int n = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

class CryptoFacade : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Crypto_DoOper(eCryptoOper_Create, &ctx, &kVersion), HX_OK); }
    void TearDown() override
    {
        if (ctx) {
            EXPECT_EQ(Crypto_DoOper(eCryptoOper_Release, &ctx), HX_OK);
        }
    }
    CryptoContext* ctx = nullptr;
};

}  // namespace

// Each row: the calls that set up the context, then one call and its code.
TEST_F(CryptoFacade, ChecksInOrder)
{
    uint8_t in[64] = {}, out[64] = {};
    const uint8_t key16[16] = {1}, key24[24] = {2};
    uint32_t fake = 0x12345678;   // a record that is not a context
    auto* other = reinterpret_cast<CryptoContext*>(&fake);
    CryptoContext* empty = nullptr;
    CryptoVersion v2 = kVersion, badSize = kVersion, flags = kVersion;
    v2.version = 2;
    badSize.size = 12;
    flags.flags = 1;

    using Op = std::function<HxResult(CryptoContext*)>;
    auto op = [](auto... args) { return Op([=](CryptoContext*) { return Crypto_DoOper(args...); }); };
    auto on = [](auto fn) { return Op(fn); };
    struct Case {
        const char* what;
        std::vector<Op> setup;
        Op call;
        HxResult expected;
    } cases[] = {
        {"opcode 0", {}, op(0), HX_E_CRYPTO_OPCODE},
        {"opcode 13", {}, op(13), HX_E_CRYPTO_OPCODE},
        {"create, null address", {}, op(eCryptoOper_Create, static_cast<CryptoContext**>(nullptr), &kVersion), HX_E_INVALIDARG},
        {"create, null record", {}, on([&](CryptoContext*) { CryptoContext* c = nullptr; return Crypto_DoOper(eCryptoOper_Create, &c, static_cast<CryptoVersion*>(nullptr)); }), HX_E_INVALIDARG},
        {"create, record size 12", {}, on([&](CryptoContext*) { CryptoContext* c = nullptr; return Crypto_DoOper(eCryptoOper_Create, &c, &badSize); }), HX_E_INVALIDARG},
        {"create, version 2", {}, on([&](CryptoContext*) { CryptoContext* c = nullptr; return Crypto_DoOper(eCryptoOper_Create, &c, &v2); }), HX_E_UNSUPPORTED},
        {"create, third word set", {}, on([&](CryptoContext*) { CryptoContext* c = nullptr; return Crypto_DoOper(eCryptoOper_Create, &c, &flags); }), HX_E_UNSUPPORTED},
        {"release, null address", {}, op(eCryptoOper_Release, static_cast<CryptoContext**>(nullptr)), HX_E_INVALIDARG},
        {"release, null handle", {}, op(eCryptoOper_Release, &empty), HX_E_HANDLE},
        {"digest, foreign handle", {}, op(eCryptoOper_Digest, other, in, 16u, out), HX_E_HANDLE},
        {"digest, zero length", {}, on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Digest, c, in, 0u, out); }), HX_E_INVALIDARG},
        {"digest type 6", {}, on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetDigestType, c, 6u); }), HX_E_CRYPTO_DIGEST},
        {"digest after type 2",
         {on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetDigestType, c, 2u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Digest, c, in, 16u, out); }), HX_E_CRYPTO_DIGEST},
        {"cipher (0, 1, 1)", {}, on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 0u, 1u, 1u); }), HX_E_CRYPTO_CHUNK},
        {"cipher (4, 9, 9)", {}, on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 4u, 9u, 9u); }), HX_E_CRYPTO_CHUNK},
        {"cipher (1, 4, 9)", {}, on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 1u, 4u, 9u); }), HX_E_CRYPTO_KEYSIZE},
        {"cipher (1, 1, 6)", {}, on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 1u, 1u, 6u); }), HX_E_CRYPTO_MODE},
        {"encrypt without key", {}, on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 16u, out); }), HX_E_CRYPTO_NOKEY},
        {"encrypt, null input", {}, on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, static_cast<void*>(nullptr), 16u, out); }), HX_E_INVALIDARG},
        {"set key, 24 bytes", {}, on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key24, 24u); }), HX_E_CRYPTO_KEYLENGTH},
        {"set key, length 0", {}, on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 0u); }), HX_E_INVALIDARG},
        {"encrypt after chunk 2",
         {on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 16u); }),
          on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 2u, 1u, 1u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 48u, out); }), HX_E_CRYPTO_CHUNK},
        {"decrypt after mode 2",
         {on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 16u); }),
          on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 1u, 1u, 2u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Decrypt, c, in, 16u, out); }), HX_E_CRYPTO_MODE},
        {"key size 2 with a 16-byte key",
         {on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 16u); }),
          on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 1u, 2u, 1u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 16u, out); }), HX_E_CRYPTO_KEYSIZE},
        {"48 bytes, chunk 3",
         {on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 16u); }),
          on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 3u, 1u, 1u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 48u, out); }), HX_E_CRYPTO_LENGTH},
        {"20 bytes, chunk 1",
         {on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 16u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 20u, out); }), HX_E_CRYPTO_LENGTH},
        {"48 bytes, chunk 1",
         {on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key16, 16u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 48u, out); }), HX_OK},
        {"key of 24 bytes stored, cipher",
         {on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 1u, 2u, 1u); }),
          on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetKey, c, key24, 24u); }),
          on([](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_SetCipher, c, 1u, 1u, 1u); })},
         on([&](CryptoContext* c) { return Crypto_DoOper(eCryptoOper_Encrypt, c, in, 16u, out); }), HX_E_CRYPTO_STOREDKEY},
        {"random, count 0", {}, op(eCryptoOper_RandomBytes, out, 0u), HX_E_INVALIDARG},
        {"random, count 257", {}, op(eCryptoOper_RandomBytes, out, 257u), HX_E_CRYPTO_LENGTH},
        {"random, null output", {}, op(eCryptoOper_RandomBytes, static_cast<void*>(nullptr), 16u), HX_E_INVALIDARG},
        {"noise, count 0", {}, op(eCryptoOper_MakeNoise, out, 0u), HX_E_INVALIDARG},
        {"noise, count 257", {}, op(eCryptoOper_MakeNoise, out, 257u), HX_E_CRYPTO_LENGTH},
        {"readers, null table", {}, op(eCryptoOper_GetKeyReaders, static_cast<CryptoKeyReaderTable*>(nullptr)), HX_E_INVALIDARG},
        {"readers, size 47", {}, on([](CryptoContext*) { CryptoKeyReaderTable t{}; t.size = 47; return Crypto_DoOper(eCryptoOper_GetKeyReaders, &t); }), HX_E_INVALIDARG},
        {"once, zero length", {}, op(eCryptoOper_CipherOnce, 1, key16, in, 0u, out), HX_E_INVALIDARG},
        {"once, 24 bytes", {}, op(eCryptoOper_CipherOnce, 1, key16, in, 24u, out), HX_E_CRYPTO_LENGTH},
    };
    for (const auto& c : cases) {
        CryptoContext* fresh = nullptr;
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_Create, &fresh, &kVersion), HX_OK);
        for (const auto& s : c.setup)
            ASSERT_EQ(s(fresh), HX_OK) << c.what << " (setup)";
        EXPECT_EQ(c.call(fresh), c.expected) << c.what;
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_Release, &fresh), HX_OK) << c.what;
        EXPECT_EQ(fresh, nullptr);
    }
}

TEST_F(CryptoFacade, CreateRefusesAHeldVariableAndReleaseNullsIt)
{
    CryptoContext* held = ctx;
    EXPECT_EQ(Crypto_DoOper(eCryptoOper_Create, &ctx, &kVersion), HX_E_HANDLE);
    EXPECT_EQ(ctx, held);
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_Release, &ctx), HX_OK);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(Crypto_DoOper(eCryptoOper_Release, &ctx), HX_E_HANDLE);
}

TEST_F(CryptoFacade, RefusedSetCipherChangesNothing)
{
    const uint8_t key[16] = {9};
    uint8_t in[16] = {}, out[16];
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_SetKey, ctx, key, 16u), HX_OK);
    EXPECT_EQ(Crypto_DoOper(eCryptoOper_SetCipher, ctx, 2u, 1u, 6u), HX_E_CRYPTO_MODE);
    EXPECT_EQ(Crypto_DoOper(eCryptoOper_Encrypt, ctx, in, 16u, out), HX_OK) << "chunk 2 must not have been stored";
}

TEST_F(CryptoFacade, CipherIsEcbAes128InPlace)
{
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    Bytes block(16);
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_CipherOnce, 1, key.data(), plain.data(), 16u, block.data()), HX_OK);
    EXPECT_EQ(block, FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    for (int32_t direction : {2, 0}) {
        Bytes back(16);
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_CipherOnce, direction, key.data(), block.data(), 16u, back.data()), HX_OK);
        EXPECT_EQ(back, plain) << direction;
    }

    // 96 bytes through the context, in place, with chunk 1 and chunk 3: the same ECB bytes.
    Bytes data(96);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_SetKey, ctx, key.data(), 16u), HX_OK);
    for (uint32_t chunk : {1u, 3u}) {
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_SetCipher, ctx, chunk, 1u, 1u), HX_OK);
        Bytes buf = data;
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_Encrypt, ctx, buf.data(), 96u, buf.data()), HX_OK);
        EXPECT_EQ(buf, OpenSslEcb(key, data)) << chunk;
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_Decrypt, ctx, buf.data(), 96u, buf.data()), HX_OK);
        EXPECT_EQ(buf, data) << chunk;
    }
}

TEST_F(CryptoFacade, DigestIsMd5)
{
    uint8_t out[16], expected[16];
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_Digest, ctx, "abc", 3u, out), HX_OK);
    Md5_Vector(expected, 3u, "abc", 0u);
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
}

TEST(CryptoRandom, CountsAndSpread)
{
    for (uint32_t count : {1u, 15u, 16u, 32u, 255u, 256u}) {
        Bytes out(count + 8, 0xEE);
        ASSERT_EQ(Crypto_DoOper(eCryptoOper_RandomBytes, out.data(), count), HX_OK) << count;
        EXPECT_EQ(Bytes(out.begin() + count, out.end()), Bytes(8, 0xEE)) << "wrote past count " << count;
    }
    Bytes a(256), b(256);
    Crypto_DoOper(eCryptoOper_RandomBytes, a.data(), 256u);
    Crypto_DoOper(eCryptoOper_RandomBytes, b.data(), 256u);
    EXPECT_NE(a, b);
    EXPECT_GT(std::set<uint8_t>(a.begin(), a.end()).size(), 100u);

    Bytes items(3 * 256 + 3, 0xEE);
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_MakeNoise, items.data(), 256u), HX_OK);
    EXPECT_EQ(Bytes(items.end() - 3, items.end()), Bytes(3, 0xEE));
    for (size_t k = 0; k < 256; ++k) {
        ASSERT_LT(items[3 * k], 160);
        ASSERT_GE(items[3 * k + 1], 1);
        ASSERT_LE(items[3 * k + 1], 10);
        ASSERT_LT(items[3 * k + 2], 160);
    }
}

// Bytes hidden among noise come back through the readers of whichever variant is drawn.
TEST(CryptoKeyReaders, RebuildHiddenBytes)
{
    std::set<uint32_t> variants;
    for (uint32_t count : {1u, 5u, 7u, 32u, 256u}) {
        for (int round = 0; round < 20; ++round) {
            Bytes secret(count), noise(3 * count), items(3 * count);
            ASSERT_EQ(Crypto_DoOper(eCryptoOper_RandomBytes, secret.data(), count), HX_OK);
            ASSERT_EQ(Crypto_DoOper(eCryptoOper_MakeNoise, noise.data(), count), HX_OK);
            hx::keyhide::Hide(secret.data(), count, noise.data(), items.data());
            for (size_t k = 0; k < count; ++k)
                ASSERT_TRUE(items[3 * k] < 160 && items[3 * k + 2] < 160) << "hidden items look like noise";

            CryptoKeyReaderTable table{};
            table.size = 48;
            ASSERT_EQ(Crypto_DoOper(eCryptoOper_GetKeyReaders, &table), HX_OK);
            ASSERT_GE(table.variant, 1u);
            ASSERT_LE(table.variant, 5u);
            variants.insert(table.variant);
            Bytes back(count);
            uint32_t n = 0;
            ASSERT_EQ(hx::keyhide::Rebuild(table, items.data(), count, back.data(), &n), HX_OK);
            ASSERT_EQ(n, count);
            ASSERT_EQ(back, secret) << "variant " << table.variant;
        }
    }
    EXPECT_EQ(variants.size(), 5u);
}

TEST(CryptoKeyReaders, BadSelectorAndArguments)
{
    CryptoKeyReaderTable table{};
    table.size = 48;
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_GetKeyReaders, &table), HX_OK);
    uint8_t out[16];
    uint32_t n = 99;
    for (uint8_t selector : {0, 11}) {
        Bytes items(3 * 10, 1);   // every item (1, 1, 1)
        for (size_t i = 0; i < 10; ++i)
            items[3 * i + 1] = 1;
        for (int slot = 0; slot < 5; ++slot) {
            Bytes bad = items;
            // Spoil the second item of every phase: each reader has decoded one byte by then.
            for (size_t i = 5; i < 10; ++i)
                bad[3 * i + 1] = selector;
            ASSERT_EQ(table.readers[slot](bad.data(), 10, out, &n), HX_E_FAIL) << int(selector);
            EXPECT_EQ(n, 1u);
        }
    }
    for (int slot = 0; slot < 5; ++slot) {
        uint8_t items[3] = {1, 1, 1};
        EXPECT_EQ(table.readers[slot](nullptr, 1, out, &n), HX_E_INVALIDARG);
        EXPECT_EQ(table.readers[slot](items, 0, out, &n), HX_E_INVALIDARG);
        EXPECT_EQ(table.readers[slot](items, 1, nullptr, &n), HX_E_INVALIDARG);
        EXPECT_EQ(table.readers[slot](items, 1, out, nullptr), HX_E_INVALIDARG);
    }
}
