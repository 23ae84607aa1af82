/*
 * Compares MD5 digests with published values and with OpenSSL's result for the same bytes. Raw
 * 16-byte digests become lower-case hex before comparison, so a failure prints readable text.
 * Fixed strings go through the one-shot calls, and random buffers through the init, update, final
 * sequence.
 */
#include <halvexa/md5.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Reads exactly 16 bytes, high half first: 0xd4 gives "d4", and the whole digest 32 characters.
std::string Hex(const uint8_t* d)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += kDigits[d[i] >> 4];
        s += kDigits[d[i] & 15];
    }
    return s;
}

std::string OpenSslMd5(const std::vector<uint8_t>& in)
{
    uint8_t d[16];
    unsigned int n = 0;
    EVP_Digest(in.data(), in.size(), d, &n, EVP_md5(), nullptr);
    return Hex(d);
}

}  // namespace

TEST(Md5, Rfc1321Suite)
{
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        // 32 hex digits and the terminating zero.
        char hex[33];
        Md5_HexStrings(hex, c.text, static_cast<const char*>(nullptr));
        EXPECT_STREQ(hex, c.digest) << c.text;
        Md5_HexStrings2(hex, c.text, static_cast<const char*>(nullptr));
        EXPECT_STREQ(hex, c.digest) << c.text;
    }
}

TEST(Md5, OneShotForms)
{
    uint8_t d[16];
    // Lengths and pieces alternate until a zero length: 1 byte of "a" and 2 of "bc" hash as "abc".
    Md5_Vector(d, 1u, "a", 2u, "bc", 0u);
    EXPECT_EQ(Hex(d), "900150983cd24fb0d6963f7d28e17f72");
    Md5_Vector(d, 3u, "abc", 5u, static_cast<const void*>(nullptr));   // a null piece ends the list
    EXPECT_EQ(Hex(d), "900150983cd24fb0d6963f7d28e17f72");
    // A zero length in first place ends the list before "abc" is read, which leaves the digest of
    // empty input.
    Md5_Vector(d, 0u, "abc");
    EXPECT_EQ(Hex(d), "d41d8cd98f00b204e9800998ecf8427e");
    char hex[33];
    Md5_HexStrings(hex, "a", "b", "c", static_cast<const char*>(nullptr));
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

// Lengths around the padding switch at 56 and the block edge, fed whole and in random pieces.
TEST(Md5, MatchesOpenSslAroundPadding)
{
    std::mt19937 rng(99);
    // Padding takes at least 9 bytes, one marker and an 8-byte length: 55 + 9 fills one 64-byte
    // block, while 56 needs a second. The same switch comes back at 119 and 120.
    for (size_t len : {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
        for (int round = 0; round < 4; ++round) {
            std::vector<uint8_t> in(len);
            for (auto& b : in)
                b = uint8_t(rng());
            Md5Context ctx;
            Md5_Init(&ctx);
            for (size_t done = 0; done < len;) {
                // Round 0 passes the whole buffer at once. Later rounds draw 0 to 69 bytes, so
                // empty updates and pieces longer than a block both can occur. The fixed seed
                // makes every run draw the same sizes.
                size_t n = round == 0 ? len : std::min(len - done, size_t(rng() % 70));
                Md5_Update(&ctx, in.data() + done, uint32_t(n));
                done += n;
            }
            uint8_t d[16];
            Md5_Final(&ctx, d);
            ASSERT_EQ(Hex(d), OpenSslMd5(in)) << len << " round " << round;
        }
    }
}
