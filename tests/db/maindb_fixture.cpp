/*
 * Builds the scratch station the tests run on and offers the steps they share. SetUp lays out two
 * folders, points the registry settings and Config.xml at them and creates the five empty
 * databases; tests then rewrite either settings file to provoke another outcome. The working
 * folder belongs to the whole process, so TearDown has to put it back.
 */
#include "maindb_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace dbtest {

void StationTest::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd = cwd;
    dbFolder = work.file("db");
    logFolder = work.file("log");
    ASSERT_EQ(mkdir(dbFolder.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(logFolder.c_str(), 0700), 0);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    WriteRegistry(dbFolder.c_str(), logFolder.c_str());
    WriteConfig("SQLite");
    NewDatabase(Main());
    // The main file lies in the db folder; these four lie in the log folder and carry a suffix, as
    // in station_Alarm.db.
    for (const char* suffix : {"_Alarm", "_Log", "_Seamless", "_Snapshot"})
        NewDatabase(logFolder + "/station" + suffix + ".db");
}

void StationTest::NewDatabase(const std::string& file)
{
    Sqlite(file, "PRAGMA user_version = 0");
}

void StationTest::TearDown()
{
    // Runs before the member work is destroyed, so the process has left the scratch folder by
    // then.
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
}

void StationTest::WriteConfig(const char* engine, const char* station)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n";
    if (station)
        text += std::string("  <Property Key=\"StationGUID\">") + station + "</Property>\n";
    if (engine)
        text += std::string("  <Property Key=\"DBMSInterface\">") + engine + "</Property>\n";
    work.write("Config.xml", text + "</Configuration>\n");
}

// Values are written as given, so a caller can pass a pair of quotes to get an empty value.
void StationTest::WriteRegistry(const char* dbPath, const char* logPath)
{
    std::string text = "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\n";
    if (dbPath)
        text += std::string("DB_PATH = ") + dbPath + "\n";
    if (logPath)
        text += std::string("DB_LOG_PATH = ") + logPath + "\n";
    etc.write("registry.conf", text);
}

// When the open fails as expected the result is null, because a failed open leaves db as it was.
MainDB* StationTest::OpenAll(HxResult expect)
{
    MainDB* db = nullptr;
    EXPECT_EQ(MainDB_OpenAll(&db, "tester", 7, "station", "user", "secret", nullptr), expect);
    return db;
}

void StationTest::CreateItems(MainDB* db)
{
    SqlTable* t = nullptr;
    ASSERT_EQ(MainDB_AcquireHandle(db, &t), HX_OK);
    EXPECT_EQ(SqlTable_ExecText(t, CreateTableText("Items", kRowColumns, kRowColumnCount).c_str()), HX_OK);
    EXPECT_EQ(MainDB_ReleaseHandle(db, &t), HX_OK);
}

// Binds the columns on each call, so a freshly acquired handle will do.
HxResult StationTest::InsertRow(SqlTable* t, int32_t id, const char* name)
{
    HxResult rc = SqlTable_BindColumns(t, "Items", kRowColumns, kRowColumnCount);
    if (rc != HX_OK)
        return rc;
    char note[32] = "note";
    Row r{};
    r.id = id;
    std::strcpy(r.name, name);
    r.note = note;
    r.tag = "tag";
    return SqlTable_Insert(t, &r);
}

}  // namespace dbtest
