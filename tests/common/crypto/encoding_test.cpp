#include <halvexa/encoding.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& in, uint32_t capacity)
{
    std::string out(capacity + 8, '#');
    int32_t n = Base64_Encode(in.data(), uint32_t(in.size()), out.data(), capacity);
    EXPECT_EQ(out.find_first_not_of('#', capacity), std::string::npos) << "wrote past the capacity";
    return n < 0 ? "<" + std::to_string(n) + ">" : out.substr(0, size_t(n));
}

}  // namespace

TEST(Base64, EncodeTable)
{
    struct Case {
        std::string in;
        uint32_t capacity;
        std::string expected;
    } cases[] = {
        {"", 16, ""},
        {"a", 16, "YQ=="},
        {"ab", 16, "YWI="},
        {"abc", 16, "YWJj"},
        {"foobar", 16, "Zm9vYmFy"},
        {"foobar", 4, "Zm9v"},    // one group fits
        {"foobar", 7, "Zm9v"},    // a group never goes out half written
        {"fooba", 7, "Zm9v"},     // the padded tail is left out when it does not fit
        {"fooba", 8, "Zm9vYmE="},
        {"a", 3, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.in, c.capacity), c.expected) << c.in << " cap " << c.capacity;
}

TEST(Base64, SizesAndStringEstimate)
{
    EXPECT_EQ(Base64_EncodedSize(0), 5u);
    EXPECT_EQ(Base64_EncodedSize(3), 9u);
    EXPECT_EQ(Base64_EncodedSize(4), 9u);

    struct Case {
        const char* text;
        uint32_t capacity;
        int32_t expected;
    } cases[] = {
        {"abc", 5, 4},      // estimate 4 fits in capacity - 1
        {"abc", 4, -1},
        {"abcd", 9, 8},     // estimate 8
        {"abcd", 8, -1},
        {"abcde", 13, 8},   // estimate 12 for a two-byte tail that needs only 4
        {"abcde", 12, -1},
        {"", 1, 0},
        {"", 0, -1},
    };
    for (const auto& c : cases) {
        std::vector<char> out(c.capacity + 1);
        EXPECT_EQ(Base64_EncodeString(c.text, out.data(), c.capacity), c.expected)
            << c.text << " cap " << c.capacity;
    }
    char out[16] = {};
    ASSERT_EQ(Base64_EncodeString("abcd", out, sizeof out), 8);
    EXPECT_EQ(std::string(out, 8), "YWJjZA==");
}

TEST(Base64, DecodeTable)
{
    struct Case {
        std::string text;
        uint32_t capacity;
        int32_t plain;    // Base64_DecodeString
        int32_t noPad;    // Base64_DecodeStringNoPad
        int32_t block;    // Base64_Decode over the whole text
        std::string bytes;
    } cases[] = {
        {"YWJj", 8, 3, 3, 3, "abc"},
        {"YWI=", 8, 2, 3, 2, "ab"},
        {"YQ==", 8, 1, 3, 1, "a"},
        {"YWJjZA", 8, 3, 3, 3, "abc"},   // characters after the last whole group are ignored
        {"Zm9vYmFy", 7, 6, 6, 6, "foobar"},
        {"Zm9vYmFy", 6, -1, -1, 6, "foobar"},   // the string forms need room for the zero byte
        {"Zm9vYmFy", 5, -1, -1, -1, ""},
        {"", 1, 0, 0, 0, ""},
        {"", 0, -1, -1, 0, ""},
        {"!!!!", 4, 3, 3, 3, std::string(3, '\0')},   // foreign characters count as 0
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.capacity + 4, 0xEE);
        int32_t n = Base64_DecodeString(c.text.c_str(), out.data(), c.capacity);
        EXPECT_EQ(n, c.plain) << c.text;
        if (n >= 0) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.bytes.substr(0, size_t(n))) << c.text;
            EXPECT_EQ(out[size_t(n)], 0) << c.text;
        }
        EXPECT_EQ(Base64_DecodeStringNoPad(c.text.c_str(), out.data(), c.capacity), c.noPad) << c.text;
        std::fill(out.begin(), out.end(), 0xEE);
        n = Base64_Decode(c.text.data(), uint32_t(c.text.size()), out.data(), c.capacity);
        EXPECT_EQ(n, c.block) << c.text;
        if (n >= 0) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.bytes) << c.text;
        }
        for (size_t i = c.capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << c.text << ": wrote past the capacity";
    }
    EXPECT_EQ(Base64_CharValue('='), 0);
    EXPECT_EQ(Base64_CharValue('/'), 63);
    EXPECT_EQ(Base64_CharValue('a'), 26);
}

TEST(Base64, MatchesOpenSslOnRandomInput)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> in(rng() % 200);
        for (auto& b : in)
            b = uint8_t(rng());
        uint32_t size = Base64_EncodedSize(uint32_t(in.size()));
        std::string ours(size, '\0'), theirs(size, '\0');
        int32_t n = Base64_Encode(in.data(), uint32_t(in.size()), ours.data(), size);
        int m = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(theirs.data()), in.data(), int(in.size()));
        ASSERT_EQ(n, m);
        ASSERT_EQ(ours.substr(0, size_t(n)), theirs.substr(0, size_t(m)));

        std::vector<uint8_t> back(size);
        ASSERT_EQ(Base64_DecodeString(ours.c_str(), back.data(), size), int32_t(in.size()));
        ASSERT_TRUE(std::equal(in.begin(), in.end(), back.begin()));
    }
}

TEST(Hex, EncodeDecodeTable)
{
    char text[8] = {};
    const uint8_t bytes[] = {0x00, 0xAB};
    EXPECT_EQ(Hex_Encode(text, bytes, 2), HX_OK);
    EXPECT_EQ(std::string(text), "00AB");
    EXPECT_EQ(Hex_Encode(text + 4, bytes, 0), HX_OK);
    EXPECT_EQ(text[4], 0);

    struct Case {
        const char* text;
        int32_t count;
        HxResult expected;
        std::vector<uint8_t> bytes;   // what lands in the output, 0xEE untouched
    } cases[] = {
        {"00ab", 4, HX_OK, {0x00, 0xAB, 0xEE}},
        {"00AB", 4, HX_OK, {0x00, 0xAB, 0xEE}},
        {"00ABC", 5, HX_OK, {0x00, 0xAB, 0xEE}},   // odd last character ignored
        {"0G", 2, HX_E_FAIL, {0xEE}},
        {"7fx1", 4, HX_E_FAIL, {0x7F, 0xEE}},     // bytes before the bad pair stay written
        {"7", 1, HX_OK, {0xEE}},
        {"", 0, HX_OK, {0xEE}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.bytes.size(), 0xEE);
        EXPECT_EQ(Hex_Decode(out.data(), c.text, c.count), c.expected) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
    EXPECT_EQ(Hex_DigitValue('f'), 15);
    EXPECT_EQ(Hex_DigitValue('F'), 15);
    EXPECT_EQ(Hex_DigitValue('g'), -1);
}
