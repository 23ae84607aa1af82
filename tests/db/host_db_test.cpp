// The reference host's db subcommand on a scratch station.
#include "maindb_fixture.h"

namespace dbtest {
namespace {

// The host runs as a child process and inherits the working folder that SetUp made current, which
// is where this station's Config.xml lies.
TEST_F(StationTest, HostOpensTheStation)
{
    // Each entry of lines must occur somewhere in the output, in no fixed order; stderr is merged
    // into it so that error messages can be matched too.
    struct Case {
        const char* args;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"station", 0, {"station: {8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}", "main      station  " + dbFolder + "/station.db",
                        "snapshot  station_Snapshot  " + logFolder + "/station_Snapshot.db"}},
        {"other seamless", 0, {"seamless  other  " + logFolder + "/other.db"}},
        {"station nowhere", 2, {"KIND nowhere: not one of main, alarm, log, seamless, snapshot"}},
    };
    // SetUp creates only the station's five files, and an open never creates one, so the second
    // case needs this file first.
    NewDatabase(logFolder + "/other.db");
    for (const auto& c : cases) {
        int status = -1;
        std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " db " + c.args + " 2>&1", &status);
        EXPECT_EQ(status, c.status) << out;
        for (const auto& line : c.lines)
            EXPECT_NE(out.find(line), std::string::npos) << c.args << ":\n" << out;
    }
    // A mistyped name opens nothing and leaves no empty database behind.
    const std::string before = hxtest::RunCommand("cd '" + work.path() + "' && find . -name '*.db' | sort");
    // The listing taken before the loop already holds other.db, so an equal listing afterwards
    // means no file was added or lost.
    for (const char* args : {"nosuchdb", "nosuchdb seamless"}) {
        int status = -1;
        std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " db " + args + " 2>&1", &status);
        EXPECT_NE(status, 0) << args << ":\n" << out;
        EXPECT_NE(out.find(": 0x804c0006"), std::string::npos) << args << ":\n" << out;
        EXPECT_EQ(hxtest::RunCommand("cd '" + work.path() + "' && find . -name '*.db' | sort"), before) << args;
    }
    // The next run reads the rewritten file. A refused engine ends with status 1, a bad KIND with
    // 2.
    WriteConfig("PGSQL");
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " db station 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("MainDB_OpenAll: 0x80360023 the configured engine is not SQLite"), std::string::npos) << out;
}

}  // namespace
}  // namespace dbtest
