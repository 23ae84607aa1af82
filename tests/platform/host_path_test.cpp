/*
 * Checks how Windows share and drive paths become host paths, and the per-thread last error that
 * goes with them. Each mapping test writes its own shares.conf and drives.conf into a temporary
 * settings folder, then compares the mapped text or works on real files through it. The central
 * rule is that ".." after a share or drive root stops at the mapped folder, while paths already in
 * host form keep their ".." steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "plat.h"
#include "plat_file.h"
#include "support/test_support.h"

TEST(HostPath, MappingTable)
{
    hxtest::EtcDir etc;
    // The entries vary on purpose: a trailing slash on the target, capitals and a space in a share
    // name, a lower-case drive letter, and the root folder as a target.
    etc.write("shares.conf", "# share map\n\\\\nas1\\rec = /srv/nas1/rec/\n\\\\NAS2\\Video Store = /mnt/v\n");
    etc.write("drives.conf", "D: = /srv/d\ne: = /srv/e\nR: = /\n");
    // out is null in the rows that expect an error, where the last error is compared instead. As
    // an example, \\nas1\rec\..\..\..\escape starts at /srv/nas1/rec, its three ".." steps have
    // nothing below the share to remove, and escape is then added, giving /srv/nas1/rec/escape.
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
        // "." and ".." are read as Windows reads them after the share or the drive: never above it.
        {"\\\\nas1\\rec\\..\\..\\..\\escape", 0, "/srv/nas1/rec/escape"},
        {"//nas1/rec/../../../escape", 0, "/srv/nas1/rec/escape"},
        {"\\\\nas1/rec\\..//..\\escape\\", 0, "/srv/nas1/rec/escape/"},
        {"\\\\nas1\\rec\\a\\..\\..", 0, "/srv/nas1/rec"},
        {"\\\\nas1\\rec\\..", 0, "/srv/nas1/rec"},
        {"\\\\nas1\\rec\\.", 0, "/srv/nas1/rec"},
        {"\\\\nas1\\rec\\a\\.\\b\\..\\c", 0, "/srv/nas1/rec/a/c"},
        {"\\\\nas1\\rec\\\\\\a\\\\b", 0, "/srv/nas1/rec/a/b"},
        {"\\\\nas1\\rec\\a\\b\\..\\", 0, "/srv/nas1/rec/a/"},
        {"\\\\nas1\\rec\\...\\..a\\a..", 0, "/srv/nas1/rec/.../..a/a.."},  // names, not steps
        {"\\\\nas1\\other\\..\\rec", PLAT_ERROR_BAD_NETPATH, nullptr},  // ".." does not change the share
        {"D:\\..\\escape", 0, "/srv/d/escape"},
        {"D:/../../escape/x", 0, "/srv/d/escape/x"},
        {"D:\\.\\", 0, "/srv/d"},
        {"D:\\a\\\\.\\\\b", 0, "/srv/d/a/b"},
        {"R:\\..\\etc", 0, "/etc"},
        {"/srv/x/../y", 0, "/srv/x/../y"},  // host paths pass unchanged
        {"rel\\..\\..\\x", 0, "rel/../../x"},
    };
    for (const auto& c : cases) {
        char out[256];
        // Several rows in succession expect the same error, so a value left by the row before
        // could otherwise satisfy the check below.
        Plat_SetLastError(0);
        EXPECT_EQ(Plat_HostPath(c.in, out, sizeof out), c.rc) << c.in;
        if (c.rc == 0) {
            EXPECT_STREQ(out, c.out) << c.in;
        } else {
            EXPECT_EQ(Plat_GetLastError(), c.rc) << c.in;
        }
    }
}

// Files made, moved and replaced through climbing share and drive paths land inside the mapped
// folders; a sentinel folder beside the station, where they would land otherwise, is untouched.
TEST(HostPath, NothingOutsideTheMappedFoldersIsTouched)
{
    hxtest::TempDir top;
    const std::string station = top.file("station");
    top.write("escape/keep", "sentinel");
    // Writing .keep brings the inner escape folders into being, so the files opened below have a
    // folder to land in.
    top.write("station/shares/nas1/rec/escape/.keep", "");
    top.write("station/d/escape/.keep", "");
    hxtest::EtcDir etc;
    etc.write("shares.conf", "\\\\nas1\\rec = " + station + "/shares/nas1/rec\n");
    etc.write("drives.conf", "D: = " + station + "/d\n");
    // Without the stop at the root each path would reach the sentinel's folder: four steps up from
    // station/shares/nas1/rec, or two from station/d, arrive at top, and escape follows.
    for (const char* folder : {"\\\\nas1\\rec\\..\\..\\..\\..\\escape", "//nas1/rec/../../../../escape",
                               "D:\\..\\..\\escape", "D:/./../../escape"}) {
        SCOPED_TRACE(folder);
        // The second name is the sentinel's own, so a path that climbed out would overwrite it.
        const std::string a = std::string(folder) + "\\a", b = std::string(folder) + "\\keep";
        PlatFile* f = nullptr;
        ASSERT_EQ(Plat_FileOpen(a.c_str(), PLAT_GENERIC_WRITE, 0, PLAT_CREATE_ALWAYS, 0, &f), 0u);
        Plat_FileClose(f);
        // Both share spellings lead to one folder, as do both drive spellings, so the second pass
        // of each pair finds keep already there and needs the replace flag.
        EXPECT_EQ(Plat_MoveFile(a.c_str(), b.c_str(), PLAT_MOVEFILE_REPLACE_EXISTING), 0u);
        std::string host = Plat_HostPathString(b);
        // rfind with position 0 tests for a prefix: the result is 0 only if host begins with the
        // station folder.
        EXPECT_EQ(host.rfind(station + "/", 0), 0u) << host;
        EXPECT_EQ(Plat_ReplaceFile(host.c_str(), "x", 1, 0600), 0u);
        EXPECT_EQ(hxtest::ReadFile(host), "x");
    }
    EXPECT_EQ(hxtest::ReadFile(top.file("escape/keep")), "sentinel");
    // One entry means that keep is alone, so a stray file named a would be noticed too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(top.file("escape")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(HostPath, ArgumentsAndBufferSize)
{
    // Eight bytes hold seven characters and the terminator: "abcdefg" fits and "abcdefgh" does
    // not.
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
    // The same file is rewritten after it has been used once, so the mapping read for /one must
    // not be served again.
    etc.write("drives.conf", "D: = /two/longer\n");
    EXPECT_EQ(Plat_HostPathString("D:\\a"), "/two/longer/a");
}

TEST(LastError, IsPerThread)
{
    Plat_SetLastError(1219);
    // Starts at neither expected value, so the 0 must come from the new thread's own last error
    // and not from a missing assignment.
    uint32_t seen = 99;
    std::thread([&] { seen = Plat_GetLastError(); }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(Plat_GetLastError(), 1219u);
}
