// Replacing a file whole: what the path holds afterwards, its mode, and what is left beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "plat_file.h"
#include "support/test_support.h"

namespace {

std::string listing(const std::string& folder)
{
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names += e.path().filename().string() + ";";
    return names;
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(ReplaceFile, Targets)
{
    const std::string text = "new text\n";
    struct Case {
        const char* what;
        void (*setUp)(const hxtest::TempDir&);
        const char* path;
        uint32_t rc;
        const char* listing;  // of the folder afterwards: no scratch file stays
        mode_t mode;          // of the target after a replace
    } cases[] = {
        {"new file gets the new mode less the umask", [](const hxtest::TempDir&) {}, "doc", 0, "doc;", 0640},
        {"existing file keeps its mode",
         [](const hxtest::TempDir& d) {
             d.write("doc", "old");
             chmod(d.file("doc").c_str(), 0606);
         },
         "doc", 0, "doc;", 0606},
        {"a folder is refused", [](const hxtest::TempDir& d) { mkdir(d.file("doc").c_str(), 0700); }, "doc",
         PLAT_ERROR_INVALID_FUNCTION, "doc;", 0},
        {"a pipe is refused", [](const hxtest::TempDir& d) { mkfifo(d.file("doc").c_str(), 0600); }, "doc",
         PLAT_ERROR_INVALID_FUNCTION, "doc;", 0},
        {"a missing folder", [](const hxtest::TempDir&) {}, "none/doc", PLAT_ERROR_FILE_NOT_FOUND, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hxtest::TempDir dir;
        c.setUp(dir);
        const std::string path = dir.file(c.path);
        mode_t umaskWas = umask(0027);
        uint32_t rc = Plat_ReplaceFile(path.c_str(), text.data(), text.size(), 0660);
        umask(umaskWas);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(listing(dir.path()), c.listing);
        if (rc == 0) {
            EXPECT_EQ(hxtest::ReadFile(path), text);
            EXPECT_EQ(modeOf(path), c.mode);
        }
    }
    // A link stays, and the file it names is replaced.
    hxtest::TempDir dir;
    dir.write("real", "old");
    ASSERT_EQ(symlink("real", dir.file("doc").c_str()), 0);
    ASSERT_EQ(Plat_ReplaceFile(dir.file("doc").c_str(), text.data(), text.size(), 0600), 0u);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("doc")));
    EXPECT_EQ(hxtest::ReadFile(dir.file("real")), text);
}

// A write that fails half-way leaves the old file and no scratch file.
TEST(ReplaceFile, FailedWriteLeavesTheOldFile)
{
    hxtest::TempDir dir;
    dir.write("doc", "old");
    const std::string big(100000, 'x');
    struct rlimit was {};
    getrlimit(RLIMIT_FSIZE, &was);
    struct rlimit small = was;
    small.rlim_cur = 4096;  // files of this process may grow to 4 KiB only
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    uint32_t rc = Plat_ReplaceFile(dir.file("doc").c_str(), big.data(), big.size(), 0600);
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, PLAT_ERROR_WRITE_FAULT);
    EXPECT_EQ(hxtest::ReadFile(dir.file("doc")), "old");
    EXPECT_EQ(listing(dir.path()), "doc;");
    EXPECT_EQ(Plat_ReplaceFile(nullptr, "x", 1, 0600), PLAT_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Plat_ReplaceFile(dir.file("doc").c_str(), nullptr, 1, 0600), PLAT_ERROR_INVALID_PARAMETER);
}

// A process killed half-way leaves its scratch file, and a later process may get the same id:
// the names such a process would choose first are taken, and the replace still goes through.
TEST(ReplaceFile, LeftoverScratchOfTheSameProcessIdIsPassedOver)
{
    hxtest::TempDir dir;
    dir.write("doc", "old");
    for (int n = 0; n < 1000; ++n)
        dir.write("doc." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp", "left over");
    const std::string text = "new text\n";
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(Plat_ReplaceFile(dir.file("doc").c_str(), text.data(), text.size(), 0600), 0u) << round;
    EXPECT_EQ(hxtest::ReadFile(dir.file("doc")), text);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        if (e.path().filename() != "doc") {
            EXPECT_EQ(hxtest::ReadFile(e.path().string()), "left over") << e.path();
        }
    }
    EXPECT_EQ(files, 1001u);  // the leftovers are not the replace's to remove
}

// Run as root on the file of a service account: the new file is the service's still, with the old
// rights, so that the service can go on reading and replacing it.
TEST(ReplaceFile, KeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own files as another user";
    const uid_t service = 4242;
    const gid_t group = 4243;
    const std::string text = "new text\n";
    struct Case {
        const char* what;
        bool throughLink;
        mode_t mode;
    } cases[] = {{"file", false, 0640}, {"through a link", true, 0640}, {"set-group-id", false, 02750}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hxtest::TempDir dir;
        dir.write("real", "old");
        ASSERT_EQ(chown(dir.file("real").c_str(), service, group), 0);
        ASSERT_EQ(chmod(dir.file("real").c_str(), c.mode), 0);
        if (c.throughLink) {
            ASSERT_EQ(symlink("real", dir.file("doc").c_str()), 0);
        }
        const std::string path = dir.file(c.throughLink ? "doc" : "real");
        ASSERT_EQ(Plat_ReplaceFile(path.c_str(), text.data(), text.size(), 0600), 0u);
        struct stat st {};
        ASSERT_EQ(stat(dir.file("real").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, service);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(hxtest::ReadFile(dir.file("real")), text);
        EXPECT_EQ(std::filesystem::is_symlink(dir.file("doc")), c.throughLink);
    }
}
