#include <gtest/gtest.h>

#include <thread>

#include "plat.h"
#include "support/test_support.h"

TEST(HostPath, MappingTable)
{
    hxtest::EtcDir etc;
    etc.write("shares.conf", "# share map\n\\\\nas1\\rec = /srv/nas1/rec/\n\\\\NAS2\\Video Store = /mnt/v\n");
    etc.write("drives.conf", "D: = /srv/d\ne: = /srv/e\n");
    struct Case {
        const char* in;
        uint32_t rc;
        const char* out;
    } cases[] = {
        {"\\\\nas1\\rec\\Loc1\\20261231", 0, "/srv/nas1/rec/Loc1/20261231"},
        {"\\\\NAS1\\REC", 0, "/srv/nas1/rec"},  // share names compare without case
        {"//nas1/rec/x.db", 0, "/srv/nas1/rec/x.db"},
        {"\\\\nas2\\video store\\a", 0, "/mnt/v/a"},
        {"\\\\nas1\\other\\a", PLAT_ERROR_BAD_NETPATH, nullptr},
        {"\\\\nas1", PLAT_ERROR_BAD_NETPATH, nullptr},
        {"\\\\", PLAT_ERROR_BAD_NETPATH, nullptr},
        {"D:\\Record\\Recording Doc.csv", 0, "/srv/d/Record/Recording Doc.csv"},
        {"d:", 0, "/srv/d"},
        {"E:/x", 0, "/srv/e/x"},
        {"F:\\x", PLAT_ERROR_PATH_NOT_FOUND, nullptr},
        {"/var/lib/orla/db\\main.db", 0, "/var/lib/orla/db/main.db"},
        {"relative\\file.txt", 0, "relative/file.txt"},
        {"D:file", 0, "D:file"},  // not a drive root: passes unchanged
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        char out[256];
        Plat_SetLastError(0);
        EXPECT_EQ(Plat_HostPath(c.in, out, sizeof out), c.rc) << c.in;
        if (c.rc == 0) {
            EXPECT_STREQ(out, c.out) << c.in;
        } else {
            EXPECT_EQ(Plat_GetLastError(), c.rc) << c.in;
        }
    }
}

TEST(HostPath, ArgumentsAndBufferSize)
{
    char out[8];
    EXPECT_EQ(Plat_HostPath(nullptr, out, sizeof out), PLAT_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Plat_HostPath("a", nullptr, 4), PLAT_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Plat_HostPath("abcdefgh", out, sizeof out), PLAT_ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Plat_HostPath("abcdefg", out, sizeof out), 0u);
    EXPECT_EQ(Plat_HostPathString("x\\y"), "x/y");
}

TEST(HostPath, SettingsFolderAndChangedFilesAreReadAgain)
{
    hxtest::EtcDir etc;
    EXPECT_EQ(std::string(Plat_EtcDir()), etc.path());
    etc.write("drives.conf", "D: = /one\n");
    EXPECT_EQ(Plat_HostPathString("D:\\a"), "/one/a");
    etc.write("drives.conf", "D: = /two/longer\n");
    EXPECT_EQ(Plat_HostPathString("D:\\a"), "/two/longer/a");
}

TEST(LastError, IsPerThread)
{
    Plat_SetLastError(1219);
    uint32_t seen = 99;
    std::thread([&] { seen = Plat_GetLastError(); }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(Plat_GetLastError(), 1219u);
}
