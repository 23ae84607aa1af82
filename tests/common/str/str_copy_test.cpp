#include <halvexa/str.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StrCopy, BoundedAndTerminated)
{
    struct Case {
        const char* src;
        size_t size;
        size_t count;  // (size_t)-1: Str_Copy
        const char* expected;
        size_t written;  // bytes the copy may touch
    } cases[] = {
        {"abc", 4, static_cast<size_t>(-1), "abc", 4},
        {"abcd", 4, static_cast<size_t>(-1), "abc", 4},  // as long as the destination: size - 1 survive
        {"abcdef", 1, static_cast<size_t>(-1), "", 1},
        {"", 8, static_cast<size_t>(-1), "", 8},
        {"abcdef", 10, 3, "abc", 4},
        {"ab", 10, 5, "ab", 6},
        {"abcdef", 3, 5, "ab", 3},
        {"abcdef", 10, 0, "", 1},
    };
    for (const Case& c : cases) {
        char dst[16];
        std::memset(dst, 'x', sizeof dst);
        HxResult rc = c.count == static_cast<size_t>(-1) ? Str_Copy(dst, c.src, c.size)
                                                         : Str_CopyN(dst, c.src, c.size, c.count);
        EXPECT_EQ(rc, HX_OK);
        EXPECT_STREQ(dst, c.expected) << c.src << " " << c.size << " " << c.count;
        for (size_t i = std::strlen(c.expected); i < c.written; ++i)
            EXPECT_EQ(dst[i], '\0') << c.src << " byte " << i;
        EXPECT_EQ(dst[c.written], 'x') << c.src << ": wrote past its bound";
    }
    char dst[4] = "zz";
    EXPECT_EQ(Str_Copy(nullptr, "a", 4), HX_E_INVALIDARG);
    EXPECT_EQ(Str_Copy(dst, "a", 0), HX_E_INVALIDARG);
    EXPECT_STREQ(dst, "zz");
    EXPECT_EQ(Str_Copy(dst, nullptr, 4), HX_E_INVALIDARG);
    EXPECT_STREQ(dst, "");
}

TEST(StrCopy, WideTwins)
{
    HxWChar dst[8];
    EXPECT_EQ(Str_CopyW(dst, u"\u4e2d\u6587abc", 4), HX_OK);
    EXPECT_EQ(std::u16string(dst), u"\u4e2d\u6587a");
    EXPECT_EQ(Str_CopyNW(dst, u"abcdef", 8, 2), HX_OK);
    EXPECT_EQ(std::u16string(dst), u"ab");
    EXPECT_EQ(Str_LengthW(u"abc"), 3u);
    EXPECT_EQ(Str_LengthW(nullptr), 0u);
}

TEST(StrFormat, CutTextReportsNegative)
{
    char buf[8];
    EXPECT_EQ(Str_Format(buf, sizeof buf, "%s-%d", "ab", 42), 5);
    EXPECT_STREQ(buf, "ab-42");
    EXPECT_EQ(Str_Format(buf, sizeof buf, "%s", "abcdefgh"), -1);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(Str_Format(buf, sizeof buf, "%s", "abcdefg"), 7);
    EXPECT_EQ(Str_Format(buf, 0, "x"), -1);
    char mac[13];
    const unsigned char m[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xff};
    EXPECT_EQ(Str_Sprintf(mac, "%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]), 12);
    EXPECT_STREQ(mac, "001A2B3C4DFF");
}

TEST(StrFormat, WideConversions)
{
    HxWChar buf[64];
    EXPECT_EQ(Str_FormatW(buf, 64, u"%s\\%s.db", u"C:\\\u8cc7\u6599", u"main"), 13);
    EXPECT_EQ(std::u16string(buf), u"C:\\\u8cc7\u6599\\main.db");
    Str_FormatW(buf, 64, u"[%5s|%-4ls|%.2s|%hs|%S]", u"ab", u"c", u"xyz", "caf\xc3\xa9", "\xe4\xb8\xad");
    EXPECT_EQ(std::u16string(buf), u"[   ab|c   |xy|caf\u00e9|\u4e2d]");
    Str_FormatW(buf, 64, u"%d %u %05x %lld %I64d %zu %c%C %.2f %% %p", -3, 7u, 0xabu, -5LL, 1LL << 40, size_t{9},
                0x4e2d, 'z', 2.5, static_cast<void*>(nullptr));
    EXPECT_EQ(std::u16string(buf), u"-3 7 000ab -5 1099511627776 9 \u4e2dz 2.50 % (nil)");
    Str_FormatW(buf, 64, u"%*d|%-*d|%.*s", 4, 1, 3, 2, 1, u"ab");
    EXPECT_EQ(std::u16string(buf), u"   1|2  |a");

    HxWChar small[4];
    EXPECT_EQ(Str_FormatW(small, 4, u"%s", u"abcd"), -1);
    EXPECT_EQ(std::u16string(small), u"abc");
    int n = 0;
    EXPECT_EQ(Str_FormatW(buf, 64, u"ab%n", &n), -1);  // %n is refused
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Str_FormatW(buf, 64, u"%q"), -1);
}

}  // namespace
