/*
 * Tests how location folders get new numbers, and how folder names are split and recognised. A
 * rename map leads from an old key such as Loc7-Lobby to a new number such as Loc9. The expected
 * trees reflect two passes over the date folders: the first moves 7-Lobby to the temporary name
 * Loc9-Lobby, the second takes the prefix off and gives 9-Lobby. A file's content records the path
 * it was made under, so the right side of a = in a listing shows which folder the file came from.
 */
#include <halvexa/location.h>

#include <gtest/gtest.h>

#include "services/storage/location_names.h"
#include "services/storage/location_tree.h"
#include "support/test_support.h"

using Map = std::map<std::string, std::string>;
using Lines = std::list<std::string>;
using Entries = std::vector<std::string>;

// A folder name is split at its first dash: 7-Main-Gate gives 7 and Main-Gate. Without a dash the
// whole name is the number and the rest is empty; a leading dash gives an empty number.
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
    // Date folders are known by their shape, not by the calendar: the year starts with 1 or 2, the
    // month with 0 or 1 and the day with 0 to 3. So 2024-19-39 passes, while 3024-01-05,
    // 2024-21-05 and 2024-01-45 fail. One extra character at either end is enough to fail too.
    struct {
        const char* name;
        bool date;
    } dates[] = {{"2024-01-05", true}, {"2024-19-39", true}, {"1999-00-00", true}, {"2024-1-05", false},
                 {"2024-01-05x", false}, {"x2024-01-05", false}, {"3024-01-05", false}, {"2024-21-05", false},
                 {"2024-01-45", false}, {"2024/01/05", false}, {"", false}};
    for (const auto& c : dates)
        EXPECT_EQ(LocName_IsDateFolder(c.name), c.date) << c.name;
    // The two forms of a name: keys in maps and lists carry the prefix, folder names on disk do
    // not.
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
    // The empty map shares its message text with a bad target, so the return code is what tells
    // the two apart. The prefix is case-sensitive, which is why loc9 is refused, and something has
    // to follow it. Two entries may not share a new name, since both folders would then end up
    // under one number.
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
        // A line from before the call must not survive it.
        Lines messages = {"left over"};
        EXPECT_EQ(RenameLocationFolder(c.target, c.map, messages), c.rc) << c.message;
        EXPECT_EQ(messages, Lines{c.message});
        // The rows share one tree, so it is compared after each of them; a wrong rename is then
        // reported with the row that caused it.
        EXPECT_EQ(loctest::Tree(t), before) << c.message;
    }
}

// The two entries swap 7 and 9. In the first pass 7-Lobby becomes Loc9-Lobby and 9-Gate becomes
// Loc7-Gate, and the final numbers are given after that, so two folders never carry the number 9
// at the same time. The part after the dash stays with its folder: the outcome is 9-Lobby and
// 7-Gate, not an exchange of whole names.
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
    // The 7-Lobby of 2024-01-06 stays because the database file must carry the date of the folder
    // above it. 2024-01-07 has a folder for one of the two entries; the other entry finds nothing
    // there and adds no message.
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

// Which folder each map entry moves: the first entry of its number that the date folder lists
// at that moment, so that the names the earlier entries gave count, in the same pass and in the
// second one.
TEST(LocationRename, EachEntryTakesTheFirstFolderListedThen)
{
    // Entries run in key order and match by number alone. In the first row Loc7-Zulu moves
    // 7-Alpha, because that is listed before 7-Zulu. In the second, Loc7-Alpha has already turned
    // 7-Alpha into Loc5-Alpha, so 7-Zulu is the first 7 left for the next entry. In the third,
    // 7-A.txt has the number 7 as well and comes first, so the entry ends there without a message
    // and 7-Lobby stays.
    struct Case {
        const char* what;
        Entries tree;
        Map map;
        Entries after;  // every entry of 2024-01-05
    } cases[] = {
        {"the first of the number, whatever its camera part",
         {"7-Alpha/2024-01-05.db", "7-Zulu/2024-01-05.db"},
         {{"Loc7-Zulu", "Loc5"}},
         {"5-Alpha/", "5-Alpha/2024-01-05.db", "7-Zulu/", "7-Zulu/2024-01-05.db"}},
        {"a second entry of the number takes the next folder",
         {"7-Alpha/2024-01-05.db", "7-Zulu/2024-01-05.db"},
         {{"Loc7-Alpha", "Loc5"}, {"Loc7-Zulu", "Loc6"}},
         {"5-Alpha/", "5-Alpha/2024-01-05.db", "6-Zulu/", "6-Zulu/2024-01-05.db"}},
        {"a file listed first stops the entry",
         {"7-A.txt", "7-Lobby/2024-01-05.db"},
         {{"Loc7-Lobby", "Loc9"}},
         {"7-A.txt", "7-Lobby/", "7-Lobby/2024-01-05.db"}},
        {"a temporary name is taken by a later entry of the first pass",
         {"7-Lobby/2024-01-05.db"},
         {{"Loc7-Lobby", "Loc9"}, {"LocLoc9-Gate", "Loc6"}},
         {"6-Lobby/", "6-Lobby/2024-01-05.db"}},
        {"three locations turn round",
         {"1-A/2024-01-05.db", "2-B/2024-01-05.db", "3-C/2024-01-05.db"},
         {{"Loc1-A", "Loc2"}, {"Loc2-B", "Loc3"}, {"Loc3-C", "Loc1"}},
         {"1-C/", "1-C/2024-01-05.db", "2-A/", "2-A/2024-01-05.db", "3-B/", "3-B/2024-01-05.db"}},
    };
    // The fourth row, traced: 7-Lobby becomes Loc9-Lobby; the next key, LocLoc9-Gate without its
    // prefix, asks for the number Loc9, finds that folder and makes it Loc6-Lobby; the second pass
    // gives 6-Lobby and has nothing left for Loc9. In the last row 1-A, 2-B and 3-C become Loc2-A,
    // Loc3-B and Loc1-C and then lose the prefix, so a ring of three needs no spare number.
    for (const auto& c : cases) {
        hxtest::TempDir dir;
        Entries tree;
        for (const auto& e : c.tree)
            tree.push_back("2024-01-05/" + e);
        loctest::Make(dir.path(), tree);
        Lines messages;
        EXPECT_EQ(RenameLocationFolder(dir.path(), c.map, messages), HX_OK) << c.what;
        EXPECT_TRUE(messages.empty()) << c.what;
        Entries after;
        // Cuts the content off file lines. For a folder line find gives npos, and substr then
        // keeps the whole text.
        for (const auto& e : loctest::Tree(dir.path() + "/2024-01-05"))
            after.push_back(e.substr(0, e.find(" = ")));
        EXPECT_EQ(after, c.after) << c.what;
    }
}

// A date folder or location folder that is a link is passed over with a message: what it leads
// to, outside the recording folder, is not touched, and the real folder of the number is moved.
TEST(LocationRename, LinkedFoldersAreNotFollowed)
{
    hxtest::TempDir dir;
    const std::string rec = dir.path() + "/rec", outside = dir.path() + "/outside";
    loctest::Make(outside, {"2024-01-06/7-Lobby/2024-01-06.db", "7-Away/2024-01-05.db", "7-Away/a.bin"});
    // 7-Away has the number 7, sorts before 7-Lobby and has a matching database file behind the
    // link. Passing over it lets the search go on to 7-Lobby, unlike a plain file listed first,
    // which ends the entry.
    loctest::Make(rec, {"2024-01-05/7-Away -> ../../outside/7-Away", "2024-01-05/7-Lobby/2024-01-05.db",
                        "2024-01-06 -> ../outside/2024-01-06", "2024-01-07 -> 2024-01-07"});
    const auto sentinel = loctest::Tree(outside);
    Lines messages;
    EXPECT_EQ(RenameLocationFolder(rec, {{"Loc7-Lobby", "Loc9"}}, messages), HX_OK);
    // Both passes walk the date folders, yet each link is reported once.
    EXPECT_EQ(messages, (Lines{"path: " + rec + "\\2024-01-05\\7-Away is a symbolic link, not followed",
                               "path: " + rec + "\\2024-01-06 is a symbolic link, not followed",
                               "path: " + rec + "\\2024-01-07 is a symbolic link, not followed"}));
    EXPECT_EQ(loctest::Tree(outside), sentinel);
    EXPECT_EQ(loctest::Tree(rec), (Entries{"2024-01-05/", "2024-01-05/7-Away -> ../../outside/7-Away",
                                           "2024-01-05/9-Lobby/",
                                           "2024-01-05/9-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db",
                                           "2024-01-06 -> ../outside/2024-01-06", "2024-01-07 -> 2024-01-07"}));
}

TEST(LocationRename, PathsInTheSystemsFormMapThroughTheDriveFolder)
{
    hxtest::EtcDir etc;
    hxtest::TempDir dir;
    // Maps R: to the temporary folder. This has to be in place before the rename resolves R:\Rec.
    etc.write("drives.conf", "R: = " + dir.path() + "\n");
    // 9-Lobby holds a file, so it blocks the final name in the second pass, after 7-Lobby has
    // already moved to Loc9-Lobby.
    loctest::Make(dir.path(), {"Rec/2024-01-05/7-Lobby/2024-01-05.db", "Rec/2024-01-05/9-Lobby/x"});
    Lines messages;
    EXPECT_EQ(RenameLocationFolder("R:\\Rec", {{"Loc7-Lobby", "Loc9"}}, messages), HX_E_LOCATION_RENAME);
    // The folder waits under its temporary name; the one in the way is not replaced.
    ASSERT_EQ(messages.size(), 1u);
    // The message keeps the drive form that the caller passed, not the host folder behind it.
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
    // The two days fail in different passes. On 2024-01-05 the temporary name is taken, so 7-Lobby
    // does not move at all. On 2024-01-06 the first pass succeeds and the second meets 9-Lobby, so
    // the folder is left as Loc9-Lobby. 8-Hall finds both of its names free and ends as 6-Hall.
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
    // The messages follow the passes: the first-pass failure of 2024-01-05 comes before the
    // second-pass failure of 2024-01-06.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.front().rfind("path: " + d5 + "7-Lobby rename to path: " + d5 + "Loc9-Lobby failed: ", 0), 0u)
        << messages.front();
    EXPECT_EQ(messages.back().rfind("path: " + d6 + "Loc9-Lobby rename to path: " + d6 + "9-Lobby failed: ", 0), 0u)
        << messages.back();
    // The empty 9-Lobby is the case to watch: POSIX rename() replaces an empty directory without
    // an error, so a plain call would not report the clash. The Loc9-Lobby of 2024-01-05 looks
    // like a temporary name but keeps it through the second pass too; it holds no database file of
    // its day.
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

// A folder that cannot be read ends the pass with a line of debugger text, not a message, and
// fails the rename: what it holds may have kept its old name. Folders before it went through the
// pass; those after it kept their names.
TEST(LocationRename, UnreadableFolderEndsThePassAndFails)
{
    // A pass that is cut short writes one line, and passesEnded counts those lines. The second
    // pass runs even after the first was cut short: with 2024-01-06 locked, the first turns the
    // folder of 2024-01-05 into Loc9-Lobby, and the second still has to make it 9-Lobby. With the
    // location folder alone locked, the first pass stops at the database check, while the second
    // sees no Loc9 folder there and runs to its end, which leaves one line.
    struct Case {
        std::string locked;  // under the target
        mode_t mode;
        int passesEnded;
        Entries folders;  // location folders afterwards
    } cases[] = {
        {"", 0, 2, {"2024-01-05/7-Lobby/", "2024-01-06/7-Lobby/", "2024-01-07/7-Lobby/"}},
        {"", 0444, 2, {"2024-01-05/7-Lobby/", "2024-01-06/7-Lobby/", "2024-01-07/7-Lobby/"}},  // not searchable
        {"2024-01-06", 0, 2, {"2024-01-05/9-Lobby/", "2024-01-06/7-Lobby/", "2024-01-07/7-Lobby/"}},
        {"2024-01-06", 0300, 2, {"2024-01-05/9-Lobby/", "2024-01-06/7-Lobby/", "2024-01-07/7-Lobby/"}},
        // Its database file cannot be looked for; the second pass has nothing to move there.
        {"2024-01-06/7-Lobby", 0, 1, {"2024-01-05/9-Lobby/", "2024-01-06/7-Lobby/", "2024-01-07/7-Lobby/"}},
    };
    for (const auto& c : cases) {
        hxtest::TempDir dir;
        const std::string t = dir.path() + "/rec";
        loctest::Make(t, {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-06/7-Lobby/2024-01-06.db",
                          "2024-01-07/7-Lobby/2024-01-07.db"});
        // With an empty locked the path is t/, so the target folder itself changes its mode.
        ASSERT_EQ(chmod((t + "/" + c.locked).c_str(), c.mode), 0);
        Lines messages;
        HxResult rc = HX_OK;
        std::string debug;
        if (!loctest::RunLocked(dir.path(), t, debug, [&] { rc = RenameLocationFolder(t, {{"Loc7-Lobby", "Loc9"}}, messages); }))
            GTEST_SKIP() << "a folder of mode 0 can still be read here";
        EXPECT_EQ(rc, HX_E_LOCATION_RENAME) << c.locked;
        EXPECT_TRUE(messages.empty()) << c.locked;
        EXPECT_EQ(debug.rfind("RenameLocationFolder failed, ", 0), 0u) << c.locked << debug;
        // One line for each pass that ended early; a missing second line would mean that the
        // second pass did not run into the locked folder.
        EXPECT_EQ(std::count(debug.begin(), debug.end(), '\n'), c.passesEnded) << c.locked << debug;
        Entries folders;
        // Keeps the date/location/ lines, those with two slashes and one of them at the end. The
        // listing reaches into the folder that was locked, so it relies on that folder being
        // readable again once RunLocked has returned.
        for (const auto& e : loctest::Tree(t))
            if (std::count(e.begin(), e.end(), '/') == 2 && e.back() == '/')
                folders.push_back(e);
        EXPECT_EQ(folders, c.folders) << c.locked;
    }
}
