/*
 * Runs the built host as a child process and checks its exit status, what it prints and the files
 * it leaves. The first two tests pass on the environment as it is; the others unset HALVEXA_ETC
 * and point HALVEXA_STATION at a temporary folder. In those, the first command lays the station
 * out, and later steps change its files or database and run the host on the same folder, so the
 * order of steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

TEST(ReferenceHost, StartListsTheFourChannels)
{
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " start 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The newline closes each needle, so a channel whose name merely starts with Halvexa does not
    // match.
    EXPECT_NE(out.find("channel 1: Halvexa\n"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 2: NASConnManager\n"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 3: ScheduleReboot\n"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 4: ModbusManager\n"), std::string::npos) << out;
}

TEST(ReferenceHost, HelpAndUnknownCommand)
{
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("start"), std::string::npos);
    // This run overwrites the 0 left in status by --help, and only the exit status tells the
    // outcome, as the error output is dropped.
    hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " no-such-command 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}

// Without HALVEXA_ETC the host lays out its default station once and keeps what is there.
TEST(ReferenceHost, LaysOutTheDefaultStationOnFirstUse)
{
    hxtest::TempDir station;
    std::string run = "env -u HALVEXA_ETC HALVEXA_STATION=" + station.path() + " " + HALVEXA_HOST_EXE +
                      " registry DB_PATH 2>&1";
    int status = -1;
    std::string out = hxtest::RunCommand(run, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("settings folder: " + station.path() + "/etc\n"), std::string::npos) << out;
    EXPECT_NE(out.find("DB_PATH = " + station.path() + "/db\n"), std::string::npos) << out;
    for (const char* f : {"registry.conf", "registry32.conf", "services.conf", "shares.conf", "drives.conf"})
        EXPECT_FALSE(hxtest::ReadFile(station.file(std::string("etc/") + f)).empty()) << f;

    // The same command runs again: a host that laid its files out anew would print the station's
    // own db folder here.
    station.write("etc/registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = /srv/elsewhere\n");
    out = hxtest::RunCommand(run, &status);
    EXPECT_NE(out.find("DB_PATH = /srv/elsewhere\n"), std::string::npos) << out;
}

// The default station carries what the database, share and document commands need: Config.xml,
// the databases from the suite's schema, one share server and its log-on in the secure store, a
// recording path on that share with one channel and its camera.
TEST(ReferenceHost, DefaultStationServesTheDatabaseShareAndDocumentCommands)
{
    // The host starts in a folder that is not the station, so a file looked up in the caller's
    // folder would not be found.
    hxtest::TempDir station, elsewhere;
    std::string env = "cd " + elsewhere.path() + " && env -u HALVEXA_ETC HALVEXA_STATION=" + station.path() + " " +
                      HALVEXA_HOST_EXE;
    int status = -1;
    std::string out = hxtest::RunCommand(env + " db station 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("log       station_Log"), std::string::npos) << out;

    ASSERT_EQ(hxtest::RunCommand("mkdir -p " + station.file("shares/nas1/rec/cam1"), &status), "");
    for (int round = 0; round < 2; ++round) {  // the second run finds everything in place
        // C++ halves the backslashes and the shell's single quotes keep the rest, so the host
        // receives \\nas1\rec\cam1.
        out = hxtest::RunCommand(env + " nas '\\\\nas1\\rec\\cam1' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("connect \\\\nas1\\rec\\cam1: 0x00000000"), std::string::npos) << out;
    }
    EXPECT_EQ(hxtest::RunCommand("stat -c %a " + station.file("secure/store"), &status), "600\n");

    out = hxtest::RunCommand(env + " recdoc station write 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The line ends on both sides make this match one whole row that follows an earlier line, not
    // a part of a longer row.
    EXPECT_NE(hxtest::ReadFile(station.file("shares/nas1/rec/Recording Doc.csv"))
                  .find("\r\n1-Lobby,Lobby,192.0.2.10,0A0B0C0D0E0F,1\r\n"),
              std::string::npos);
}

// A recording path that climbs above its share and a document made a link to a file elsewhere:
// the documents land inside the share, and a sentinel folder beside the station is untouched.
TEST(ReferenceHost, RecordingDocumentsStayInsideTheShare)
{
    hxtest::TempDir top;
    const std::string station = top.file("station"), rec = station + "/shares/nas1/rec";
    const std::string env =
        "cd " + top.path() + " && env -u HALVEXA_ETC HALVEXA_STATION=" + station + " " + HALVEXA_HOST_EXE;
    int status = -1;
    // The database changed below exists only once this first command has laid the station out.
    std::string out = hxtest::RunCommand(env + " db station 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    top.write("escape/Recording Doc.csv", "sentinel");
    top.write("escape/other", "sentinel other");
    top.write("station/shares/nas1/rec/escape/.keep", "");
    top.write("station/shares/nas1/rec/linked/.keep", "");
    std::filesystem::create_symlink(top.file("escape/other"), rec + "/linked/Recording Doc.csv");
    // From station/shares/nas1/rec, four steps up pass nas1, shares and station and reach top, so
    // followed literally the path names top/escape, the sentinel folder. The UPDATE has to come
    // first: run after the INSERT, it would overwrite the linked path too. The new row takes its
    // station and database keys from the existing one.
    hxtest::Sqlite(station + "/db/station.db",
                   "UPDATE RecordPath SET Path = '\\\\nas1\\rec\\..\\..\\..\\..\\escape'; "
                   "INSERT INTO RecordPath (StationGUID, RecDBID, Path, NetworkPath, Available) "
                   "SELECT StationGUID, RecDBID, '\\\\nas1\\rec\\linked', 1, 1 FROM RecordPath;");

    out = hxtest::RunCommand(env + " recdoc station write 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* folder : {"/escape", "/linked"}) {
        const std::string doc = rec + folder + "/Recording Doc.csv";
        // is_symlink looks at the entry itself, while ReadFile would follow a link, so both checks
        // are needed to show a real document in the share.
        EXPECT_FALSE(std::filesystem::is_symlink(doc)) << doc;
        EXPECT_NE(hxtest::ReadFile(doc).find("\r\n1-Lobby,Lobby,"), std::string::npos) << doc;
    }
    EXPECT_EQ(hxtest::ReadFile(top.file("escape/Recording Doc.csv")), "sentinel");
    EXPECT_EQ(hxtest::ReadFile(top.file("escape/other")), "sentinel other");
    // The iterator skips the dot entries, so 2 is exactly the two sentinel files; a stray third
    // file would show.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(top.file("escape")),
                            std::filesystem::directory_iterator()),
              2);
}
