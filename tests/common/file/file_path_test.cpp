/*
 * Checks path handling from pure text up to questions about the disk. Splitting a path and
 * recognising roots need no files, so those cases run without the fixture. Attribute, permission
 * and size checks use the scratch drive and share, with host permission bits set to produce the
 * refusals. The tables pair each path with its exact code, since callers can tell a malformed path
 * from a missing or forbidden one.
 */
#include <gtest/gtest.h>

#include "file_fixture.h"

// Name and folder are split at the last backslash, and the folder loses that backslash: "C:\"
// gives "C:" and an empty name. Without any backslash the name is empty and the folder is ".",
// even for "a.txt". A drive root needs a letter, a colon and a backslash, so "C:" and "1:\" do not
// count. A share root is server and share with nothing after them.
TEST(FilePath, PartsAndRoots)
{
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        int driveRoot;
        int shareRoot;
    } cases[] = {
        {"C:\\out\\a.txt", "a.txt", "C:\\out", 0, 0},
        {"C:\\", "", "C:", 1, 0},
        {"c:\\x", "x", "c:", 0, 0},
        {"C:", "", ".", 0, 0},
        {"a.txt", "", ".", 0, 0},
        {"\\\\srv\\share", "share", "\\\\srv", 0, 1},
        {"\\\\srv\\share\\dir", "dir", "\\\\srv\\share", 0, 0},
        {"\\\\srv\\", "", "\\\\srv", 0, 0},
        {"\\\\srv", "srv", "\\", 0, 0},
        {"d:\\x", "x", "d:", 0, 0},
        {"1:\\", "", "1:", 0, 0},
    };
    for (const auto& c : cases) {
        char name[64], folder[64];
        EXPECT_EQ(FileUtil_FileName(c.path, name, sizeof name), 0) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_EQ(FileUtil_FolderOf(c.path, folder, sizeof folder), 0) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_EQ(FileUtil_IsDriveRoot(c.path), c.driveRoot) << c.path;
        EXPECT_EQ(FileUtil_IsShareRoot(c.path), c.shareRoot) << c.path;
    }
    // "C:\long" needs 8 bytes with its terminator. A folder that does not fit is refused and the
    // buffer emptied, not filled with a cut path.
    char small[4];
    EXPECT_EQ(FileUtil_FolderOf("C:\\long\\x", small, sizeof small), HX_E_INVALIDARG);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(FileUtil_IsShareRoot(nullptr), 0);
}

TEST_F(FileTest, PathAttributes)
{
    put("data/f.txt");
    put("ro.txt");
    chmod((drive() + "/ro.txt").c_str(), 0444);
    std::filesystem::create_directories(share() + "/dir");
    // A server without a share and a doubled backslash inside the path are malformed and give
    // HX_E_FILE. A well-formed path that leads nowhere gives HX_E_FAIL instead. One trailing
    // backslash is accepted.
    struct Case {
        const char* path;
        HxResult rc;
        uint32_t r, w, d;
    } cases[] = {
        {"C:", 0, 1, 1, 1},  // examined as C:\ .
        {"C:\\", 0, 1, 1, 1},
        {"C:\\data\\", 0, 1, 1, 1},
        {"C:\\data\\f.txt", 0, 1, 1, 0},
        {"C:\\ro.txt", 0, 1, 0, 0},
        {"\\\\srv\\share", 0, 1, 1, 1},
        {"\\\\srv\\share\\dir\\", 0, 1, 1, 1},
        {"\\\\srv", HX_E_FILE, 0, 0, 0},
        {"\\\\srv\\", HX_E_FILE, 0, 0, 0},
        {"\\\\\\share", HX_E_FILE, 0, 0, 0},
        {"\\\\srv\\share\\\\dir", HX_E_FILE, 0, 0, 0},
        {"C:\\missing", HX_E_FAIL, 0, 0, 0},
        {"Q:\\", HX_E_FAIL, 0, 0, 0},  // no such drive
        {"C", HX_E_FILE, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // 9 is neither of the expected values 0 and 1, so an output the call leaves unwritten
        // shows up. After a failure the outputs are not compared.
        uint32_t r = 9, w = 9, d = 9;
        EXPECT_EQ(FileUtil_GetPathAttributes(c.path, &r, &w, &d), c.rc) << c.path;
        if (c.rc == 0) {
            EXPECT_EQ(r, c.r) << c.path;
            EXPECT_EQ(w, c.w) << c.path;
            EXPECT_EQ(d, c.d) << c.path;
        }
    }
    EXPECT_EQ(FileUtil_GetPathAttributes(nullptr, nullptr, nullptr, nullptr), HX_E_INVALIDARG);
    // 3 + 254 makes 257 characters, too long for this call.
    EXPECT_EQ(FileUtil_GetPathAttributes(("C:\\" + std::string(254, 'a')).c_str(), nullptr, nullptr, nullptr),
              HX_E_FILE);
}

TEST_F(FileTest, ChecksOfFilesFoldersAndTargets)
{
    put("out/f.txt");
    // The file has to be created while its folder is still writable; afterwards 0555 blocks new
    // entries in the folder.
    put("ro/r.txt");
    chmod((drive() + "/ro/r.txt").c_str(), 0444);
    chmod((drive() + "/ro").c_str(), 0555);
    put("wo.txt");
    chmod((drive() + "/wo.txt").c_str(), 0222);
    // The checks share one signature, so a single table can hold them all. Missing, wrong kind and
    // no permission are told apart by code. For a target path the file itself need not exist, but
    // its folder must exist and be writable, and the name may not contain characters such as "|",
    // "<" or ":".
    struct Case {
        HxResult (*check)(const char*);
        const char* path;
        HxResult rc;
    } cases[] = {
        {FileUtil_CheckReadableFile, "C:\\out\\f.txt", 0},
        {FileUtil_CheckReadableFile, "C:\\out\\none", HX_E_FILE_MISSING},
        {FileUtil_CheckReadableFile, "C:\\out", HX_E_FILE},
        {FileUtil_CheckReadableFile, "C:\\wo.txt", HX_E_FILE_NOTREADABLE},
        {FileUtil_CheckWritableFile, "C:\\out\\f.txt", 0},
        {FileUtil_CheckWritableFile, "C:\\none", HX_E_FILE_MISSING},
        {FileUtil_CheckWritableFile, "C:\\out", HX_E_FILE},
        {FileUtil_CheckWritableFile, "C:\\ro\\r.txt", HX_E_FILE_NOTWRITABLE},
        {FileUtil_CheckWritableDir, "C:\\out", 0},
        {FileUtil_CheckWritableDir, "C:\\out\\f.txt", HX_E_FILE_NOTDIR},
        {FileUtil_CheckWritableDir, "C:\\none", HX_E_FILE_NOTDIR},
        {FileUtil_CheckWritableDir, "C:\\ro", HX_E_FILE_NOTWRITABLE},
        {FileUtil_CheckTargetPath, "C:\\out\\new.txt", 0},
        {FileUtil_CheckTargetPath, "C:\\new.txt", 0},
        {FileUtil_CheckTargetPath, "C:\\out\\a|b.txt", HX_E_FILE},
        {FileUtil_CheckTargetPath, "C:\\out\\a<b", HX_E_FILE},
        {FileUtil_CheckTargetPath, "C:\\out\\x:y", HX_E_FILE},
        {FileUtil_CheckTargetPath, "C:\\out\\\xb5|", 0},  // second byte of a double-byte character
        {FileUtil_CheckTargetPath, "C:\\out\\", HX_E_FILE},
        {FileUtil_CheckTargetPath, "name.txt", HX_E_FILE},
        {FileUtil_CheckTargetPath, "C:\\missing\\a.txt", HX_E_FILE_NOTDIR},
        {FileUtil_CheckTargetPath, "C:\\ro\\a.txt", HX_E_FILE_NOTWRITABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.check(c.path), c.rc) << c.path;
    chmod((drive() + "/ro").c_str(), 0755);  // so that the scratch folder can be removed
}

TEST_F(FileTest, SizesOfFilesAndStreams)
{
    // 70000 does not fit in 16 bits, so a size cut to that width would be noticed.
    put("s.bin", std::string(70000, 'z'));
    uint32_t size = 0;
    EXPECT_EQ(FileUtil_GetFileSize("C:\\s.bin", &size), 0);
    EXPECT_EQ(size, 70000u);
    EXPECT_EQ(FileUtil_GetFileSize("C:\\none", &size), HX_E_FAIL);
    FILE* f = std::fopen((drive() + "/s.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    size = 0;
    // The starting values add up to 1, so the expected sum of 2 cannot come from untouched
    // variables.
    uint32_t r = 0, w = 0, d = 1;
    EXPECT_EQ(FileUtil_GetStreamSize(f, &size), 0);
    EXPECT_EQ(size, 70000u);
    EXPECT_EQ(FileUtil_GetStreamAttributes(f, &r, &w, &d), 0);
    EXPECT_EQ(r + w + d, 2u);
    std::fclose(f);
    EXPECT_EQ(FileUtil_GetStreamSize(nullptr, &size), HX_E_FAIL);
    EXPECT_EQ(FileUtil_GetStreamAttributes(nullptr, &r, &w, &d), HX_E_INVALIDARG);
    // Zero means that the file is there, so the result must not be used as a truth value.
    EXPECT_EQ(FileUtil_Exists("C:\\s.bin"), 0);
    EXPECT_EQ(FileUtil_Exists("C:\\none"), HX_E_FILE);
}
