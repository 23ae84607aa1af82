// The recording document's exports on a real station database: recording paths, channels and
// cameras laid into the files with the sqlite3 command, documents and folders checked on disk.
#include <halvexa/location.h>
#include <halvexa/recording_doc.h>

#include <string>

#include "services/storage/location_tree.h"
#include "tables_fixture.h"

namespace tabletest {
namespace {

// The UTF-8 byte order mark, then the column titles. The last hex escape ends at the R of "Rec"
// because R is no hex digit; a title starting with A to F would be drawn into the escape and would
// need a split literal.
const char kBomHeader[] = "\xEF\xBB\xBFRec Dir,Cam Name,IP,MAC,Channel\r\n";

// Two recording paths of this station (a and b) and one of another station (other) exist as real
// folders, so a document written to the wrong place can be seen on disk.
class RecordingDocTablesTest : public StationTest {
protected:
    void SetUp() override
    {
        // Must come first: it prepares the station database that the inserts below fill.
        StationTest::SetUp();
        // ChannelID order differs from the alias order; C_2 is not available but still listed;
        // camera 5 belongs to another station, so channel C_5 has no camera here.
        Main(std::string("INSERT INTO RecordPath (StationGUID, RecDBID, Path) VALUES ") + "('" + kStation +
             "', 1, '" + a.path() + "'), ('" + kOtherStation + "', 1, '" + other.path() + "'), ('" + kStation +
             "', 2, '" + b.path() + "')");
        // Rows go in as C_2, C_5, C_6, C_1, and the expected document has C_2's line before C_1's,
        // so its order is that of insertion, not of the alias.
        Main(std::string("INSERT INTO ChannelInfo (StationGUID, RecDBID, Alias, LocName, Available) VALUES ") + "('" +
             kStation + "', 1, 'C_2', 'Loc8', 0), ('" + kStation + "', 1, 'C_5', 'Loc3', 1), ('" + kOtherStation +
             "', 1, 'C_6', 'Loc6', 1), ('" + kStation + "', 2, 'C_1', 'Loc7', 1)");
        // The doubled quote is SQL escaping: the stored name is N'Lobby, and the document shows it
        // as Lobby. The number in an alias is the CamID, so C_1 leads to camera 1.
        Main(std::string("INSERT INTO CameraMng (CamID, CamName, StationGUID, CamIP, MAC, Channel) VALUES ") +
             "(1, 'N''Lobby', '" + kStation + "', '10.0.0.5', '0A0B0C0D0E0F', 1), (2, 'N''Hall', '" + kStation +
             "', '10.0.0.7', '', 2), (5, 'N''Yard', '" + kOtherStation + "', '10.0.0.9', '', 1), (6, 'N''Dock', '" +
             kOtherStation + "', '10.0.0.8', '', 1)");
    }

    // Reads the document from one recording folder as raw bytes, mark and line ends included.
    std::string Document(const hxtest::TempDir& dir) { return hxtest::ReadFile(dir.file("Recording Doc.csv")); }

    hxtest::TempDir a, b, other;
};

TEST_F(RecordingDocTablesTest, WritesEveryRecordingPathOfTheStation)
{
    // One call serves every path of the station. Folder a belongs to recording database 1 and b to
    // 2, yet both get the same full list.
    ASSERT_EQ(WriteDownRecCamMapping(db), HX_OK);
    // Channel C_2 has location Loc8 and camera 2, Hall, which gives the folder name 8-Hall. Hall
    // has no MAC, hence the two commas in a row. C_5 has no line, as its camera is not this
    // station's.
    const std::string expected = std::string(kBomHeader) + "8-Hall,Hall,10.0.0.7,,2\r\n" +
                                 "7-Lobby,Lobby,10.0.0.5,0A0B0C0D0E0F,1\r\n";
    EXPECT_EQ(Document(a), expected);
    EXPECT_EQ(Document(b), expected);
    EXPECT_FALSE(std::filesystem::exists(other.file("Recording Doc.csv")));
}

TEST_F(RecordingDocTablesTest, NothingWrittenWithoutChannelsOrPaths)
{
    // The two reasons for writing nothing differ in result: no available channel is plain success,
    // no recording path is HX_S_NO_ROW. The undo statement leaves C_2 unavailable, as SetUp made
    // it; the last case needs none.
    struct Case {
        const char* what;
        const char* sql;
        const char* undo;
        HxResult rc;
    } cases[] = {
        {"no available channel", "UPDATE ChannelInfo SET Available = 0",
         "UPDATE ChannelInfo SET Available = 1 WHERE Alias <> 'C_2'", HX_OK},
        {"no recording path", "UPDATE RecordPath SET StationGUID = 'elsewhere'", nullptr,
         HX_S_NO_ROW},
    };
    for (const auto& c : cases) {
        Main(c.sql);
        EXPECT_EQ(WriteDownRecCamMapping(db), c.rc) << c.what;
        EXPECT_FALSE(std::filesystem::exists(a.file("Recording Doc.csv"))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(b.file("Recording Doc.csv"))) << c.what;
        if (c.undo)
            Main(c.undo);
    }
    // Without a database any failing code is accepted, while a missing folder must give exactly
    // HX_E_INVALIDARG.
    EXPECT_TRUE(HX_FAILED(WriteDownRecCamMapping(nullptr)));
    EXPECT_TRUE(HX_FAILED(SyncRecordingDocument(nullptr, a.path().c_str())));
    EXPECT_EQ(SyncRecordingDocument(db, nullptr), HX_E_INVALIDARG);
}

TEST_F(RecordingDocTablesTest, SyncMovesFoldersToTheChannelsNewLocations)
{
    // In the tree listed below, the text after "=" is a file's content, which is the path it was
    // made under. A moved file thus still shows where it came from.
    loctest::Make(a.path(), {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/8-Hall/2024-01-05.db",
                             "2024-01-06/7-Lobby/2024-01-06.db"});
    // Records locations 7 and 8 in the document before the channel changes, so the sync meets a
    // document older than the database.
    ASSERT_EQ(WriteDownRecCamMapping(db), HX_OK);
    // The lobby camera's channel moves to location 4; the hall stays where it is.
    Main("UPDATE ChannelInfo SET LocName = 'Loc4' WHERE Alias = 'C_1'");
    EXPECT_EQ(SyncRecordingDocument(db, a.path().c_str()), HX_OK);
    EXPECT_EQ(loctest::Tree(a.path()),
              (std::vector<std::string>{"2024-01-05/", "2024-01-05/4-Lobby/",
                                        "2024-01-05/4-Lobby/2024-01-05.db = 2024-01-05/7-Lobby/2024-01-05.db",
                                        "2024-01-05/8-Hall/",
                                        "2024-01-05/8-Hall/2024-01-05.db = 2024-01-05/8-Hall/2024-01-05.db",
                                        "2024-01-06/", "2024-01-06/4-Lobby/",
                                        "2024-01-06/4-Lobby/2024-01-06.db = 2024-01-06/7-Lobby/2024-01-06.db",
                                        "Recording Doc.csv = " + Document(a)}));

    // A channel whose alias names no camera fails the lookup itself: nothing moves.
    Main(std::string("INSERT INTO ChannelInfo (StationGUID, RecDBID, Alias, LocName) VALUES ('") + kStation +
         "', 1, 'Spare', 'Loc9')");
    // Leaves a real move from 4 back to 7 waiting. Without it an unchanged tree would not show
    // that the failed lookup stopped the sync before it touched a folder.
    Main("UPDATE ChannelInfo SET LocName = 'Loc7' WHERE Alias = 'C_1'");
    auto before = loctest::Tree(a.path());
    EXPECT_EQ(SyncRecordingDocument(db, a.path().c_str()), HX_E_INVALIDARG);
    EXPECT_EQ(loctest::Tree(a.path()), before);
}

// The reference host drives both exports on the same station from the command line.
TEST_F(RecordingDocTablesTest, ReferenceHostWritesAndSyncs)
{
    loctest::Make(b.path(), {"2024-01-05/7-Lobby/2024-01-05.db"});
    // Starts at a value that neither check accepts, so a status that was never filled in fails the
    // test.
    int status = -1;
    const std::string host = std::string(HALVEXA_HOST_EXE) + " recdoc station ";
    // Error output is merged in, so a failing check prints everything the host said.
    std::string out = hxtest::RunCommand(host + "write 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("result: 0x00000000 done\n"), std::string::npos) << out;
    EXPECT_EQ(Document(b),
              std::string(kBomHeader) + "8-Hall,Hall,10.0.0.7,,2\r\n7-Lobby,Lobby,10.0.0.5,0A0B0C0D0E0F,1\r\n");

    Main("UPDATE ChannelInfo SET LocName = 'Loc4' WHERE Alias = 'C_1'");
    out = hxtest::RunCommand(host + "sync '" + b.path() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(b.file("2024-01-05/4-Lobby/2024-01-05.db"))) << out;

    // This folder belongs to the other station and holds no document. The host exits with 1 and
    // prints the result as 32 unsigned bits, where -1 reads 0xffffffff.
    out = hxtest::RunCommand(host + "sync '" + other.path() + "' 2>&1", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("result: 0xffffffff failed (or nothing found)\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace tabletest
