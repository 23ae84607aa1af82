#include <halvexa/aes.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Random(std::mt19937& rng, size_t n)
{
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

// OpenSSL's cipher over the whole input in one go, padding off.
Bytes Evp(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(in.size() + 32);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(n + m));
    return out;
}

const EVP_CIPHER* EvpFor(const std::string& mode, size_t keyBytes)
{
    const size_t k = keyBytes / 8 - 2;   // 0, 1, 2 for 128, 192, 256 bits
    const EVP_CIPHER* ecb[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    const EVP_CIPHER* cbc[] = {EVP_aes_128_cbc(), EVP_aes_192_cbc(), EVP_aes_256_cbc()};
    const EVP_CIPHER* cfb[] = {EVP_aes_128_cfb128(), EVP_aes_192_cfb128(), EVP_aes_256_cfb128()};
    const EVP_CIPHER* ofb[] = {EVP_aes_128_ofb(), EVP_aes_192_ofb(), EVP_aes_256_ofb()};
    return (mode == "ecb" ? ecb : mode == "cbc" ? cbc : mode == "cfb128" ? cfb : ofb)[k];
}

}  // namespace

TEST(Aes, Fips197AppendixC)
{
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        Bytes key = FromHex(c.key);
        AesKeyContext enc, dec;
        ASSERT_EQ(Aes_SetEncryptKey(key.data(), int32_t(key.size()), &enc), 0);
        ASSERT_EQ(Aes_SetDecryptKey(key.data(), int32_t(key.size() * 8), &dec), 0);
        EXPECT_EQ(enc.roundInfo, 16 * (key.size() / 4 + 6));
        Bytes block = plain;
        Aes_EncryptBlock(block.data(), block.data(), &enc);
        EXPECT_EQ(block, FromHex(c.cipher)) << c.key;
        Aes_DecryptBlock(block.data(), block.data(), &dec);
        EXPECT_EQ(block, plain) << c.key;
    }
}

TEST(Aes, KeyLengthsAndEcbWrappers)
{
    const Bytes key(32, 0x42);
    AesKeyContext ctx{}, untouched{};
    ctx.streamPos = 7;
    untouched.streamPos = 7;
    for (int32_t bad : {0, 15, 20, 64, 127, -16}) {
        EXPECT_EQ(Aes_SetEncryptKey(key.data(), bad, &ctx), 1) << bad;
        EXPECT_EQ(Aes_SetDecryptKey(key.data(), bad, &ctx), 1) << bad;
    }
    EXPECT_EQ(std::memcmp(&ctx, &untouched, sizeof ctx), 0);
    ASSERT_EQ(Aes_SetEncryptKey(key.data(), 128, &ctx), 0);
    EXPECT_EQ(ctx.streamPos, 0);
    AesKeyContext bytes16{};
    Aes_SetEncryptKey128(key.data(), &bytes16);
    EXPECT_EQ(std::memcmp(&ctx, &bytes16, sizeof ctx), 0);

    struct Case {
        int32_t (*fn)(uint8_t*, const uint8_t*, int32_t, int32_t);
        int32_t length, keyLength, expected;
    } cases[] = {
        {Aes_Ecb128Encrypt, 32, 16, 0}, {Aes_Ecb128Encrypt, 24, 16, -1}, {Aes_Ecb128Encrypt, 32, 32, -1},
        {Aes_Ecb128Decrypt, 16, 16, 0}, {Aes_Ecb128Decrypt, 17, 16, -1}, {Aes_Ecb128Decrypt, 16, 24, -1},
        {Aes_Ecb256Encrypt, 48, 32, 0}, {Aes_Ecb256Encrypt, 8, 32, -1},  {Aes_Ecb256Encrypt, 48, 16, -1},
        {Aes_Ecb256Decrypt, 0, 32, 0},  {Aes_Ecb256Decrypt, 16, 31, -1},
    };
    for (const auto& c : cases) {
        Bytes buf(48, 0x5A);
        EXPECT_EQ(c.fn(buf.data(), key.data(), c.length, c.keyLength), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(buf, Bytes(48, 0x5A)) << "a refused call changed the buffer";
        }
    }
    EXPECT_EQ(Aes_InitTables(), 0);
}

TEST(Aes, ModesMatchOpenSsl)
{
    std::mt19937 rng(2024);
    for (size_t keyBytes : {16u, 24u, 32u}) {
        for (int round = 0; round < 40; ++round) {
            const Bytes key = Random(rng, keyBytes);
            const Bytes iv = Random(rng, 16);
            const size_t blocks = rng() % 9;
            const Bytes whole = Random(rng, blocks * 16);
            const Bytes ragged = Random(rng, rng() % 150);
            AesKeyContext enc, dec;
            Aes_SetEncryptKey(key.data(), int32_t(keyBytes), &enc);
            Aes_SetDecryptKey(key.data(), int32_t(keyBytes), &dec);

            Bytes ecb = whole;
            Aes_EcbEncrypt(ecb.data(), int32_t(ecb.size()), &enc);
            ASSERT_EQ(ecb, Evp(EvpFor("ecb", keyBytes), key, {}, whole, true));
            Aes_EcbDecrypt(ecb.data(), int32_t(ecb.size()), &dec);
            ASSERT_EQ(ecb, whole);

            // CBC in two calls: the chaining value carries the chain across.
            Bytes cbc = whole, chain = iv;
            const size_t cut = (rng() % (blocks + 1)) * 16;
            Aes_CbcEncrypt(cbc.data(), int32_t(cut), chain.data(), &enc);
            Aes_CbcEncrypt(cbc.data() + cut, int32_t(cbc.size() - cut), chain.data(), &enc);
            ASSERT_EQ(cbc, Evp(EvpFor("cbc", keyBytes), key, iv, whole, true));
            chain = iv;
            Aes_CbcDecrypt(cbc.data(), int32_t(cbc.size()), chain.data(), &dec);
            ASSERT_EQ(cbc, whole);

            // The stream modes split at random points, three calls.
            for (const std::string mode : {"cfb128", "ofb"}) {
                const bool cfb = mode == "cfb128";
                auto run = [&](Bytes data, bool encrypt) {
                    Bytes fb = iv;
                    AesKeyContext c = enc;
                    size_t a = data.empty() ? 0 : rng() % data.size();
                    size_t b = a + (data.size() == a ? 0 : rng() % (data.size() - a));
                    size_t cuts[] = {0, a, b, data.size()};
                    for (int i = 0; i < 3; ++i) {
                        uint8_t* p = data.data() + cuts[i];
                        int32_t n = int32_t(cuts[i + 1] - cuts[i]);
                        if (cfb)
                            (encrypt ? Aes_CfbEncrypt : Aes_CfbDecrypt)(p, n, fb.data(), &c);
                        else
                            (encrypt ? Aes_OfbEncrypt : Aes_OfbDecrypt)(p, n, fb.data(), &c);
                    }
                    EXPECT_EQ(c.streamPos, data.size() % 16) << mode;
                    return data;
                };
                const Bytes ours = run(ragged, true);
                ASSERT_EQ(ours, Evp(EvpFor(mode, keyBytes), key, iv, ragged, true)) << mode << " " << ragged.size();
                ASSERT_EQ(run(ours, false), ragged) << mode;
            }
        }
    }
}

TEST(Aes, StreamPositionAndPartialBlocks)
{
    const Bytes key(16, 0x11), iv(16, 0x22), plain(20, 0x33);
    AesKeyContext enc;
    Aes_SetEncryptKey128(key.data(), &enc);

    Bytes once(plain.begin(), plain.begin() + 16), split = once, fb1 = iv, fb2 = iv;
    Aes_CfbEncrypt(once.data(), 16, fb1.data(), &enc);
    EXPECT_EQ(enc.streamPos, 0);
    Aes_CfbEncrypt(split.data(), 5, fb2.data(), &enc);
    EXPECT_EQ(enc.streamPos, 5);
    Aes_CfbEncrypt(split.data() + 5, 11, fb2.data(), &enc);
    EXPECT_EQ(enc.streamPos, 0);
    EXPECT_EQ(split, once);
    EXPECT_EQ(fb2, fb1);

    // CBC over 20 bytes: 16 transformed, the last 4 untouched, the chain holds block one.
    Bytes cbc = plain, chain = iv;
    Aes_CbcEncrypt(cbc.data(), 20, chain.data(), &enc);
    EXPECT_NE(Bytes(cbc.begin(), cbc.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
    EXPECT_EQ(Bytes(cbc.begin() + 16, cbc.end()), Bytes(4, 0x33));
    EXPECT_EQ(chain, Bytes(cbc.begin(), cbc.begin() + 16));

    Bytes ecb = plain;
    Aes_EcbEncrypt(ecb.data(), 20, &enc);
    EXPECT_EQ(Bytes(ecb.begin() + 16, ecb.end()), Bytes(4, 0x33));
}
