/*
 * Tests the text form of registry values and the functions that edit or search such text, on
 * strings in memory. Decoding turns the text after the equals sign into a type and raw bytes;
 * encoding goes the other way and is checked by decoding its result again. Editing changes one
 * value in place and keeps the remaining lines. Processor values are computed from text in the
 * layout of Linux cpuinfo.
 */
#include <gtest/gtest.h>

#include <string>

#include "plat_registry.h"
#include "plat_registry_file.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(RegistryFile, DecodeCases)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t type;
        // Built with an explicit length where the bytes contain zeros, since a plain literal would
        // end at the first one.
        std::string data;
    } cases[] = {
        {"/opt/orla", true, PLAT_REG_SZ, std::string("/opt/orla\0", 10)},
        {"\" quoted \"", true, PLAT_REG_SZ, std::string(" quoted \0", 9)},
        {"\"", true, PLAT_REG_SZ, std::string("\"\0", 2)},
        {"", true, PLAT_REG_SZ, std::string("\0", 1)},
        {"dword:0000002A", true, PLAT_REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {"DWORD:1", true, PLAT_REG_DWORD, std::string("\x01\0\0\0", 4)},
        {"dword:123456789", false, 0, ""},
        {"dword:xyz", false, 0, ""},
        {"hex:01,ff, 7f,", true, PLAT_REG_BINARY, "\x01\xff\x7f"},
        {"hex:", true, PLAT_REG_BINARY, ""},
        {"hex:1,,2", false, 0, ""},
        {"hex:100", false, 0, ""},
        {"hex(7):61,00,00", true, PLAT_REG_MULTI_SZ, std::string("a\0\0", 3)},
        {"hex(b):01,00,00,00,00,00,00,00", true, PLAT_REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8)},
        {"hex():01", false, 0, ""},
        {"hex(1:01", false, 0, ""},
    };
    // Plain text gains a terminator, and quotes are removed as a pair: a lone quote stays as data.
    // A dword is stored low byte first, so 0000002A gives 2a 00 00 00, and nine digits are
    // refused. A hex list may end in a comma but not have an empty item inside, and the number in
    // hex(b) is itself hexadecimal.
    for (const auto& c : cases) {
        PlatRegValue v;
        ASSERT_EQ(PlatReg_Decode(c.text, &v), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(v.type, c.type) << c.text;
        EXPECT_EQ(v.data, bytes(c.data)) << c.text;
    }
}

TEST(RegistryFile, EncodeRoundTrips)
{
    struct Case {
        uint32_t type;
        std::string data;
        const char* text;
    } cases[] = {
        {PLAT_REG_SZ, std::string("C:\\Program Files\\x\0", 19), "\"C:\\Program Files\\x\""},
        {PLAT_REG_SZ, std::string("two\nlines\0", 10), "hex(1):74,77,6f,0a,6c,69,6e,65,73,00"},
        {PLAT_REG_EXPAND_SZ, std::string("%X%\0", 4), "hex(2):25,58,25,00"},
        {PLAT_REG_DWORD, std::string("\x78\x56\x34\x12", 4), "dword:12345678"},
        {PLAT_REG_DWORD, std::string("\x01\x02", 2), "hex(4):01,02"},
        {PLAT_REG_BINARY, "", "hex:"},
    };
    // The short forms are used where they can hold the data. A string with a line break would not
    // fit on one line and becomes hex(1), and a dword of two bytes instead of four becomes hex(4),
    // so type and length survive the round trip.
    for (const auto& c : cases) {
        auto data = bytes(c.data);
        std::string text = PlatReg_Encode(c.type, data.data(), data.size());
        EXPECT_EQ(text, c.text);
        PlatRegValue back;
        ASSERT_TRUE(PlatReg_Decode(text, &back)) << text;
        EXPECT_EQ(back.type, c.type) << text;
        EXPECT_EQ(back.data, data) << text;
    }
}

TEST(RegistryFile, EditKeepsOtherLines)
{
    std::string text = "; head\n[A\\B]\nx = 1\n# note\n\n[C]\ny = 2";
    // Section and value names match without regard to case, and a trailing backslash on the key is
    // ignored; the line takes the new spelling X.
    ASSERT_TRUE(PlatReg_EditText(text, "a\\b\\", "X", "\"9\""));
    // A new value goes after the last value of its section, before the comment and blank line that
    // follow.
    ASSERT_TRUE(PlatReg_EditText(text, "A\\B", "new", "\"n\""));
    // The last line has no line break, so one must be added before z is appended.
    ASSERT_TRUE(PlatReg_EditText(text, "C", "z", "\"3\""));
    EXPECT_FALSE(PlatReg_EditText(text, "D", "z", "\"3\""));
    EXPECT_EQ(text, "; head\n[A\\B]\nX = \"9\"\nnew = \"n\"\n# note\n\n[C]\ny = 2\nz = \"3\"\n");
}

TEST(RegistryFile, ProcessorKeys)
{
    EXPECT_EQ(PlatReg_CpuKeyIndex("hardware\\description\\system\\centralprocessor\\12"), 12);
    EXPECT_EQ(PlatReg_CpuKeyIndex("hardware\\description\\system\\centralprocessor\\"), -1);
    EXPECT_EQ(PlatReg_CpuKeyIndex("hardware\\description\\system\\centralprocessor\\1a"), -1);
    EXPECT_EQ(PlatReg_CpuKeyIndex("software\\x\\1"), -1);

    const std::string cpuinfo =
        "processor\t: 0\nmodel name\t: Fast Chip @ 2.40GHz\ncpu MHz\t\t: 2399.6\n\n"
        "processor\t: 1\nmodel name\t: Fast Chip @ 2.40GHz\n\n";
    PlatRegValue v;
    ASSERT_TRUE(PlatReg_CpuValue(cpuinfo, 0, "~MHz", &v));
    EXPECT_EQ(v.type, PLAT_REG_DWORD);
    // 2399.6 is rounded to 2400, which is 0x960, stored low byte first as 60 09 00 00.
    EXPECT_EQ(v.data, (std::vector<uint8_t>{0x60, 0x09, 0, 0}));  // 2400
    ASSERT_TRUE(PlatReg_CpuValue(cpuinfo, 1, "ProcessorNameString", &v));
    EXPECT_EQ(v.data, bytes(std::string("Fast Chip @ 2.40GHz\0", 20)));
    // Processor 1 has no cpu MHz line, and the value of processor 0 must not be used in its place.
    EXPECT_FALSE(PlatReg_CpuValue(cpuinfo, 1, "~MHZ", &v));
    EXPECT_TRUE(PlatReg_CpuExists(cpuinfo, 1));
    EXPECT_FALSE(PlatReg_CpuExists(cpuinfo, 2));
}

}  // namespace
