#include <halvexa/str.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

// Splits text the way the modem manager does: parts of at most maxChars characters, each call
// starting at the previous end; the byte length of each part, or -1 where a call failed.
std::vector<int> Parts(const std::string& text, uint32_t maxChars, size_t outSize = 281)
{
    std::vector<int> parts;
    const char* p = text.c_str();
    const char* stop = text.c_str() + text.size();
    std::vector<char> out(outSize);
    while (*p && parts.size() < 10) {
        const char* end = nullptr;
        HxResult rc = Str_Utf8Prefix(p, static_cast<size_t>(stop - p) + 1, maxChars, out.data(), out.size(), &end);
        if (rc != HX_OK) {
            parts.push_back(-1);
            break;
        }
        EXPECT_EQ(std::string(out.data()), std::string(p, end));
        parts.push_back(static_cast<int>(end - p));
        p = end;
    }
    return parts;
}

TEST(StrUtf8Prefix, PartsTable)
{
    struct Case {
        std::string text;
        uint32_t maxChars;
        size_t outSize;
        std::vector<int> parts;
    } cases[] = {
        {std::string(150, 'a'), 70, 281, {70, 70, 10}},
        {Repeat("\xe4\xb8\xad", 70), 70, 281, {210}},               // three-byte characters, one part
        {Repeat("\xe4\xb8\xad", 71), 70, 281, {210, 3}},
        {Repeat("\xf0\x9f\x98\x80", 70), 70, 281, {280}},           // four bytes count as one character
        {"a\xc3\xa9" "b", 2, 281, {3, 1}},
        {std::string(70, 'a'), 70, 70, {-1}},                       // needs the output size: refused
        {std::string(69, 'a'), 70, 70, {69}},
        {"ab\xe4", 70, 281, {2, -1}},                               // a cut character never fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parts(c.text, c.maxChars, c.outSize), c.parts) << c.text.size() << " bytes, max " << c.maxChars;
}

TEST(StrUtf8Prefix, Arguments)
{
    char out[8];
    const char* end = nullptr;
    EXPECT_EQ(Str_Utf8Prefix(nullptr, 2, 1, out, 8, &end), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Utf8Prefix("a", 2, 0, out, 8, &end), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Utf8Prefix("a", 2, 1, nullptr, 8, &end), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Utf8Prefix("a", 2, 1, out, 0, &end), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Utf8Prefix("a", 2, 1, out, 8, nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Utf8Prefix("a", 0, 1, out, 8, &end), HX_E_FAIL);
    const char* text = "";
    EXPECT_EQ(Str_Utf8Prefix(text, 1, 1, out, 8, &end), HX_OK);
    EXPECT_EQ(end, text);
    EXPECT_STREQ(out, "");
}

}  // namespace
