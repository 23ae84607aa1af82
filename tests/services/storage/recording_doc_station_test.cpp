// Writing a station's documents and moving location folders after one, on a station held in
// memory that can fail at any step.
#include <gtest/gtest.h>

#include <halvexa/location.h>

#include <filesystem>
#include <map>

#include "services/storage/recording_doc.h"
#include "services/storage/recording_doc_station.h"
#include "services/storage/location_tree.h"
#include "support/test_support.h"

namespace {

struct FakeStation : recdoc::Station {
    int64_t available = 1;
    std::vector<std::string> paths;
    std::vector<recdoc::Channel> channels;
    std::map<std::string, recdoc::Camera> cameras;  // by alias
    HxResult countRc = HX_OK;
    HxResult cameraFailure = HX_OK;  // returned for the alias "fail"
    size_t failNextAt = SIZE_MAX;    // NextChannel fails when it would hand out this index
    size_t at = 0;
    int open = 0;

    HxResult AvailableChannelCount(int64_t& count) override
    {
        count = available;
        return countRc;
    }
    HxResult RecordPaths(std::vector<std::string>& out) override
    {
        out = paths;
        return HX_S_NO_ROW;
    }
    HxResult FirstChannel(recdoc::Channel& c) override
    {
        ++open;
        at = 0;
        return Hand(c);
    }
    HxResult NextChannel(recdoc::Channel& c) override
    {
        ++at;
        if (at == failNextAt)
            return HX_CODE(0x804c, 0x0042);
        return Hand(c);
    }
    HxResult CloseChannels() override
    {
        --open;
        return HX_OK;
    }
    HxResult CameraOf(const std::string& alias, recdoc::Camera& camera) override
    {
        if (alias == "fail")
            return cameraFailure;
        auto it = cameras.find(alias);
        if (it == cameras.end())
            return alias.find("C_") == std::string::npos ? HX_E_INVALIDARG : HX_S_NO_ROW;
        camera = it->second;
        return HX_OK;
    }
    HxResult Hand(recdoc::Channel& c)
    {
        if (at >= channels.size())
            return HX_S_NO_ROW;
        c = channels[at];
        return HX_OK;
    }
};

const std::string kHead = std::string(recdoc::kBom) + recdoc::kHeader + "\r\n";

FakeStation Lobby()
{
    FakeStation s;
    s.channels = {{"C_1", "Loc7"}, {"C_2", "Loc8"}, {"C_3", "Loc9"}, {"bad", "Loc10"}};
    s.cameras = {{"C_1", {"N'Lobby", "10.0.0.5", "0A0B0C0D0E0F", 1}}, {"C_3", {"N'Gate", "10.0.0.6", "", 2}}};
    return s;
}

}  // namespace

TEST(RecordingDocWrite, EveryPathGetsTheSameLines)
{
    hxtest::TempDir a, b;
    FakeStation s = Lobby();
    s.paths = {a.path(), b.path()};
    EXPECT_EQ(recdoc::WriteDocuments(s), HX_OK);
    const std::string expected = kHead + "7-Lobby,Lobby,10.0.0.5,0A0B0C0D0E0F,1\r\n9-Gate,Gate,10.0.0.6,,2\r\n";
    EXPECT_EQ(hxtest::ReadFile(a.file("Recording Doc.csv")), expected);
    EXPECT_EQ(hxtest::ReadFile(b.file("Recording Doc.csv")), expected);
    EXPECT_EQ(s.open, 0);
}

TEST(RecordingDocWrite, NothingToWriteOrNowhereToWrite)
{
    hxtest::TempDir a, b;
    a.write("plain", "x");
    struct Case {
        const char* what;
        int64_t available;
        std::vector<std::string> paths;
        HxResult countRc;
        HxResult rc;
        bool writesB;
    } cases[] = {
        {"no available channel", 0, {b.path()}, HX_OK, HX_OK, false},
        {"count fails", 1, {b.path()}, HX_E_NOMEM, HX_E_NOMEM, false},
        {"no recording path", 1, {}, HX_OK, HX_S_NO_ROW, false},
        {"too long a path is skipped", 1, {std::string(129, 'x'), b.path()}, HX_OK, HX_OK, true},
        {"an unwritable path stops the run", 1, {a.file("plain"), b.path()}, HX_OK, HX_E_FILE_NOTWRITABLE, false},
        {"an unmapped share stops the run", 1, {"\\\\nas\\rec", b.path()}, HX_OK, HX_E_FILE_NOTWRITABLE, false},
    };
    hxtest::EtcDir etc;
    for (const auto& c : cases) {
        std::filesystem::remove(b.file("Recording Doc.csv"));
        FakeStation s = Lobby();
        s.available = c.available;
        s.paths = c.paths;
        s.countRc = c.countRc;
        EXPECT_EQ(recdoc::WriteDocuments(s), c.rc) << c.what;
        EXPECT_EQ(std::filesystem::exists(b.file("Recording Doc.csv")), c.writesB) << c.what;
        EXPECT_EQ(s.open, 0) << c.what;
    }
}

TEST(RecordingDocWrite, FailedChannelWalkKeepsThePreviousDocument)
{
    hxtest::TempDir a;
    a.write("Recording Doc.csv", "previous");
    FakeStation s = Lobby();
    s.paths = {a.path()};
    s.failNextAt = 2;
    EXPECT_EQ(recdoc::WriteDocuments(s), HX_CODE(0x804c, 0x0042));
    EXPECT_EQ(hxtest::ReadFile(a.file("Recording Doc.csv")), "previous");
    EXPECT_EQ(s.open, 0);
}

namespace {

// Names and contents of every entry under folder, links as links.
std::string Snapshot(const std::string& folder)
{
    std::string out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        out += e.path().string() + (e.is_symlink() ? " -> " + std::filesystem::read_symlink(e).string()
                                                   : "=" + hxtest::ReadFile(e.path().string()));
        out += ";";
    }
    return out;
}

}  // namespace

// Recording paths come from the database and recording folders lie on shares others write to: a
// path that climbs above its share or drive, or a document made a link to a file elsewhere, never
// gets the document written outside the recording folders.
TEST(RecordingDocWrite, StaysInsideTheRecordingFolders)
{
    hxtest::TempDir top;
    const std::string station = top.file("station"), rec = station + "/shares/nas1/rec";
    top.write("escape/Recording Doc.csv", "sentinel");
    top.write("escape/other", "sentinel other");
    hxtest::EtcDir etc;
    etc.write("shares.conf", "\\\\nas1\\rec = " + rec + "\n");
    etc.write("drives.conf", "D: = " + station + "/d\n");
    const std::string before = Snapshot(top.file("escape"));
    struct Case {
        const char* what;
        std::string path;  // the recording path
        std::string link;  // where the document's link points, when it is one
        std::string doc;   // where the document lands
    } cases[] = {
        {"share path climbing", "\\\\nas1\\rec\\..\\..\\..\\..\\escape", "", rec + "/escape"},
        {"slash share path climbing", "//nas1/rec/../../../../escape", "", rec + "/escape"},
        {"drive path climbing", "D:\\..\\..\\escape", "", station + "/d/escape"},
        {"link to a file elsewhere", "\\\\nas1\\rec\\linked", top.file("escape/other"), rec + "/linked"},
        {"link to a missing file elsewhere", "\\\\nas1\\rec\\dangling", top.file("escape/new"), rec + "/dangling"},
        {"link on a host path", top.file("station/plain"), top.file("escape/Recording Doc.csv"),
         station + "/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(c.doc);
        const std::string doc = c.doc + "/Recording Doc.csv";
        std::filesystem::remove(doc);
        if (!c.link.empty())
            std::filesystem::create_symlink(c.link, doc);
        FakeStation s = Lobby();
        s.paths = {c.path};
        EXPECT_EQ(recdoc::WriteDocuments(s), HX_OK);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(doc)));
        EXPECT_EQ(hxtest::ReadFile(doc).rfind(kHead, 0), 0u);
        EXPECT_EQ(Snapshot(top.file("escape")), before);
    }
}

namespace {

// A recording folder with location folders 7-Lobby, 8-Hall and 9-Gate on two dates.
struct RecordingFolder {
    hxtest::TempDir dir;
    RecordingFolder()
    {
        loctest::Make(dir.path(), {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/8-Hall/2024-01-05.db",
                                   "2024-01-06/7-Lobby/2024-01-06.db", "2024-01-06/9-Gate/2024-01-06.db"});
    }
    void Document(const std::string& rows) const { dir.write("Recording Doc.csv", kHead + rows); }
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> dbs;
        for (const auto& e : loctest::Tree(dir.path()))
            if (e.find(".db = ") != std::string::npos)
                dbs.push_back(e.substr(0, e.find(" = ")));
        return dbs;
    }
};

}  // namespace

TEST(RecordingDocSync, RowsMatchChannelsByCameraKey)
{
    // The channels now lie in other locations: camera C_1 in Loc4, C_3 in Loc5.
    FakeStation s;
    s.channels = {{"C_1", "Loc4"}, {"C_2", "Loc6"}, {"C_3", "Loc5"}};
    s.cameras = {{"C_1", {"N'Lobby", "10.0.0.5", "0A0B0C0D0E0F", 1}}, {"C_3", {"N'Gate", "10.0.0.6", "", 2}}};
    struct Case {
        const char* what;
        std::string rows;
        HxResult rc;
        std::vector<std::string> folders;
    } cases[] = {
        {"by MAC, and by IP when the MAC is empty",
         "7-Lobby,Lobby,1.1.1.1,0A0B0C0D0E0F,1\r\n9-Gate,Gate,10.0.0.6,,2\r\n", HX_OK,
         {"2024-01-05/4-Lobby/2024-01-05.db", "2024-01-05/8-Hall/2024-01-05.db", "2024-01-06/4-Lobby/2024-01-06.db",
          "2024-01-06/5-Gate/2024-01-06.db"}},
        {"a channel field of 01 is not channel 1", "7-Lobby,Lobby,10.0.0.5,0A0B0C0D0E0F,01\r\n",
         HX_E_LOCATION_MAP_EMPTY,
         {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/8-Hall/2024-01-05.db", "2024-01-06/7-Lobby/2024-01-06.db",
          "2024-01-06/9-Gate/2024-01-06.db"}},
        {"two rows of one camera: the first renames",
         "8-Hall,Lobby,,0A0B0C0D0E0F,1\r\n7-Lobby,Lobby,,0A0B0C0D0E0F,1\r\n", HX_OK,
         {"2024-01-05/4-Hall/2024-01-05.db", "2024-01-05/7-Lobby/2024-01-05.db", "2024-01-06/7-Lobby/2024-01-06.db",
          "2024-01-06/9-Gate/2024-01-06.db"}},
        {"an empty line renames nothing", "7-Lobby,Lobby,,0A0B0C0D0E0F,1\r\n\r\n9-Gate,Gate,10.0.0.6,,2\r\n",
         HX_E_FAIL,
         {"2024-01-05/7-Lobby/2024-01-05.db", "2024-01-05/8-Hall/2024-01-05.db", "2024-01-06/7-Lobby/2024-01-06.db",
          "2024-01-06/9-Gate/2024-01-06.db"}},
        {"a camera that is not found has the key @0", "8-Hall,Hall,,,0\r\n", HX_OK,
         {"2024-01-05/6-Hall/2024-01-05.db", "2024-01-05/7-Lobby/2024-01-05.db", "2024-01-06/7-Lobby/2024-01-06.db",
          "2024-01-06/9-Gate/2024-01-06.db"}},
    };
    for (const auto& c : cases) {
        RecordingFolder f;
        f.Document(c.rows);
        EXPECT_EQ(recdoc::SyncFolder(s, f.dir.path()), c.rc) << c.what;
        EXPECT_EQ(f.Folders(), c.folders) << c.what;
        EXPECT_EQ(s.open, 0) << c.what;
    }
}

TEST(RecordingDocSync, FailuresMoveNothing)
{
    struct Case {
        const char* what;
        bool document;
        HxResult cameraFailure;
        size_t failNextAt;
        HxResult rc;
    } cases[] = {
        {"no document", false, HX_OK, SIZE_MAX, HX_E_FAIL},
        {"a camera lookup fails", true, HX_E_NOMEM, SIZE_MAX, HX_E_NOMEM},
        {"the channel walk fails", true, HX_OK, 1, HX_CODE(0x804c, 0x0042)},
    };
    for (const auto& c : cases) {
        RecordingFolder f;
        if (c.document)
            f.Document("7-Lobby,Lobby,,0A0B0C0D0E0F,1\r\n");
        auto before = loctest::Tree(f.dir.path());
        FakeStation s;
        s.channels = {{"C_1", "Loc4"}, {"fail", "Loc5"}};
        s.cameras = {{"C_1", {"N'Lobby", "", "0A0B0C0D0E0F", 1}}};
        s.cameraFailure = c.cameraFailure;
        s.failNextAt = c.failNextAt;
        EXPECT_EQ(recdoc::SyncFolder(s, f.dir.path()), c.rc) << c.what;
        EXPECT_EQ(loctest::Tree(f.dir.path()), before) << c.what;
        EXPECT_EQ(s.open, 0) << c.what;
    }
}

TEST(RecordingDocSync, RenameFailingHalfWayLosesNoFolder)
{
    // 7-Lobby moves to location 4, where 2024-01-06 already has a 4-Lobby: that one keeps its
    // name, the other date is moved, and every folder with its files is still there.
    RecordingFolder f;
    loctest::Make(f.dir.path(), {"2024-01-06/4-Lobby/2024-01-06.db", "2024-01-06/Loc4-Lobby/"});
    f.Document("7-Lobby,Lobby,,0A0B0C0D0E0F,1\r\n");
    auto before = f.Folders();
    FakeStation s;
    s.channels = {{"C_1", "Loc4"}};
    s.cameras = {{"C_1", {"N'Lobby", "", "0A0B0C0D0E0F", 1}}};
    EXPECT_EQ(recdoc::SyncFolder(s, f.dir.path()), HX_E_LOCATION_RENAME);
    auto after = f.Folders();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(std::find(after.begin(), after.end(), "2024-01-05/4-Lobby/2024-01-05.db"), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "2024-01-06/4-Lobby/2024-01-06.db"), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "2024-01-06/7-Lobby/2024-01-06.db"), after.end());
}
