/*
 * Tests reading and writing registry values kept in two settings files, one for the 64-bit view
 * and one for the 32-bit view, and the install queries built on them. The fixture writes both
 * files anew for each of its tests. A read takes the 64-bit view if the key exists there and turns
 * to the 32-bit view otherwise, while a write goes to both. Tests of writing look at the files
 * themselves as well as reading values back, to see that comments, other sections and symbolic
 * links survive.
 */
#include <halvexa/registry.h>
#include <halvexa/result.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace {

// Sizes in the tests are derived from these texts: /var/lib/orla/db has 16 characters and so needs
// 17 bytes with the terminator. NVR is 10 so that a test for the text 1 cannot pass on the first
// character alone.
const char kWide[] =
    "# 64-bit view\n"
    "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\n"
    "INSTALL_PATH = /opt/orla\n"
    "DB_PATH = /var/lib/orla/db\n"
    "Padded = \"  two blanks  \"\n"
    "Number = dword:0000002a\n"
    "SERVER_TYPE = 1\n"
    "NVR = 10\n"
    "\n"
    "[SOFTWARE\\QUENTAR, Inc.]\n"
    "STUNNEL_PATH = /opt/stunnel/bin\n";

// The product key is here and in the 64-bit view, the Legacy key just here, which separates a
// missing value from a missing key.
const char kNarrow[] =
    "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\n"
    "ONLY_NARROW = not read: the key opens in the 64-bit view\n"
    "[SOFTWARE\\QUENTAR, Inc.\\Legacy]\n"
    "DB_PATH = /srv/legacy\n";

struct Registry : ::testing::Test {
    hxtest::EtcDir etc;
    void SetUp() override
    {
        etc.write("registry.conf", kWide);
        etc.write("registry32.conf", kNarrow);
    }
};

TEST_F(Registry, QueryCases)
{
    const std::string orla = HX_REGISTRY_PRODUCT_KEY;
    struct Case {
        const char* value;
        std::string key;
        uint32_t size;
        int32_t rc;
        std::string text;  // expected buffer text ("~" = left as it was)
        uint32_t sizeAfter;
    } cases[] = {
        {"INSTALL_PATH", orla, 64, 0, "/opt/orla", 10},
        {"install_path", "software\\quentar, inc.\\orla\\", 64, 0, "/opt/orla", 10},
        {"DB_PATH", "SOFTWARE\\QUENTAR, Inc.\\Legacy", 64, 0, "/srv/legacy", 12},  // 32-bit view only
        {"ONLY_NARROW", orla, 64, 2, "~", 64},
        {"MISSING", orla, 64, 2, "~", 64},
        {"DB_PATH", "SOFTWARE\\Nobody", 64, 2, "~", 64},
        {"Padded", orla, 64, 0, "  two blanks  ", 15},
        {"INSTALL_PATH", orla, 10, 0, "/opt/orla", 10},  // exact fit with the terminator
        {"INSTALL_PATH", orla, 9, 234, "~", 10},         // no room for the terminator
        {"STUNNEL_PATH", HX_REGISTRY_MAKER_KEY, 64, 0, "/opt/stunnel/bin", 17},
    };
    for (const auto& c : cases) {
        char buf[64];
        // Filled with marks and cut after the first, an untouched buffer reads as the text "~",
        // which the failing rows expect.
        std::memset(buf, '~', sizeof buf);
        buf[1] = '\0';
        uint32_t size = c.size;
        EXPECT_EQ(Registry_QueryValue(c.value, c.key.c_str(), buf, &size), c.rc) << c.value << " " << c.key;
        EXPECT_EQ(std::string(buf), c.text) << c.value;
        // On success the size is the length stored, with the terminator. Where the buffer is too
        // small it is the length needed: /opt/orla in 9 bytes gives 234 and a size of 10. A
        // missing value leaves the size alone.
        EXPECT_EQ(size, c.sizeAfter) << c.value;
    }
}

TEST_F(Registry, NonStringDataAndSizeQuery)
{
    unsigned char buf[8];
    // The fill makes the zero at buf[4] proof of a write. The size stays 4, so the added
    // terminator is not counted.
    std::memset(buf, 0xee, sizeof buf);
    uint32_t size = sizeof buf;
    ASSERT_EQ(Registry_QueryValue("Number", HX_REGISTRY_PRODUCT_KEY, buf, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buf[0], 0x2a);
    EXPECT_EQ(buf[4], 0);  // terminated after the data where there is room

    // A null buffer asks for the size and succeeds, unlike a real buffer that is too small.
    size = 0;
    ASSERT_EQ(Registry_QueryValue("DB_PATH", HX_REGISTRY_PRODUCT_KEY, nullptr, &size), 0);
    EXPECT_EQ(size, 17u);
    EXPECT_EQ(Registry_QueryValue("DB_PATH", HX_REGISTRY_PRODUCT_KEY, buf, nullptr), 87);
}

TEST_F(Registry, ProductValue)
{
    char buf[64] = "";
    EXPECT_EQ(Registry_QueryProductValue(buf, sizeof buf, "ORLA", "DB_PATH"), 0);
    EXPECT_STREQ(buf, "/var/lib/orla/db");
    EXPECT_EQ(Registry_QueryProductValue(buf, sizeof buf, nullptr, "DB_PATH"), HX_E_INVALIDARG);
    EXPECT_EQ(Registry_QueryProductValue(buf, sizeof buf, "ORLA", nullptr), HX_E_INVALIDARG);
    // An overlong product name is refused with the same code as a null one, rather than looked up
    // in a shortened form.
    EXPECT_EQ(Registry_QueryProductValue(buf, sizeof buf, std::string(300, 'x').c_str(), "DB_PATH"),
              HX_E_INVALIDARG);
}

TEST_F(Registry, SetWritesBothViewsAndKeepsTheRest)
{
    const char* key = HX_REGISTRY_PRODUCT_KEY;
    ASSERT_EQ(Registry_SetValue("DB_PATH", key, HX_REG_SZ, "/data/db", 9), 0);
    uint32_t one = 1;
    ASSERT_EQ(Registry_SetValue("Flag", key, HX_REG_DWORD, &one, 4), 0);
    // The literal adds a zero of its own, so multi is five bytes: a, 0, b, 0, 0. That is the empty
    // string which ends a list of strings.
    const char multi[] = "a\0b\0";
    ASSERT_EQ(Registry_SetValue("Multi", key, HX_REG_MULTI_SZ, multi, sizeof multi), 0);

    std::string wide = hxtest::ReadFile(etc.file("registry.conf"));
    EXPECT_NE(wide.find("# 64-bit view\n"), std::string::npos);
    EXPECT_NE(wide.find("DB_PATH = \"/data/db\"\n"), std::string::npos);
    EXPECT_NE(wide.find("Flag = dword:00000001\n"), std::string::npos);
    EXPECT_NE(wide.find("STUNNEL_PATH = /opt/stunnel/bin"), std::string::npos);
    // The product key in this file had no DB_PATH before, so the write must add one.
    EXPECT_NE(hxtest::ReadFile(etc.file("registry32.conf")).find("DB_PATH = \"/data/db\""), std::string::npos);

    char buf[32];
    uint32_t size = sizeof buf;
    ASSERT_EQ(Registry_QueryValue("DB_PATH", key, buf, &size), 0);
    EXPECT_STREQ(buf, "/data/db");
    size = sizeof buf;
    ASSERT_EQ(Registry_QueryValue("Multi", key, buf, &size), 0);
    EXPECT_EQ(size, sizeof multi);
    EXPECT_EQ(std::memcmp(buf, multi, sizeof multi), 0);
}

TEST_F(Registry, ReadSeesEveryWrite)
{
    // Rewrites of equal size follow each other faster than the file clock ticks.
    for (char c = '0'; c <= '9'; ++c) {
        char value[2] = {c, 0};
        ASSERT_EQ(Registry_SetValue("Digit", HX_REGISTRY_PRODUCT_KEY, HX_REG_SZ, value, 2), 0);
        char buf[4];
        uint32_t size = sizeof buf;
        ASSERT_EQ(Registry_QueryValue("Digit", HX_REGISTRY_PRODUCT_KEY, buf, &size), 0);
        // A reader that kept the old text because size and time of the file look unchanged would
        // return the previous digit here.
        EXPECT_STREQ(buf, value);
    }
}

TEST_F(Registry, SetKeepsALinkedFile)
{
    hxtest::TempDir elsewhere;
    elsewhere.write("wide.conf", kWide);
    // The fixture has already made a regular file of this name, and symlink fails if the name
    // exists.
    std::remove(etc.file("registry.conf").c_str());
    ASSERT_EQ(symlink(elsewhere.file("wide.conf").c_str(), etc.file("registry.conf").c_str()), 0);
    ASSERT_EQ(Registry_SetValue("DB_PATH", HX_REGISTRY_PRODUCT_KEY, HX_REG_SZ, "/linked", 8), 0);
    EXPECT_NE(hxtest::ReadFile(elsewhere.file("wide.conf")).find("DB_PATH = \"/linked\""), std::string::npos);
    struct stat st {};
    // lstat describes the link itself where stat would follow it. Saving by renaming a new file
    // over this path would leave a regular file here.
    ASSERT_EQ(lstat(etc.file("registry.conf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(Registry, SetFailures)
{
    // The key exists only in the 32-bit view: that view is written, the call still fails.
    EXPECT_EQ(Registry_SetValue("DB_PATH", "SOFTWARE\\QUENTAR, Inc.\\Legacy", HX_REG_SZ, "/x", 3), -1);
    EXPECT_NE(hxtest::ReadFile(etc.file("registry32.conf")).find("DB_PATH = \"/x\""), std::string::npos);
    EXPECT_EQ(Registry_SetValue("DB_PATH", "SOFTWARE\\Nobody", HX_REG_SZ, "/x", 3), -1);
    // None of these names could be read back from a line of the file: an equals sign ends the name
    // early, a line break splits it, a bracket looks like a section and a leading blank would be
    // lost.
    for (const char* bad : {"", "a=b", " lead", "line\nbreak", "[x"})
        EXPECT_EQ(Registry_SetValue(bad, HX_REGISTRY_PRODUCT_KEY, HX_REG_SZ, "/x", 3), -1) << bad;
    // The 64-bit file must be byte for byte as the fixture wrote it after this run of failed
    // calls.
    EXPECT_EQ(hxtest::ReadFile(etc.file("registry.conf")), kWide);
}

TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    const int kPerThread = 25;
    // The lambda can use kPerThread without a capture because it is a constant with a constant
    // initialiser. Results are not checked in the threads; the reads after the joins find any
    // value that was lost.
    auto writer = [](char tag) {
        for (int i = 0; i < kPerThread; ++i) {
            std::string name = std::string(1, tag) + std::to_string(i);
            Registry_SetValue(name.c_str(), HX_REGISTRY_PRODUCT_KEY, HX_REG_SZ, name.c_str(),
                              static_cast<uint32_t>(name.size() + 1));
        }
    };
    // Both threads change the same key in the same files, so a write based on text read before the
    // other's write would drop a value.
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    for (char tag : {'a', 'b'})
        for (int i = 0; i < kPerThread; ++i) {
            std::string name = std::string(1, tag) + std::to_string(i);
            char buf[16];
            uint32_t size = sizeof buf;
            ASSERT_EQ(Registry_QueryValue(name.c_str(), HX_REGISTRY_PRODUCT_KEY, buf, &size), 0) << name;
            EXPECT_EQ(name, buf);
        }
}

TEST_F(Registry, InstallPaths)
{
    char buf[64] = "untouched";
    uint32_t attempt = 9;
    EXPECT_EQ(Install_GetPathEx(buf, sizeof buf, &attempt), 0);
    EXPECT_STREQ(buf, "/opt/orla");
    EXPECT_EQ(attempt, 1u);

    char small[6] = "small";
    // The path needs 10 bytes and there are 6, so the call fails, leaves the text alone and sets
    // attempt to 0; success above set it to 1.
    EXPECT_EQ(Install_GetPathEx(small, sizeof small, &attempt), 234);
    EXPECT_STREQ(small, "small");
    EXPECT_EQ(attempt, 0u);

    // The tunnel path is cut to fit instead and still returns 0: five characters of
    // /opt/stunnel/bin and the terminator.
    EXPECT_EQ(Install_GetTunnelPath(small, sizeof small), 0);
    EXPECT_STREQ(small, "/opt/");
    EXPECT_EQ(Install_GetTunnelPath(nullptr, 4), HX_E_INVALIDARG);

    EXPECT_EQ(Install_IsServerType(), 1);
    EXPECT_EQ(Install_IsRecorder(), 0);  // "10" is not "1"

    // Replaces the fixture's settings by a key without paths, and empties the 32-bit view so that
    // nothing is found there either.
    etc.write("registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nSERVER_TYPE = dword:00000001\n");
    etc.write("registry32.conf", "");
    std::strcpy(buf, "untouched");
    EXPECT_EQ(Install_GetPathEx(buf, sizeof buf, &attempt), 2);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(attempt, 0u);
    EXPECT_EQ(Install_GetPath(buf, sizeof buf), 2);
    // The dword is stored as the bytes 01 00 00 00, and the byte 01 is not the character 1.
    EXPECT_EQ(Install_IsServerType(), 0);  // the value's type is not examined: not the text "1"
    EXPECT_EQ(Install_IsRecorder(), 0);
    EXPECT_EQ(Install_GetTunnelPath(buf, sizeof buf), 2);
}

TEST(RegistryNoSettings, EverythingIsAbsent)
{
    // No settings file is written into this folder, so reads find nothing and the write has no key
    // to change.
    hxtest::EtcDir etc;
    char buf[16] = "x";
    uint32_t size = sizeof buf;
    EXPECT_EQ(Registry_QueryValue("DB_PATH", HX_REGISTRY_PRODUCT_KEY, buf, &size), 2);
    EXPECT_EQ(Registry_SetValue("DB_PATH", HX_REGISTRY_PRODUCT_KEY, HX_REG_SZ, "/x", 3), -1);
    EXPECT_EQ(Install_IsServerType(), 0);
}

}  // namespace
