/*
 * Runs ExportFiles on recording trees built in a temporary folder and compares the return code,
 * the messages, the copied tree and what became of the destination. The trees are laid out as
 * date/location/files. A location folder counts when the number before its first dash is listed
 * and it holds the database file named after its date. loctest::Make builds a tree from short text
 * entries, and loctest::Tree lists one back, a file as path = content, where the content is the
 * path it was made under. Whole trees can therefore be compared as lists of strings.
 */
#include <halvexa/location.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "services/storage/location_tree.h"
#include "support/test_support.h"

using Lines = std::list<std::string>;
using Entries = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// A recording folder with three dates around 2024-01-05 and location folders of every kind.
const Entries kSource = {
    "2024-01-04/7-Lobby/2024-01-04.db",
    "2024-01-05/7-Lobby/2024-01-05.db",
    "2024-01-05/7-Lobby/a.bin",
    "2024-01-05/7-Lobby/sub/inner.bin",
    "2024-01-05/7-Lobby/link -> a.bin",
    "2024-01-05/7-Lobby/odd\\name",  // no path text can name it: left out
    "2024-01-05/7-Gate/a.bin",  // no database file
    "2024-01-05/7-Yard/2024-01-05.db",
    "2024-01-05/7/2024-01-05.db",
    "2024-01-05/-7/2024-01-05.db",
    "2024-01-05/07-Hall/2024-01-05.db",
    "2024-01-05/9-Hall/2024-01-05.db",
    "2024-01-06/7-Lobby/2024-01-06.db",
    "2024-02-30/7-Lobby/2024-02-30.db",
    "notes.txt",
};

}  // namespace

// The first row breaks the list, the date, the source and the destination at once, to show that
// the empty list is reported first; the other rows break one argument each. What is left on disk
// shows the order of the later checks: out is not created when the date or the source is refused,
// while made1 to made3 exist because the destination is made before the list entries are judged.
TEST(LocationExport, ArgumentChecks)
{
    hxtest::TempDir dir;
    const std::string d = dir.path();
    // A trailing slash makes an empty folder, a plain name makes a file, and parent folders come
    // with the path.
    loctest::Make(d, {"src/2024-01-05/7-Lobby/2024-01-05.db", "empty/", "file", "full/x"});
    const std::string src = d + "/src";
    struct Case {
        Lines locations;
        std::string from, source, destination;
        HxResult rc;
        std::string message;
    } cases[] = {
        {{}, "bad", d + "/none", d + "/file", HX_E_LOCATION_LIST_EMPTY, "location list is empty"},
        {{"Loc7"}, "2024-1-05", src, d + "/out", HX_E_LOCATION_DATE,
         "date format must be [1-2][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]"},
        {{"Loc7"}, "2024-01-05", d + "/empty", d + "/out", HX_E_LOCATION_SOURCE,
         "source path: " + d + "/empty is invalid directory"},
        {{"Loc7"}, "2024-01-05", d + "/file", d + "/out", HX_E_LOCATION_SOURCE,
         "source path: " + d + "/file is invalid directory"},
        {{"Loc7"}, "2024-01-05", d + "/none", d + "/out", HX_E_LOCATION_SOURCE,
         "source path: " + d + "/none is invalid directory"},
        {{"Loc7"}, "2024-01-05", src, d + "/file", HX_E_LOCATION_DESTINATION,
         "destination path: " + d + "/file is non-empty"},
        {{"Loc7"}, "2024-01-05", src, d + "/full", HX_E_LOCATION_DESTINATION,
         "destination path: " + d + "/full is non-empty"},
        {{"Loc7", "Loc7"}, "2024-01-05", src, d + "/made1", HX_E_LOCATION_LIST, "locName: 7 is existed"},
        {{"Loc7", "7"}, "2024-01-05", src, d + "/made2", HX_E_LOCATION_LIST, "locName: 7 is invalid"},
        {{"Loc"}, "2024-01-05", src, d + "/made3", HX_E_LOCATION_LIST, "locName: Loc is invalid"},
    };
    for (const auto& c : cases) {
        // The stale line must be gone afterwards, so ExportFiles has to empty the list before it
        // adds its own message.
        Lines messages = {"left over"};
        EXPECT_EQ(ExportFiles(c.source, c.locations, c.from, "2024-01-05", c.destination, messages), c.rc)
            << c.message;
        EXPECT_EQ(messages, Lines{c.message});
    }
    // The check made the destinations of the bad location lists; they stay, empty.
    for (const char* made : {"made1", "made2", "made3"})
        EXPECT_TRUE(IsEmptyDirectory(d + "/" + made)) << made;
    EXPECT_FALSE(fs::exists(d + "/out"));

    Lines messages;
    // The parent of sub is a file, so the folder cannot be created.
    EXPECT_EQ(ExportFiles(src, {"Loc7"}, "2024-01-05", "2024-01-05", d + "/file/sub", messages),
              HX_E_LOCATION_DESTINATION);
    ASSERT_EQ(messages.size(), 1u);
    // The message ends with the system's reason, so just its start is compared: rfind with
    // position 0 is a starts-with test.
    EXPECT_EQ(messages.front().rfind("create destination path: " + d + "/file/sub failed: ", 0), 0u)
        << messages.front();
}

// For Loc7 and this single day three folders qualify: 7-Lobby, 7-Yard and plain 7. 7-Gate lacks
// its database file, the number of -7 is empty, 07 differs from 7 as text, and 9-Hall has another
// number.
TEST(LocationExport, CopiesTheChosenLocationFoldersOfTheRange)
{
    hxtest::TempDir dir;
    loctest::Make(dir.path() + "/src", kSource);
    const auto before = loctest::Tree(dir.path() + "/src");
    const std::string out = dir.path() + "/out/deep";  // made with its parents
    Lines messages;
    EXPECT_EQ(ExportFiles(dir.path() + "/src", {"Loc7"}, "2024-01-05", "2024-01-05", out, messages), HX_OK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(loctest::Tree(out), (Entries{
                                      "2024-01-05/",
                                      "2024-01-05/7-Lobby/",
                                      "2024-01-05/7-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db",
                                      "2024-01-05/7-Lobby/a.bin = 2024-01-05/7-Lobby/a.bin",
                                      "2024-01-05/7-Lobby/link -> a.bin",
                                      "2024-01-05/7-Lobby/sub/",  // one level: content not copied
                                      "2024-01-05/7-Yard/",
                                      "2024-01-05/7-Yard/2024-01-05.db = 2024-01-05/7-Yard/2024-01-05.db",
                                      "2024-01-05/7/",
                                      "2024-01-05/7/2024-01-05.db = 2024-01-05/7/2024-01-05.db",
                                  }));
    EXPECT_EQ(loctest::Tree(dir.path() + "/src"), before);
}

// Which location folders an export picks, by location list and range.
TEST(LocationExport, MatchingByNumberAndRangeAsText)
{
    // Numbers and dates are compared as text. Loc07 picks 07-Hall and none of the 7 folders. The
    // range 2024-01-06 to 2024-02-31 takes in 2024-02-30, which is no calendar date but sorts
    // between the two. A range whose start sorts after its end matches nothing and is not an
    // error. Both ends are inclusive, as the single-day row shows.
    struct Case {
        Lines locations;
        std::string from, to;
        HxResult rc;
        Entries folders;
    } cases[] = {
        {{"Loc07"}, "2024-01-05", "2024-01-05", HX_OK, {"2024-01-05/07-Hall/"}},
        {{"Loc9", "Loc07"}, "2024-01-01", "2024-01-31", HX_OK, {"2024-01-05/07-Hall/", "2024-01-05/9-Hall/"}},
        {{"Loc7"}, "2024-01-06", "2024-02-31", HX_OK, {"2024-01-06/7-Lobby/", "2024-02-30/7-Lobby/"}},
        {{"Loc7"}, "2024-19-39", "2024-19-39", HX_S_LOCATION_NOTHING_EXPORTED, {}},
        {{"Loc7"}, "2024-01-06", "2024-01-04", HX_S_LOCATION_NOTHING_EXPORTED, {}},
        {{"Loc8"}, "2024-01-01", "2024-12-31", HX_S_LOCATION_NOTHING_EXPORTED, {}},
    };
    hxtest::TempDir dir;
    loctest::Make(dir.path() + "/src", kSource);
    int n = 0;
    for (const auto& c : cases) {
        const std::string out = dir.path() + "/out" + std::to_string(n++);
        fs::create_directory(out);  // an empty destination is used, and removed when nothing matched
        Lines messages;
        EXPECT_EQ(ExportFiles(dir.path() + "/src", c.locations, c.from, c.to, out, messages), c.rc) << out;
        EXPECT_TRUE(messages.empty()) << out;
        Entries folders;
        // A location folder is listed as date/location/, so it has exactly two slashes and ends in
        // one. 2024-01-05/ has one slash, 2024-01-05/7-Lobby/sub/ has three, and a file line does
        // not end in a slash.
        for (const auto& e : loctest::Tree(out))
            if (std::count(e.begin(), e.end(), '/') == 2 && e.back() == '/')
                folders.push_back(e);
        EXPECT_EQ(folders, c.folders) << out;
        EXPECT_EQ(fs::exists(out), c.rc == HX_OK) << out;
    }
}

// The entry written with | cannot be copied. It gives one message and the error code, yet the
// files beside it arrive. The message names the location folder and not the file, and the parts
// added to the caller's paths are joined with backslashes although the caller used slashes.
TEST(LocationExport, FailedCopyIsReportedAndTheRestCopied)
{
    hxtest::TempDir dir;
    loctest::Make(dir.path() + "/src", {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/7-Lobby/pipe |",
                                        "2024-01-05/7-Lobby/z.bin"});
    Lines messages;
    const std::string src = dir.path() + "/src", out = dir.path() + "/out";
    EXPECT_EQ(ExportFiles(src, {"Loc7"}, "2024-01-05", "2024-01-05", out, messages), HX_E_LOCATION_COPY);
    EXPECT_EQ(messages, Lines{"copy file path: " + src + "\\2024-01-05\\7-Lobby to path: " + out +
                              "\\2024-01-05\\7-Lobby failed: The request is not supported."});
    EXPECT_EQ(loctest::Tree(out), (Entries{"2024-01-05/", "2024-01-05/7-Lobby/",
                                           "2024-01-05/7-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db",
                                           "2024-01-05/7-Lobby/z.bin = 2024-01-05/7-Lobby/z.bin"}));
}

// A folder that cannot be read ends the export with a line of debugger text and 0x806C0107, not
// with "nothing matched": the copies made before it stay, and the destination is kept.
TEST(LocationExport, UnreadableFolderEndsTheExport)
{
    const Entries first = {"2024-01-05/", "2024-01-05/7-Lobby/",
                           "2024-01-05/7-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db"};
    Entries second = first;  // and the folder of the second day, made before it could be listed
    second.insert(second.end(), {"2024-01-06/", "2024-01-06/7-Lobby/"});
    // The mode decides how far the second day gets. With mode 0 on 2024-01-06/7-Lobby its database
    // file cannot be looked up, so no folder is made for it. With 0300 the file is found by name
    // and the destination folder is made, but listing the source folder then fails, which leaves
    // the empty 2024-01-06/7-Lobby/ of second. The third day is in none of the expected trees,
    // because the walk does not go on past the locked folder.
    struct Case {
        std::string locked;  // under the source
        mode_t mode;
        Entries copied;
    } cases[] = {
        {"", 0, {}},
        {"", 0444, {}},  // listed, but not searchable
        {"2024-01-06", 0, first},
        {"2024-01-06", 0300, first},  // searchable, but not listed
        {"2024-01-06/7-Lobby", 0, first},
        {"2024-01-06/7-Lobby", 0300, second},
    };
    for (const auto& c : cases) {
        hxtest::TempDir dir;
        const std::string src = dir.path() + "/src", out = dir.path() + "/out";
        loctest::Make(src, {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-06/7-Lobby/2024-01-06.db",
                            "2024-01-07/7-Lobby/2024-01-07.db"});
        // An empty locked gives the path src/, so the mode of the source folder itself is changed.
        ASSERT_EQ(chmod((src + "/" + c.locked).c_str(), c.mode), 0);
        Lines messages;
        HxResult rc = HX_OK;
        std::string debug;
        // False here means that the lock had no effect, as for a process that permission bits do
        // not bind. The row would prove nothing then, so the test is skipped.
        if (!loctest::RunLocked(dir.path(), src, debug, [&] { rc = ExportFiles(src, {"Loc7"}, "2024-01-01", "2024-01-31", out, messages); }))
            GTEST_SKIP() << "a folder of mode 0 can still be read here";
        EXPECT_EQ(rc, HX_E_LOCATION_WALK) << c.locked << " " << c.mode;
        EXPECT_TRUE(messages.empty()) << c.locked << " " << c.mode;
        EXPECT_EQ(debug.rfind("ExportFiles failed, ", 0), 0u) << debug;
        EXPECT_TRUE(fs::is_directory(out)) << c.locked << " " << c.mode;
        EXPECT_EQ(loctest::Tree(out), c.copied) << c.locked << " " << c.mode;
    }
}

// A date folder or location folder that is a link is passed over with a message: nothing of what
// it leads to, outside the recording folder, is copied, and nothing there changes.
TEST(LocationExport, LinkedFoldersAreNotFollowed)
{
    hxtest::TempDir dir;
    const std::string src = dir.path() + "/src", outside = dir.path() + "/outside", out = dir.path() + "/out";
    // Both outside folders would qualify if the links were followed: 7-Away holds 2024-01-05.db,
    // and the linked date folder holds a 7-Lobby with its own database file. A walk that followed
    // them would therefore show up as extra entries in out.
    loctest::Make(outside, {"2024-01-06/7-Lobby/2024-01-06.db", "2024-01-06/7-Lobby/secret.bin",
                            "7-Away/2024-01-05.db", "7-Away/secret.bin"});
    // Link targets are relative to the folder that holds the link, so the one inside 2024-01-05
    // climbs two levels. 2024-01-07 points to itself and cannot be resolved; reporting it as a
    // link takes a check that does not follow it.
    loctest::Make(src, {"2024-01-05/7-Away -> ../../outside/7-Away", "2024-01-05/7-Lobby/2024-01-05.db",
                        "2024-01-06 -> ../outside/2024-01-06", "2024-01-07 -> 2024-01-07"});
    const auto sentinel = loctest::Tree(outside);
    const auto source = loctest::Tree(src);
    Lines messages;
    EXPECT_EQ(ExportFiles(src, {"Loc7"}, "2024-01-05", "2024-01-07", out, messages), HX_OK);
    // Passing over a link does not change the result: the code is still HX_OK, with one line for
    // each link.
    EXPECT_EQ(messages, (Lines{"path: " + src + "\\2024-01-05\\7-Away is a symbolic link, not followed",
                               "path: " + src + "\\2024-01-06 is a symbolic link, not followed",
                               "path: " + src + "\\2024-01-07 is a symbolic link, not followed"}));
    EXPECT_EQ(loctest::Tree(out), (Entries{"2024-01-05/", "2024-01-05/7-Lobby/",
                                           "2024-01-05/7-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db"}));
    EXPECT_EQ(loctest::Tree(outside), sentinel);
    EXPECT_EQ(loctest::Tree(src), source);

    // Links alone: nothing matched, and the destination goes.
    messages.clear();
    EXPECT_EQ(ExportFiles(src, {"Loc7"}, "2024-01-06", "2024-01-07", dir.path() + "/none", messages),
              HX_S_LOCATION_NOTHING_EXPORTED);
    // The range starts after 2024-01-05, so the 7-Away link is not visited and the two date links
    // remain.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(fs::exists(dir.path() + "/none"));
    EXPECT_EQ(loctest::Tree(outside), sentinel);
}

// A link to an empty folder counts as empty, so links are followed here, unlike in the export
// walk. A file, a missing name and a link to itself give false. Names are joined with a backslash,
// so the function has to accept both separators in one path.
TEST(LocationExport, IsEmptyDirectory)
{
    hxtest::TempDir dir;
    loctest::Make(dir.path(), {"empty/", "full/x", "file", "toEmpty -> empty", "loop -> loop"});
    struct {
        const char* name;
        bool empty;
    } cases[] = {{"empty", true}, {"toEmpty", true}, {"full", false}, {"file", false}, {"missing", false},
                 {"loop", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsEmptyDirectory(dir.path() + "\\" + c.name), c.empty) << c.name;
}

// A destination folder that cannot be made is reported (its path quoted) and the copies into it
// are still tried, each failure with its own message.
TEST(LocationExport, FailedFolderCreationIsReportedAndTheCopiesTried)
{
    hxtest::TempDir dir;
    const std::string name = "7-" + std::string(200, 'x');
    loctest::Make(dir.path() + "/src", {"2024-01-05/" + name + "/2024-01-05.db"});
    // Deep enough that the location folder's path is too long for the host (PATH_MAX 4096) while the
    // destination itself still fits, whatever the length of the temporary folder.
    std::string out = dir.path() + "/q\"u&o";
    // Each step adds 101 characters, so out ends up 3900 to 4000 long. The location folder adds
    // 214 more, 11 for the date and 203 for the name with their slashes, which makes at least 4114
    // and passes the limit, while out itself stays below it.
    while (out.size() < 3900)
        out += "/" + std::string(100, 'd');
    fs::create_directories(out);
    Lines messages;
    const std::string src = dir.path() + "/src";
    EXPECT_EQ(ExportFiles(src, {"Loc7"}, "2024-01-05", "2024-01-05", out, messages), HX_E_LOCATION_COPY);
    std::string quoted = out;
    // Builds the quoted form used in the message: an & goes before each double quote and each &,
    // so q"u&o becomes q&"u&&o. The position moves on by 2, past the inserted & and the character
    // it marks; with 1 it would meet that same character again and never finish.
    for (size_t at = 0; (at = quoted.find_first_of("\"&", at)) != std::string::npos; at += 2)
        quoted.insert(at, "&");
    ASSERT_EQ(messages.size(), 2u);
    const std::string made = "create_directories: \"" + quoted + "\\2024-01-05\\" + name + "\" failed: ";
    // The copy message carries the destination path as it stands, without the & marks of the
    // folder message.
    const std::string copy = "copy file path: " + src + "\\2024-01-05\\" + name + " to path: " + out + "\\2024-01-05\\" +
                             name + " failed: ";
    EXPECT_EQ(messages.front().compare(0, made.size(), made), 0) << messages.front();
    // Some reason has to follow the prefix; its wording is left open.
    EXPECT_GT(messages.front().size(), made.size());
    EXPECT_EQ(messages.back().compare(0, copy.size(), copy), 0) << messages.back();
    EXPECT_TRUE(fs::is_directory(out));  // the export took place: nothing removed
}
