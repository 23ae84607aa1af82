#include <halvexa/str.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Position of a found pointer, -1 for null.
template <typename Char>
long At(const Char* text, const Char* found)
{
    return found ? static_cast<long>(found - text) : -1;
}

TEST(StrSearch, CharactersAndSubstrings)
{
    const char* t = "aXbxAbxab";
    struct Case {
        char kind;  // c first char, C last char, s first substring, S last substring
        int32_t length;
        const char* needle;
        long at;
    } cases[] = {
        {'c', -1, "b", 2}, {'C', -1, "b", 8}, {'C', 5, "b", 2},  {'c', 2, "b", -1}, {'c', -1, "q", -1},
        {'s', -1, "xA", 3}, {'S', -1, "XA", 6}, {'s', -1, "AB", 4}, {'S', 6, "ab", 4}, {'s', 4, "bxa", -1}, {'s', 5, "bxa", 2},
        {'s', -1, "", -1},  {'s', 100, "AB", 4},
    };
    for (const Case& c : cases) {
        const char* found = nullptr;
        switch (c.kind) {
        case 'c': found = Str_FindChar(t, c.length, c.needle[0]); break;
        case 'C': found = Str_FindLastChar(t, c.length, c.needle[0]); break;
        case 's': found = Str_FindNoCase(t, c.length, c.needle); break;
        case 'S': found = Str_FindLastNoCase(t, c.length, c.needle); break;
        }
        EXPECT_EQ(At(t, found), c.at) << c.kind << " " << c.length << " " << c.needle;
    }
    const HxWChar* w = u"\u4e2dAb\u4e2dab";
    EXPECT_EQ(At(w, Str_FindCharW(w, -1, u'\u4e2d')), 0);
    EXPECT_EQ(At(w, Str_FindLastCharW(w, -1, u'\u4e2d')), 3);
    EXPECT_EQ(At(w, Str_FindLastCharW(w, 3, u'\u4e2d')), 0);
    EXPECT_EQ(At(w, Str_FindNoCaseW(w, -1, u"AB")), 1);
    EXPECT_EQ(At(w, Str_FindLastNoCaseW(w, -1, u"\u4e2dAB")), 3);
    EXPECT_EQ(Str_FindChar(nullptr, -1, 'a'), nullptr);
}

TEST(StrSearch, AsciiAndSeparators)
{
    struct { const char* text; int ascii; } ascii[] = {{"", 1}, {"abc~\x7f", 1}, {"\x80", 0}, {"a\xff", 0}, {nullptr, 0}};
    for (const auto& c : ascii)
        EXPECT_EQ(Str_IsAscii(c.text), c.ascii) << (c.text ? c.text : "(null)");

    const std::string longText = std::string(550, 'a') + "\\";
    struct { std::string text; int found; } seps[] = {
        {"a\\b", 1},
        {"\xa5\\", 0},           // the second byte of a Big5 character
        {"\xa5\\x\\", 1},
        {"\\\xa5\\", 1},         // the last is a tail; the search goes on before it
        {"abc", 0},
        {longText, 0},           // past the first 512 characters
    };
    for (const auto& c : seps) {
        int found = -1;
        EXPECT_EQ(Str_HasSeparator(c.text.c_str(), '\\', &found), HX_OK);
        EXPECT_EQ(found, c.found) << c.text.substr(0, 8);
    }
    int found = 0;
    EXPECT_EQ(Str_HasSeparator(nullptr, '\\', &found), HX_E_INVALIDARG);
}

}  // namespace
