#include <halvexa/location.h>

#include <gtest/gtest.h>

#include "services/storage/location_names.h"
#include "services/storage/location_tree.h"
#include "support/test_support.h"

using Map = std::map<std::string, std::string>;
using Lines = std::list<std::string>;
using Entries = std::vector<std::string>;

TEST(LocationNames, PartsAndDateFolders)
{
    struct {
        const char* name;
        const char* before;
        const char* after;
    } parts[] = {{"7-Lobby", "7", "Lobby"}, {"7", "7", ""}, {"7-", "7", ""}, {"-7", "", "7"},
                 {"7-Main-Gate", "7", "Main-Gate"}, {"", "", ""}};
    for (const auto& c : parts) {
        EXPECT_EQ(LocName_Before(c.name), c.before) << c.name;
        EXPECT_EQ(LocName_After(c.name), c.after) << c.name;
    }
    struct {
        const char* name;
        bool date;
    } dates[] = {{"2024-01-05", true}, {"2024-19-39", true}, {"1999-00-00", true}, {"2024-1-05", false},
                 {"2024-01-05x", false}, {"x2024-01-05", false}, {"3024-01-05", false}, {"2024-21-05", false},
                 {"2024-01-45", false}, {"2024/01/05", false}, {"", false}};
    for (const auto& c : dates)
        EXPECT_EQ(LocName_IsDateFolder(c.name), c.date) << c.name;
    EXPECT_EQ(MakeLocationKey("7"), "Loc7");
    EXPECT_EQ(JoinLocationFolderName("7", "Lobby"), "7-Lobby");
}

// Refusals: one message, the code, and nothing renamed.
TEST(LocationRename, RefusedArgumentsRenameNothing)
{
    hxtest::TempDir dir;
    const std::string t = dir.path();
    const Entries tree = {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/8-Hall/2024-01-05.db", "file.txt"};
    loctest::Make(t, tree);
    const auto before = loctest::Tree(t);
    struct Case {
        std::string target;
        Map map;
        HxResult rc;
        std::string message;
    } cases[] = {
        {t + "/file.txt", {{"Loc7-Lobby", "Loc9"}}, HX_E_LOCATION_TARGET, "invalid target path: " + t + "/file.txt"},
        {t + "/missing", {{"Loc7-Lobby", "Loc9"}}, HX_E_LOCATION_TARGET, "invalid target path: " + t + "/missing"},
        {t, {}, HX_E_LOCATION_MAP_EMPTY, "invalid target path: " + t},
        {t, {{"Loc", "Loc9"}}, HX_E_LOCATION_MAP, "invalid old location name: Loc"},
        {t, {{"7-Lobby", "Loc9"}}, HX_E_LOCATION_MAP, "invalid old location name: 7-Lobby"},
        {t, {{"Loc7-Lobby", "9"}}, HX_E_LOCATION_MAP, "invalid new location name: 9"},
        {t, {{"Loc7-Lobby", "loc9"}}, HX_E_LOCATION_MAP, "invalid new location name: loc9"},
        {t, {{"Loc7-Lobby", "Loc9"}, {"Loc8-Hall", "Loc9"}}, HX_E_LOCATION_MAP, "new location name: Loc9 is existed"},
        // A new name may not lead out of its date folder.
        {t, {{"Loc7-Lobby", "Loc9\\..\\..\\x"}}, HX_E_LOCATION_MAP, "invalid new location name: Loc9\\..\\..\\x"},
        {t, {{"Loc7-Lobby", "Loc../../x"}}, HX_E_LOCATION_MAP, "invalid new location name: Loc../../x"},
        // Checked in key order: the valid first entry is not renamed before the bad one is seen.
        {t, {{"Loc7-Lobby", "Loc9"}, {"Loc8-Hall", "Loc"}}, HX_E_LOCATION_MAP, "invalid new location name: Loc"},
    };
    for (const auto& c : cases) {
        Lines messages = {"left over"};
        EXPECT_EQ(RenameLocationFolder(c.target, c.map, messages), c.rc) << c.message;
        EXPECT_EQ(messages, Lines{c.message});
        EXPECT_EQ(loctest::Tree(t), before) << c.message;
    }
}

TEST(LocationRename, RenamesInEveryDateFolderAndSwaps)
{
    hxtest::TempDir dir;
    loctest::Make(dir.path(), {
                                  "2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/7-Lobby/a.bin",
                                  "2024-01-05/9-Gate/2024-01-05.db", "2024-01-05/9-Gate/sub/",
                                  "2024-01-05/5-Yard/2024-01-05.db",  // not in the map
                                  "2024-19-39/7-Lobby/2024-19-39.db", // date shape only
                                  "2024-1-05/7-Lobby/2024-1-05.db",   // not a date folder
                                  "2024-01-05x/7-Lobby/2024-01-05x.db",
                                  "2024-01-06/7-Lobby/2024-01-05.db", // another date's database file
                                  "2024-01-07/9-Gate/2024-01-07.db",
                                  "2024-01-08",  // a file named like a date folder
                              });
    Lines messages;
    EXPECT_EQ(RenameLocationFolder(dir.path(), {{"Loc7-Lobby", "Loc9"}, {"Loc9-Gate", "Loc7"}}, messages), HX_OK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(loctest::Tree(dir.path()), (Entries{
                                             "2024-01-05/",
                                             "2024-01-05/5-Yard/",
                                             "2024-01-05/5-Yard/2024-01-05.db = 2024-01-05/5-Yard/2024-01-05.db",
                                             "2024-01-05/7-Gate/",
                                             "2024-01-05/7-Gate/2024-01-05.db = 2024-01-05/9-Gate/2024-01-05.db",
                                             "2024-01-05/7-Gate/sub/",
                                             "2024-01-05/9-Lobby/",
                                             "2024-01-05/9-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db",
                                             "2024-01-05/9-Lobby/a.bin = 2024-01-05/7-Lobby/a.bin",
                                             "2024-01-05x/",
                                             "2024-01-05x/7-Lobby/",
                                             "2024-01-05x/7-Lobby/2024-01-05x.db = 2024-01-05x/7-Lobby/2024-01-05x.db",
                                             "2024-01-06/",
                                             "2024-01-06/7-Lobby/",
                                             "2024-01-06/7-Lobby/2024-01-05.db = 2024-01-06/7-Lobby/2024-01-05.db",
                                             "2024-01-07/",
                                             "2024-01-07/7-Gate/",
                                             "2024-01-07/7-Gate/2024-01-07.db = 2024-01-07/9-Gate/2024-01-07.db",
                                             "2024-01-08 = 2024-01-08",
                                             "2024-1-05/",
                                             "2024-1-05/7-Lobby/",
                                             "2024-1-05/7-Lobby/2024-1-05.db = 2024-1-05/7-Lobby/2024-1-05.db",
                                             "2024-19-39/",
                                             "2024-19-39/9-Lobby/",
                                             "2024-19-39/9-Lobby/2024-19-39.db = 2024-19-39/7-Lobby/2024-19-39.db",
                                         }));
}

TEST(LocationRename, PathsInTheSystemsFormMapThroughTheDriveFolder)
{
    hxtest::EtcDir etc;
    hxtest::TempDir dir;
    etc.write("drives.conf", "R: = " + dir.path() + "\n");
    loctest::Make(dir.path(), {"Rec/2024-01-05/7-Lobby/2024-01-05.db", "Rec/2024-01-05/9-Lobby/x"});
    Lines messages;
    EXPECT_EQ(RenameLocationFolder("R:\\Rec", {{"Loc7-Lobby", "Loc9"}}, messages), HX_E_LOCATION_RENAME);
    // The folder waits under its temporary name; the one in the way is not replaced.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().rfind("path: R:\\Rec\\2024-01-05\\Loc9-Lobby rename to path: R:\\Rec\\2024-01-05\\9-Lobby "
                                     "failed: ",
                                     0),
              0u)
        << messages.front();
    EXPECT_EQ(loctest::Tree(dir.path() + "/Rec/2024-01-05"),
              (Entries{"9-Lobby/", "9-Lobby/x = Rec/2024-01-05/9-Lobby/x", "Loc9-Lobby/",
                       "Loc9-Lobby/2024-01-05.db = Rec/2024-01-05/7-Lobby/2024-01-05.db"}));
}

// A rename that fails half-way loses no folder and does not stop the others.
TEST(LocationRename, FailedRenameKeepsEveryFolder)
{
    hxtest::TempDir dir;
    loctest::Make(dir.path(), {
                                  "2024-01-05/7-Lobby/2024-01-05.db",
                                  "2024-01-05/8-Hall/2024-01-05.db",
                                  "2024-01-05/Loc9-Lobby/old.txt",  // in the way of the temporary name
                                  "2024-01-06/7-Lobby/2024-01-06.db",
                                  "2024-01-06/9-Lobby/",  // empty, in the way of the final name
                              });
    Lines messages;
    EXPECT_EQ(RenameLocationFolder(dir.path(), {{"Loc7-Lobby", "Loc9"}, {"Loc8-Hall", "Loc6"}}, messages),
              HX_E_LOCATION_RENAME);
    const std::string d5 = dir.path() + "\\2024-01-05\\", d6 = dir.path() + "\\2024-01-06\\";
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.front().rfind("path: " + d5 + "7-Lobby rename to path: " + d5 + "Loc9-Lobby failed: ", 0), 0u)
        << messages.front();
    EXPECT_EQ(messages.back().rfind("path: " + d6 + "Loc9-Lobby rename to path: " + d6 + "9-Lobby failed: ", 0), 0u)
        << messages.back();
    EXPECT_EQ(loctest::Tree(dir.path()), (Entries{
                                             "2024-01-05/",
                                             "2024-01-05/6-Hall/",
                                             "2024-01-05/6-Hall/2024-01-05.db = 2024-01-05/8-Hall/2024-01-05.db",
                                             "2024-01-05/7-Lobby/",
                                             "2024-01-05/7-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db",
                                             "2024-01-05/Loc9-Lobby/",
                                             "2024-01-05/Loc9-Lobby/old.txt = 2024-01-05/Loc9-Lobby/old.txt",
                                             "2024-01-06/",
                                             "2024-01-06/9-Lobby/",
                                             "2024-01-06/Loc9-Lobby/",
                                             "2024-01-06/Loc9-Lobby/2024-01-06.db = 2024-01-06/7-Lobby/2024-01-06.db",
                                         }));
}

// A file-system error while walking ends the pass with a line of debugger text, not a message.
TEST(LocationRename, WalkErrorEndsThePassAndFails)
{
    hxtest::TempDir dir;
    loctest::Make(dir.path(), {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-06 -> 2024-01-06",
                               "2024-01-07/7-Lobby/2024-01-07.db"});
    Lines messages;
    testing::internal::CaptureStderr();
    HxResult rc = RenameLocationFolder(dir.path(), {{"Loc7-Lobby", "Loc9"}}, messages);
    std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, HX_E_LOCATION_RENAME);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(debug.rfind("RenameLocationFolder failed, ", 0), 0u) << debug;
    EXPECT_EQ(std::count(debug.begin(), debug.end(), '\n'), 2) << debug;  // one line per pass
    // Folders before the broken entry went through both passes; those after it kept their names.
    auto tree = loctest::Tree(dir.path());
    EXPECT_NE(std::find(tree.begin(), tree.end(), "2024-01-05/9-Lobby/"), tree.end());
    EXPECT_NE(std::find(tree.begin(), tree.end(), "2024-01-07/7-Lobby/"), tree.end());
}
