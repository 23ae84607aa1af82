// Replacing a file in a folder that others write to: a link in its place is replaced itself, and
// what it names stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "plat_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

// Each case runs in two fresh folders: the replace works on doc in the first, and the second
// stands for a place the caller never meant to touch. The three link cases differ in what
// following the link would meet: a file, nothing, or a folder.
TEST(ReplaceFileNoFollow, ALinkIsReplacedNotWrittenThrough)
{
    const std::string text = "new text\n";
    struct Case {
        const char* what;
        void (*setUp)(const hxtest::TempDir& dir, const hxtest::TempDir& elsewhere);
        uint32_t rc;
        mode_t mode;          // of the file at the path afterwards
        const char* outside;  // what the other folder holds afterwards: what it held before
    } cases[] = {
        {"link to a file elsewhere",
         [](const hxtest::TempDir& d, const hxtest::TempDir& e) {
             e.write("file", "sentinel");
             ASSERT_EQ(symlink(e.file("file").c_str(), d.file("doc").c_str()), 0);
         },
         0, 0640, "file=sentinel;"},
        {"link to a missing file elsewhere",
         [](const hxtest::TempDir& d, const hxtest::TempDir& e) {
             ASSERT_EQ(symlink(e.file("missing").c_str(), d.file("doc").c_str()), 0);
         },
         0, 0640, ""},
        {"link to a folder elsewhere",
         [](const hxtest::TempDir& d, const hxtest::TempDir& e) {
             // A folder at the path itself is refused further down, but a link to one is not: the
             // kind that counts is that of the link, not of what it names.
             ASSERT_EQ(symlink(e.path().c_str(), d.file("doc").c_str()), 0);
         },
         0, 0640, ""},
        {"a regular file keeps its mode",
         [](const hxtest::TempDir& d, const hxtest::TempDir&) {
             d.write("doc", "old");
             // 0606 differs from the 0640 a new file would get, so a mode taken from the argument
             // would show.
             chmod(d.file("doc").c_str(), 0606);
         },
         0, 0606, ""},
        {"a folder is refused",
         [](const hxtest::TempDir& d, const hxtest::TempDir&) { mkdir(d.file("doc").c_str(), 0700); },
         PLAT_ERROR_INVALID_FUNCTION, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hxtest::TempDir dir, elsewhere;
        c.setUp(dir, elsewhere);
        const std::string doc = dir.file("doc");
        // With this umask the 0660 asked for becomes 0640. The umask belongs to the whole process,
        // so it is put back before any check can end the test.
        mode_t umaskWas = umask(0027);
        uint32_t rc = Plat_ReplaceFileNoFollow(doc.c_str(), text.data(), text.size(), 0660);
        umask(umaskWas);
        EXPECT_EQ(rc, c.rc);
        if (rc == 0) {
            // symlink_status does not follow links, so a link still in place fails here even if it
            // leads to a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(doc)));
            EXPECT_EQ(hxtest::ReadFile(doc), text);
            struct stat st {};
            stat(doc.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
        std::string there;
        // A write through the link to the missing file would show up here as a new entry.
        for (const auto& e : fs::directory_iterator(elsewhere.path()))
            there += e.path().filename().string() + "=" + hxtest::ReadFile(e.path().string()) + ";";
        EXPECT_EQ(there, c.outside);
        // The one entry is doc itself, also where the replace was refused.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no scratch left
    }
}
