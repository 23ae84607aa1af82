/*
 * Exercises the calls that create, copy, move, delete, list and resize files, using station paths
 * such as C:\a. The fixture maps these to a scratch folder, and the results are then examined
 * through host paths, independently of the library. Each test gets a fresh fixture, so files left
 * by one do not reach the next. Return codes are checked together with what is left on disk,
 * because several calls return 0 without having changed anything.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <set>

#include "file_fixture.h"

namespace fs = std::filesystem;

// Collects the names directly inside dir, files and folders alike, without descending. A set makes
// the comparison independent of the order in which the host lists entries.
static std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

TEST_F(FileTest, MakeDirTree)
{
    EXPECT_EQ(FileUtil_MakeDirTree("C:\\a\\b\\c"), 0);
    EXPECT_TRUE(fs::is_directory(drive() + "/a/b/c"));
    EXPECT_EQ(FileUtil_MakeDirTree("C:\\a\\b\\c"), 0);  // all there already
    EXPECT_EQ(FileUtil_MakeDirTree("\\\\srv\\share\\x\\y"), 0);
    EXPECT_TRUE(fs::is_directory(share() + "/x/y"));
    // 3 + 257 gives a path of 260 characters, which is refused as an argument before it counts as
    // a file error.
    EXPECT_EQ(FileUtil_MakeDirTree(("C:\\" + std::string(257, 'a')).c_str()), HX_E_INVALIDARG);
    EXPECT_EQ(FileUtil_MakeDirTree("\\\\srv\\missing\\x"), HX_E_FILE);  // an unknown share is never created
    put("file");
    // A plain file in the middle of the path cannot serve as a folder, so the tree call fails.
    EXPECT_EQ(FileUtil_MakeDirTree("C:\\file\\sub"), HX_E_FILE);
    // Neither C:\m nor C:\m\n exists yet, so this call has to create the parent too. MakeDir
    // below, in contrast, reports an existing folder as an error.
    EXPECT_EQ(FileUtil_MakeDirIfMissing("C:\\m\\n"), 0);
    EXPECT_TRUE(fs::is_directory(drive() + "/m/n"));
    EXPECT_EQ(FileUtil_MakeDir("C:\\m"), HX_E_FILE);
    EXPECT_EQ(FileUtil_RemoveDir("C:\\m"), 0);  // not empty: stays, no code
    EXPECT_EQ(FileUtil_RemoveDir("C:\\m\\n"), 0);
    EXPECT_FALSE(exists("m/n"));
}

TEST_F(FileTest, DeleteTreeRemovesEverythingButNeverFollowsLinks)
{
    put("t/a.txt");
    put("t/sub/deep/b.txt");
    put("t/sub/ro.txt");
    // A read-only file inside the tree must not stop the deletion.
    chmod((drive() + "/t/sub/ro.txt").c_str(), 0444);
    put("outside/keep.txt");
    // The link points to a folder outside the tree. Deleting the tree has to remove the link
    // itself and leave keep.txt behind it.
    fs::create_directory_symlink(drive() + "/outside", drive() + "/t/link");
    EXPECT_EQ(FileUtil_DeleteTree("C:\\t"), 0);
    EXPECT_FALSE(exists("t"));
    EXPECT_TRUE(exists("outside/keep.txt"));
    // The tree is gone by now, and a missing source has its own code.
    EXPECT_EQ(FileUtil_DeleteTree("C:\\t"), HX_E_FILE_NOSOURCE);
}

TEST_F(FileTest, DeleteTreeWithCancelFlagSetDeletesNothing)
{
    put("t/a.txt");
    put("t/sub/b.txt");
    volatile uint32_t cancel = 1;
    // A cancelled run also returns 0, so a caller that needs to know whether the tree is gone must
    // look at its flag or at the disk.
    EXPECT_EQ(FileUtil_DeleteTreeCancelable("C:\\t", &cancel), 0);
    EXPECT_TRUE(exists("t/a.txt"));
    EXPECT_TRUE(exists("t/sub/b.txt"));
    cancel = 0;
    EXPECT_EQ(FileUtil_DeleteTreeCancelable("C:\\t", &cancel), 0);
    EXPECT_FALSE(exists("t"));
}

TEST_F(FileTest, CopyMoveDelete)
{
    // Since 7 is odd, i * 7 runs through all 256 byte values before repeating. The data thus holds
    // zeros and line ends, which a copy that treats it as text would damage.
    std::string data;
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>(i * 7);
    put("src.bin", data);
    EXPECT_EQ(FileUtil_CopyFile("C:\\src.bin", "C:\\copy.bin"), 0);
    EXPECT_EQ(hxtest::ReadFile(drive() + "/copy.bin"), data);
    // An existing destination is replaced: its 23 old bytes give way to the 100000 of the source.
    put("short.bin", "old text that is longer");
    EXPECT_EQ(FileUtil_CopyFile("C:\\copy.bin", "C:\\short.bin"), 0);
    EXPECT_EQ(hxtest::ReadFile(drive() + "/short.bin"), data);
    EXPECT_EQ(FileUtil_CopyFile("C:\\none", "C:\\x"), HX_E_FAIL);
    // A copy without a source must not leave an empty destination behind.
    EXPECT_FALSE(exists("x"));
    EXPECT_EQ(FileUtil_CopyFile("C:\\src.bin", "C:\\nodir\\x"), HX_E_FAIL);
    // Copies that would empty their destination before reading a byte fail and leave it whole.
    put("keep.txt", "kept");
    put("adir/f", "f");
    // A hard link gives one file two names, so comparing paths is not enough to notice that source
    // and destination are the same. The link must exist here, or its case below would merely test
    // a missing source.
    ASSERT_EQ(link((drive() + "/keep.txt").c_str(), (drive() + "/hard.txt").c_str()), 0);
    struct {
        const char *source, *destination, *kept;
    } refused[] = {
        {"C:\\keep.txt", "C:\\keep.txt", "keep.txt"},
        {"C:\\hard.txt", "C:\\keep.txt", "keep.txt"},
        {"C:\\adir", "C:\\keep.txt", "keep.txt"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(FileUtil_CopyFile(c.source, c.destination), HX_E_FAIL) << c.source << " -> " << c.destination;
        EXPECT_EQ(hxtest::ReadFile(drive() + "/" + c.kept), "kept") << c.source << " -> " << c.destination;
    }

    EXPECT_EQ(FileUtil_MoveFile("C:\\copy.bin", "C:\\src.bin"), HX_E_FILE);  // never over a file
    EXPECT_EQ(FileUtil_MoveFile("C:\\copy.bin", "C:\\moved.bin"), 0);
    EXPECT_FALSE(exists("copy.bin"));
    EXPECT_EQ(hxtest::ReadFile(drive() + "/moved.bin"), data);
    EXPECT_EQ(FileUtil_MoveFile("C:\\none", "C:\\y"), HX_E_FILE_NOSOURCE);
    // With a null destination the file stays in its folder under another name. The folder must
    // hold exactly one entry before that entry is read, since an empty set has no first element.
    put("mv/only.txt", "m");
    EXPECT_EQ(FileUtil_MoveFile("C:\\mv\\only.txt", nullptr), 0);
    auto left = namesIn(drive() + "/mv");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(*left.begin(), "only.txt");

    EXPECT_EQ(FileUtil_DeleteFile("C:\\moved.bin"), 0);
    EXPECT_FALSE(exists("moved.bin"));
    EXPECT_EQ(FileUtil_DeleteFile("C:\\moved.bin"), HX_E_FAIL);
    EXPECT_EQ(FileUtil_DeleteFile("C:\\mv"), HX_E_FAIL);  // folders are not files
    EXPECT_EQ(FileUtil_DeleteFile(""), HX_E_INVALIDARG);
    EXPECT_EQ(FileUtil_DeleteFile(nullptr), HX_E_INVALIDARG);
}

// Shows how loosely patterns match. "*.txt" also removes b.txt2, because the extension is compared
// as a beginning, and "app.*" also removes apple.log, because the name is. "*.*", ".*" and a full
// name without a star return 0 and delete nothing, while a pattern without a dot fails.
TEST_F(FileTest, DeleteByPattern)
{
    struct Case {
        const char* pattern;
        HxResult rc;
        std::set<std::string> left;
    } cases[] = {
        {"C:\\logs\\*.txt", 0, {"app.1", "apple.log", "c.log", "README"}},
        {"C:\\logs\\app.*", 0, {"a.txt", "b.txt2", "c.log", "README"}},
        {"C:\\logs\\*.*", 0, {"a.txt", "app.1", "apple.log", "b.txt2", "c.log", "README"}},
        {"C:\\logs\\a.txt", 0, {"a.txt", "app.1", "apple.log", "b.txt2", "c.log", "README"}},
        {"C:\\logs\\.*", 0, {"a.txt", "app.1", "apple.log", "b.txt2", "c.log", "README"}},
        {"C:\\logs\\README", HX_E_FAIL, {"a.txt", "app.1", "apple.log", "b.txt2", "c.log", "README"}},
        {"", HX_E_FAIL, {"a.txt", "app.1", "apple.log", "b.txt2", "c.log", "README"}},
    };
    for (const auto& c : cases) {
        // Patterns delete files, so the folder is rebuilt for each case and every expected set
        // starts from the same six names.
        fs::remove_all(drive() + "/logs");
        for (const char* n : {"a.txt", "b.txt2", "c.log", "README", "app.1", "apple.log"})
            put(std::string("logs/") + n);
        EXPECT_EQ(FileUtil_DeleteByPattern(c.pattern), c.rc) << c.pattern;
        EXPECT_EQ(namesIn(drive() + "/logs"), c.left) << c.pattern;
    }
    EXPECT_EQ(FileUtil_DeleteByPattern(nullptr), HX_E_INVALIDARG);
}

TEST_F(FileTest, ListFolderGrowsTheList)
{
    for (const char* n : {"b.txt", "A.txt", "sub/x", "c"})
        put(std::string("list/") + n);
    // Starts with room for one name, so four entries force the list to grow. The array comes from
    // calloc and is released with free at the end, through list.names, as growing may have moved
    // it.
    FileNameList list{0, 1, static_cast<char(*)[FILEUTIL_NAME_SIZE]>(std::calloc(1, FILEUTIL_NAME_SIZE))};
    EXPECT_EQ(FileUtil_ListFolder("C:\\list", &list), 0);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.capacity, 4);
    std::set<std::string> got(list.names, list.names + list.count);
    // The subfolder appears by name, but its content x does not: listing does not descend.
    EXPECT_EQ(got, (std::set<std::string>{"A.txt", "b.txt", "c", "sub"}));
    // Four more names join the first four, duplicates included. A caller that wants a fresh
    // listing must reset the count itself.
    EXPECT_EQ(FileUtil_ListFolder("C:\\list\\", &list), 0);  // appends
    EXPECT_EQ(list.count, 8);
    // A missing folder counts as an empty one: the code is 0 and the count stays at 8.
    EXPECT_EQ(FileUtil_ListFolder("C:\\none", &list), 0);
    EXPECT_EQ(list.count, 8);
    std::free(list.names);
    EXPECT_EQ(FileUtil_ListFolder("C:\\list", nullptr), HX_E_INVALIDARG);
}

TEST_F(FileTest, SetFileLength)
{
    put("len.bin", "previous content");
    // The old content does not survive, although the new length is greater than its 16 bytes: all
    // 5000 bytes read back as zero.
    EXPECT_EQ(FileUtil_SetFileLength("C:\\len.bin", 5000), 0);
    EXPECT_EQ(hxtest::ReadFile(drive() + "/len.bin"), std::string(5000, '\0'));
    EXPECT_EQ(FileUtil_SetFileLength("C:\\new.bin", 0), 0);
    EXPECT_EQ(fs::file_size(drive() + "/new.bin"), 0u);
    // The call returns 0 even where the folder is missing and no file can be made, so its code
    // does not prove that the file exists.
    EXPECT_EQ(FileUtil_SetFileLength("C:\\nodir\\x", 10), 0);
    EXPECT_FALSE(exists("nodir"));
}
