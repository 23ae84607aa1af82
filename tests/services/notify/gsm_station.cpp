/*
 * Lays out a station on disk and opens its main database before each test, then closes it and goes
 * back to the old working directory. The settings, the schema and the side databases are written
 * first, because the open at the end of SetUp runs against them. Tests share the db handle and use
 * Main to look at the same file from a separate process.
 */
#include "gsm_station.h"

#include <sys/stat.h>
#include <unistd.h>


namespace gsmtest {

std::string GsmStation::Main(const std::string& sql)
{
    // The library may be writing at the same moment: wait for its lock as it waits for ours.
    return hxtest::Sqlite(mainFile, ".timeout 5000\n" + sql);
}

void GsmStation::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd = cwd;
    const std::string dbFolder = work.file("db"), logFolder = work.file("log");
    ASSERT_EQ(mkdir(dbFolder.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(logFolder.c_str(), 0700), 0);
    etc.write("registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = " + dbFolder + "\nDB_LOG_PATH = " +
                                   logFolder + "\n");
    work.write("Config.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n"
                             "  <Property Key=\"StationGUID\">{8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}</Property>\n"
                             "  <Property Key=\"DBMSInterface\">SQLite</Property>\n</Configuration>\n");
    mainFile = dbFolder + "/station.db";
    Main(hxtest::ReadFile(std::string(HALVEXA_SOURCE_DIR) + "/host/schema/main.sql"));
    for (const char* suffix : {"_Alarm", "_Log", "_Seamless", "_Snapshot"})
        hxtest::Sqlite(logFolder + "/station" + suffix + ".db", "PRAGMA user_version = 0");
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    ASSERT_EQ(MainDB_OpenByKind(&db, "tester", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN), HX_OK);
}

void GsmStation::TearDown()
{
    // TearDown runs even when an ASSERT ended SetUp early, and db is then still null.
    if (db) {
        EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
    }
    // Leaves the scratch folder before the work member is destroyed.
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
}

}  // namespace gsmtest
