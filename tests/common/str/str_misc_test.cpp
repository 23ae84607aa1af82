#include <halvexa/str.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrMisc, HexDigitsAndNumbers)
{
    const char digits[] = "09afAFgG/:@`";
    const int32_t values[] = {0, 9, 10, 15, 10, 15, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i + 1 < sizeof digits; ++i)
        EXPECT_EQ(Str_HexDigit(digits[i]), values[i]) << digits[i];
    struct { const char* text; uint32_t value; } numbers[] = {
        {"1aF", 0x1af}, {"12g3", 0x12}, {"", 0}, {"ffffffff", 0xffffffffu}, {"x1", 0}, {nullptr, 0}};
    for (const auto& c : numbers)
        EXPECT_EQ(Str_HexToNumber(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(StrMisc, TrimAndOrder)
{
    struct { const char* in; const char* out; } trims[] = {{"a\n\n", "a\n"}, {"a", "a"}, {"\n", ""}, {"a\r\n", "a\r"}};
    for (const auto& c : trims) {
        std::string s = c.in;
        EXPECT_STREQ(Str_TrimNewline(&s[0]), c.out);
    }
    struct { const char* a; const char* b; int notGreater; } order[] = {
        {"zz", "abc", 1}, {"abc", "zz", 0}, {"abc", "abd", 1}, {"abd", "abc", 0}, {"abc", "abc", 1},
        {"\xff", "a", 0}, {"", "", 1}};
    for (const auto& c : order)
        EXPECT_EQ(Str_NotGreater(c.a, c.b), c.notGreater) << c.a << " " << c.b;
}

TEST(StrMisc, ReplaceSkipsBig5Tails)
{
    struct { const char* text; const char* pattern; const char* with; const char* out; } cases[] = {
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"\xa5\\\\", "\\", "/", "\xa5\\/"},       // the first backslash is the tail of a Big5 character
        {"\xa5\\x", "\xa5\\", "Z", "Zx"},         // a match may begin on a lead byte
        {"\xa5" "a", "a", "b", "\xa5" "a"},       // 'a' is a valid Big5 second byte
        {"\xa5\x30", "\x30", "b", "\xa5" "b"},    // 0x30 is not
        {"aXbX", "X", "YY", "aYYbYY"},
        {"abc", "abcd", "z", "abc"},
    };
    for (const auto& c : cases) {
        char out[32];
        EXPECT_EQ(Str_ReplaceBig5(c.text, c.pattern, c.with, out, sizeof out), HX_OK) << c.text;
        EXPECT_STREQ(out, c.out) << c.text;
    }
    char small[4];
    EXPECT_EQ(Str_ReplaceBig5("aXbX", "X", "YY", small, sizeof small), HX_E_FAIL);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(Str_ReplaceBig5("abc", "", "x", small, sizeof small), HX_E_INVALIDARG);
}

TEST(StrMisc, XorFoldAndRandomFill)
{
    const unsigned char in[] = {1, 2, 3, 4, 5};
    unsigned char out[3] = {9, 9, 9};
    EXPECT_EQ(Str_XorFold(in, sizeof in, out, 2), HX_OK);
    EXPECT_EQ(out[0], 1 ^ 3 ^ 5);
    EXPECT_EQ(out[1], 2 ^ 4);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(Str_XorFold(in, 2, out, 3), HX_OK);  // the short last slice is padded with zeros
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(Str_XorFold(in, sizeof in, out, 0), HX_E_INVALIDARG);
    unsigned char big[1025];
    EXPECT_EQ(Str_XorFold(in, sizeof in, big, 1025), HX_E_INVALIDARG);
    EXPECT_EQ(Str_XorFold(in, sizeof in, big, 1024), HX_OK);

    unsigned char buf[256];
    EXPECT_EQ(Str_FillRandom(buf, sizeof buf), HX_OK);
    EXPECT_EQ(Str_FillRandom(nullptr, 4), HX_E_INVALIDARG);
}

}  // namespace
