#include <halvexa/str.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Converted {
    HxResult rc;
    std::string text;
};

Converted Convert(uint32_t from, const std::string& in, uint32_t to)
{
    char* out = nullptr;
    size_t length = 99;
    HxResult rc = Str_ConvertCodePage(from, in.data(), in.size(), to, &out, &length);
    Converted c{rc, out ? std::string(out, length) : std::string()};
    if (rc == HX_OK)
        EXPECT_EQ(out[length], '\0');
    else
        EXPECT_EQ(out, nullptr);
    Str_Free(&out);
    EXPECT_EQ(out, nullptr);
    return c;
}

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

TEST(StrCodePage, ConvertTable)
{
    struct Case {
        uint32_t from;
        std::string in;
        uint32_t to;
        HxResult rc;
        std::string out;
    } cases[] = {
        {65001, "caf\xc3\xa9", 1252, HX_OK, "caf\xe9"},
        {1252, "caf\xe9", 65001, HX_OK, "caf\xc3\xa9"},                          // grows in the target
        {65001, "\xe4\xb8\xad\xe6\x96\x87", 950, HX_OK, "\xa4\xa4\xa4\xe5"},      // Big5
        {950, "\xa4\xa4\xa4\xe5", 65001, HX_OK, "\xe4\xb8\xad\xe6\x96\x87"},
        {936, Repeat("\xd6\xd0", 100), 65001, HX_OK, Repeat("\xe4\xb8\xad", 100)},  // GBK, 200 -> 300 bytes
        {65001, "\xf0\x9f\x98\x80", 1252, HX_OK, "?"},                           // one pair, one "?"
        {65001, "caf\xc3\xa9", 20127, HX_OK, "caf?"},                           // the target lacks it
        {65001, "\xff" "a", 1252, HX_OK, "?a"},                                  // invalid source byte
        {1252, "\x80", 1200, HX_OK, std::string("\xac\x20", 2)},                // euro sign, UTF-16LE
        {65001, "x", 65001, HX_E_INVALIDARG, ""},
        {65001, "", 1252, HX_E_INVALIDARG, ""},
        {65001, "x", 12345, HX_E_FAIL, ""},                                      // no such code page
        {4242, "x", 65001, HX_E_FAIL, ""},
    };
    for (const Case& c : cases) {
        Converted got = Convert(c.from, c.in, c.to);
        EXPECT_EQ(got.rc, c.rc) << c.from << " -> " << c.to << " " << c.in;
        EXPECT_EQ(got.text, c.out) << c.from << " -> " << c.to << " " << c.in;
    }
    char* out = nullptr;
    size_t length = 0;
    EXPECT_EQ(Str_ConvertCodePage(65001, nullptr, 1, 1252, &out, &length), HX_E_INVALIDARG);
    EXPECT_EQ(Str_ConvertCodePage(65001, "a", 1, 1252, nullptr, &length), HX_E_INVALIDARG);
    EXPECT_EQ(Str_ConvertCodePage(65001, "a", 1, 1252, &out, nullptr), HX_E_INVALIDARG);
}

TEST(StrCodePage, ConvertsOnlyTheGivenLength)
{
    Converted got = Convert(65001, std::string("abc", 2), 1252);
    EXPECT_EQ(got.text, "ab");
}

// Code page 0 follows the locale the environment names.
TEST(StrCodePage, DefaultCodePageIsTheLocaleCharset)
{
    const char* old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(Convert(0, "caf\xc3\xa9", 1252).text, "caf\xe9");
    EXPECT_EQ(Convert(1252, "caf\xe9", 0).text, "caf\xc3\xa9");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Convert(0, "caf\xc3\xa9", 1252).text, "caf??");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(StrCodePage, WideHalves)
{
    HxWChar* wide = nullptr;
    size_t units = 0;
    ASSERT_EQ(Str_ToWide("\xe4\xb8\xad\xf0\x9f\x98\x80", 7, 65001, &wide, &units), HX_OK);
    EXPECT_EQ(units, 3u);
    EXPECT_EQ(std::u16string(wide), u"\u4e2d\U0001F600");
    Str_Free(&wide);
    EXPECT_EQ(Str_ToWide("a", 0, 65001, &wide, &units), HX_E_INVALIDARG);
    EXPECT_EQ(Str_ToWide("a", 1, 777, &wide, &units), HX_E_FAIL);
    EXPECT_EQ(wide, nullptr);

    struct Case {
        std::u16string in;
        uint32_t cp;
        std::string out;
    } cases[] = {
        {u"\u4e2d\u6587", 65001, "\xe4\xb8\xad\xe6\x96\x87"},
        {u"\U0001F600", 65001, "\xf0\x9f\x98\x80"},
        {std::u16string{char16_t(0xD800), u'a'}, 65001, "\xef\xbf\xbd" "a"},  // lone surrogate
        {u"\u4e2d", 950, "\xa4\xa4"},
        {u"", 65001, ""},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        size_t length = 99;
        ASSERT_EQ(Str_FromWide(c.in.c_str(), c.cp, &out, &length), HX_OK) << c.out;
        EXPECT_EQ(std::string(out, length), c.out);
        Str_Free(&out);
    }
    char* out = nullptr;
    size_t length = 0;
    EXPECT_EQ(Str_FromWide(nullptr, 65001, &out, &length), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Free(&out), HX_OK);
    EXPECT_EQ(Str_Free(nullptr), HX_OK);
}

}  // namespace
