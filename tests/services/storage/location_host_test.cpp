/*
 * Drives the location command of the host program through a shell and checks its output, its exit
 * status and the folders it leaves. The steps build on each other: the export looks for the names
 * the rename gave. In these runs the exit status is 0 for success, 1 for a refused export and 2
 * for a malformed name pair.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "services/storage/location_tree.h"
#include "support/test_support.h"

// Standard error is merged into the returned text, so one string holds all that a check may look
// for.
static std::string host(const std::string& args, int* status)
{
    return hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " --log-level 0 location " + args + " 2>&1", status);
}

TEST(LocationHost, RenamesAndExports)
{
    hxtest::TempDir dir;
    const std::string rec = dir.path() + "/rec";
    loctest::Make(rec, {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/9-Gate/2024-01-05.db"});
    int status = -1;
    std::string out = host("rename '" + rec + "' Loc7-Lobby=Loc9 Loc9-Gate=Loc7", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("result: 0x00000000 done\n"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_directory(rec + "/2024-01-05/9-Lobby")) << out;
    EXPECT_TRUE(std::filesystem::is_directory(rec + "/2024-01-05/7-Gate")) << out;

    out = host("export '" + rec + "' 2024-01-05 2024-01-05 '" + dir.path() + "/out' Loc9", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/out/2024-01-05/9-Lobby/2024-01-05.db")) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out/2024-01-05/7-Gate")) << out;

    // The same command again: its own earlier copies now make the destination non-empty.
    out = host("export '" + rec + "' 2024-01-05 2024-01-05 '" + dir.path() + "/out' Loc9", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("message: destination path: " + dir.path() + "/out is non-empty\nresult: 0x806c0104 the destination is not an empty folder, or cannot be created\n"),
              std::string::npos)
        << out;
    host("rename '" + rec + "' Loc7-Lobby", &status);
    EXPECT_EQ(status, 2);
}
