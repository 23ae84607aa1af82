// Database objects: engine choice, the files of a station, handles, reconnecting and reopening.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <halvexa/keyvalue_doc.h>
#include <halvexa/securestore.h>

#include "db/maindb_internal.h"
#include "maindb_fixture.h"

namespace dbtest {
namespace {

// Takes the path with forward slashes; the paths a MainDB records have a backslash before the file
// name and would not be found here.
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Only the address matters: the test checks that the open stored this function instead of the
// library's own.
HxResult FakeSecureOperation(int32_t, ...)
{
    return 0;
}

// Opens all five groups at once and checks what the object records about each against the files on
// disk.
TEST_F(StationTest, OpenAllOpensTheStationFiles)
{
    MainDB* db = OpenAll();
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->stationId, "{8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}");
    EXPECT_EQ(db->engineKind, MAINDB_ENGINE_SQLITE);
    EXPECT_STREQ(db->callerId, "tester");
    EXPECT_EQ(db->callerValue, 7u);
    EXPECT_EQ(db->secureOperation, &SecrSav_DoOper);  // none given: the library's own store
    // Indexed by group number, so the order here must follow the MAINDB_GROUP constants.
    const char* names[] = {"station", "station_Alarm", "station_Log", "station_Seamless", "station_Snapshot"};
    for (int g = 0; g < MAINDB_GROUP_COUNT; ++g) {
        const std::string folder = g == MAINDB_GROUP_MAIN ? dbFolder : logFolder;
        EXPECT_STREQ(db->groups[g].name, names[g]);
        EXPECT_EQ(db->groups[g].path, folder + "\\" + names[g] + ".db");
        EXPECT_TRUE(Exists(folder + "/" + names[g] + ".db")) << names[g];
        EXPECT_NE(db->groups[g].table, nullptr);
        EXPECT_NE(db->groups[g].connection, nullptr);
        EXPECT_EQ(db->groups[g].keep, 0u);
    }
    // Despite its name this call ends the whole database object, and it sets the caller's pointer
    // to null.
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
    EXPECT_EQ(db, nullptr);
}

// With a kind, the name is taken as it stands: "single" opens single.db for the alarm kind too,
// with no _Alarm added, whereas MainDB_OpenAll derives the suffixed names itself.
TEST_F(StationTest, OpenByKindOpensOneFileUnderItsGivenName)
{
    struct Case {
        uint32_t kind;
        int group;
        const char* folder;
    } cases[] = {
        {MAINDB_KIND_MAIN, MAINDB_GROUP_MAIN, "db"},         {MAINDB_KIND_ALARM, MAINDB_GROUP_ALARM, "log"},
        {MAINDB_KIND_LOG, MAINDB_GROUP_LOG, "log"},          {MAINDB_KIND_SEAMLESS, MAINDB_GROUP_SEAMLESS, "log"},
        {MAINDB_KIND_SNAPSHOT, MAINDB_GROUP_SNAPSHOT, "log"},
    };
    for (const auto& c : cases) {
        MainDB* db = nullptr;
        NewDatabase(work.file(c.folder) + "/single.db");
        ASSERT_EQ(MainDB_OpenByKind(&db, "k", 0, "single", "u", "p", FakeSecureOperation, c.kind), HX_OK) << c.kind;
        // Exactly one group may have a path; the other four must stay unopened.
        for (int g = 0; g < MAINDB_GROUP_COUNT; ++g)
            EXPECT_EQ(db->groups[g].path != nullptr, g == c.group) << c.kind;
        EXPECT_EQ(db->groups[c.group].path, work.file(c.folder) + "\\single.db");
        EXPECT_EQ(db->secureOperation, &FakeSecureOperation);
        EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
        // Four of the kinds use the same log/single.db, so it is removed after the close and each
        // case starts from a new file.
        std::remove((work.file(c.folder) + "/single.db").c_str());
    }
}

// Checks the engine choice twice per case, first by loading the kind alone and then through a full
// open. The name is matched without regard to case. An unknown name such as Oracle still loads
// with HX_OK as MAINDB_ENGINE_NONE and is refused only by the open, while a missing property
// already fails the load.
TEST_F(StationTest, EngineComesFromConfig)
{
    struct Case {
        const char* engine;
        uint32_t kind;
        HxResult open;
    } cases[] = {
        {"SQLite", MAINDB_ENGINE_SQLITE, HX_OK},
        {"sqlite", MAINDB_ENGINE_SQLITE, HX_OK},
        {"ODBC", MAINDB_ENGINE_ODBC, HX_E_MAINDB_NOTSQLITE},
        {"pgsql", MAINDB_ENGINE_PGSQL, HX_E_MAINDB_NOTSQLITE},
        {"Oracle", MAINDB_ENGINE_NONE, HX_E_MAINDB_NOTSQLITE},
        {nullptr, MAINDB_ENGINE_NONE, XMLKV_E_NO_KEY},
    };
    for (const auto& c : cases) {
        WriteConfig(c.engine);
        // A zeroed object is enough here, since loading the kind needs no open database.
        MainDB probe{};
        EXPECT_EQ(MainDB_LoadEngineKind(&probe), c.engine ? HX_OK : XMLKV_E_NO_KEY);
        EXPECT_EQ(probe.engineKind, c.kind) << (c.engine ? c.engine : "none");
        MainDB* db = OpenAll(c.open);
        EXPECT_EQ(db != nullptr, c.open == HX_OK);
        if (db)
            MainDB_CloseTransaction(&db);
    }
    // The engine is valid again but the station property is left out, which gives the same missing
    // key code. Once the file itself is gone, the code changes to XMLKV_E_OPEN.
    WriteConfig("SQLite", nullptr);
    MainDB* db = OpenAll(XMLKV_E_NO_KEY);
    std::remove(work.file("Config.xml").c_str());
    db = OpenAll(XMLKV_E_OPEN);
    EXPECT_EQ(db, nullptr);
}

// Covers opens that fail on the registry settings first, then calls refused for their arguments.
TEST_F(StationTest, FailedOpensLeaveNothing)
{
    std::string missing = work.file("missing");
    // A folder value that is absent and one that is empty give the same code; a folder that is
    // named but does not exist gets as far as the engine and fails as an open.
    struct Case {
        const char* what;
        const char* dbPath;
        const char* logPath;
        HxResult rc;
    } cases[] = {
        {"no DB_PATH", nullptr, logFolder.c_str(), HX_CODE(0x8007, 2)},
        {"no DB_LOG_PATH: main is opened first", dbFolder.c_str(), nullptr, HX_CODE(0x8007, 2)},
        {"empty DB_PATH", "\"\"", logFolder.c_str(), HX_CODE(0x8007, 2)},
        {"folder that does not exist", missing.c_str(), logFolder.c_str(), HX_E_MAINDB_OPENFAILED},
    };
    for (const auto& c : cases) {
        WriteRegistry(c.dbPath, c.logPath);
        // A marker that is neither null nor a real object: if a failed open wrote anything to the
        // pointer, even null, the comparison below would show it.
        MainDB* db = reinterpret_cast<MainDB*>(1);
        EXPECT_EQ(MainDB_OpenAll(&db, "t", 0, "station", "u", "p", nullptr), c.rc) << c.what;
        EXPECT_EQ(db, reinterpret_cast<MainDB*>(1)) << c.what;  // untouched on failure
    }
    // Valid folders are put back so that the refusals below can come only from the arguments.
    WriteRegistry(dbFolder.c_str(), logFolder.c_str());
    MainDB* db = nullptr;
    EXPECT_EQ(MainDB_OpenAll(&db, "t", 0, nullptr, "u", "p", nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_OpenAll(nullptr, "t", 0, "station", "u", "p", nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_OpenByKind(&db, "t", 0, "station", "u", "p", nullptr, 3), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_OpenByKind(&db, "t", 0, std::string(257, 'n').c_str(), "u", "p", nullptr, 1), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_CloseTransaction(nullptr), HX_E_INVALIDARG);
    // db is still null because every open above failed. A null address is an invalid argument, but
    // the address of a null pointer is a bad handle.
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_E_HANDLE);
}

// A missing file is a mistyped name or folder: the open fails as the engine's failed open and
// leaves no file behind, so that nothing starts on an empty database.
TEST_F(StationTest, MissingFilesAreNeverCreated)
{
    struct Case {
        const char* what;
        const char* name;
        uint32_t kind;        // 0: all five at once
        const char* removed;  // a file of the station taken away first, or null
    } cases[] = {
        {"all of a name that has no files", "nosuchdb", 0, nullptr},
        {"main of a name that has no files", "nosuchdb", MAINDB_KIND_MAIN, nullptr},
        {"seamless of a name that has no files", "nosuchdb", MAINDB_KIND_SEAMLESS, nullptr},
        {"all, main file missing", "station", 0, "db/station.db"},
        {"all, snapshot file missing", "station", 0, "log/station_Snapshot.db"},
        {"log, its file missing", "station_Log", MAINDB_KIND_LOG, "log/station_Log.db"},
    };
    for (const auto& c : cases) {
        if (c.removed) {
            ASSERT_EQ(std::remove(work.file(c.removed).c_str()), 0) << c.what;
        }
        // Listed after the removal, so the file taken away counts as absent and its return would
        // show up as a difference. Sorting makes the two listings comparable as text.
        const std::string before = hxtest::RunCommand("cd '" + work.path() + "' && find . -name '*.db' | sort");
        MainDB* db = reinterpret_cast<MainDB*>(1);
        HxResult rc = c.kind ? MainDB_OpenByKind(&db, "t", 0, c.name, "u", "p", nullptr, c.kind)
                             : MainDB_OpenAll(&db, "t", 0, c.name, "u", "p", nullptr);
        EXPECT_EQ(rc, HX_E_MAINDB_OPENFAILED) << c.what;
        EXPECT_EQ(db, reinterpret_cast<MainDB*>(1)) << c.what;
        EXPECT_EQ(hxtest::RunCommand("cd '" + work.path() + "' && find . -name '*.db' | sort"), before) << c.what;
        // Put back for the next case, and for the complete open after the loop, which needs all
        // five files.
        if (c.removed)
            NewDatabase(work.file(c.removed));
    }
    MainDB* db = OpenAll();
    EXPECT_NE(db, nullptr);
    MainDB_CloseTransaction(&db);
}

// Each acquire gives a table object of its own, distinct from earlier ones and from the table the
// group keeps, and each release nulls the caller's pointer.
TEST_F(StationTest, HandlesAreFreshOutsideTransactions)
{
    MainDB* db = OpenAll();
    ASSERT_NE(db, nullptr);
    CreateItems(db);
    SqlTable* a = nullptr;
    SqlTable* b = nullptr;
    ASSERT_EQ(MainDB_AcquireHandle(db, &a), HX_OK);
    ASSERT_EQ(MainDB_AcquireHandle(db, &b), HX_OK);
    EXPECT_NE(a, b);
    EXPECT_NE(a, db->groups[MAINDB_GROUP_MAIN].table);
    EXPECT_EQ(InsertRow(a, 1, "one"), HX_OK);
    // The row is read by the separate sqlite3 command, so it is seen only if it has really been
    // committed to the file.
    EXPECT_EQ(Rows(Main()), "1|one");  // no transaction: written at once
    EXPECT_EQ(MainDB_ReleaseHandle(db, &a), HX_OK);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(MainDB_ReleaseHandle(db, &b), HX_OK);

    // Each per-station call works on its own file.
    HxResult (*acquire[])(MainDB*, SqlTable**) = {MainDB_AcquireAlarmHandle, MainDB_AcquireLogHandle,
                                                    MainDB_AcquireSeamlessHandle, MainDB_AcquireSnapshotHandle};
    HxResult (*release[])(MainDB*, SqlTable**) = {MainDB_ReleaseAlarmHandle, MainDB_ReleaseLogHandle,
                                                    MainDB_ReleaseSeamlessHandle, MainDB_ReleaseSnapshotHandle};
    // acquire, release and files share one index, so the three lists must keep the same order.
    const char* files[] = {"station_Alarm", "station_Log", "station_Seamless", "station_Snapshot"};
    for (int i = 0; i < 4; ++i) {
        SqlTable* t = nullptr;
        ASSERT_EQ(acquire[i](db, &t), HX_OK);
        EXPECT_EQ(SqlTable_ExecText(t, "CREATE TABLE Here (X INTEGER)"), HX_OK);
        EXPECT_EQ(release[i](db, &t), HX_OK);
        // The exact match also shows that Items, created in the main file, did not reach this one.
        EXPECT_EQ(Sqlite(logFolder + "/" + files[i] + ".db", "SELECT name FROM sqlite_master"), "Here");
    }
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
}

TEST_F(StationTest, HandleErrors)
{
    MainDB* db = OpenAll();
    ASSERT_NE(db, nullptr);
    MainDB* bare = nullptr;  // no credentials given
    // Opening without credentials succeeds; they are first missed when a handle is acquired.
    ASSERT_EQ(MainDB_OpenByKind(&bare, "t", 0, "station", nullptr, nullptr, nullptr, MAINDB_KIND_MAIN), HX_OK);
    MainDB* logOnly = nullptr;
    NewDatabase(logFolder + "/x_Log.db");
    // Only the log group gets opened, so calls that need the main database have nothing to work
    // on.
    ASSERT_EQ(MainDB_OpenByKind(&logOnly, "t", 0, "x_Log", "u", "p", nullptr, MAINDB_KIND_LOG), HX_OK);
    SqlTable* t = nullptr;
    SqlTable* none = nullptr;
    DBMSConnection c = nullptr;
    DBMSInterfaceTable* e = nullptr;
    uint32_t kind = 0;
    // The calls run while this array is being initialised, in the order written; the loop below
    // only compares the stored results.
    struct Case {
        const char* what;
        HxResult rc;
        HxResult expect;
    } cases[] = {
        {"acquire without object", MainDB_AcquireHandle(nullptr, &t), HX_E_INVALIDARG},
        {"acquire without out", MainDB_AcquireHandle(db, nullptr), HX_E_INVALIDARG},
        {"acquire without credentials", MainDB_AcquireHandle(bare, &t), HX_E_INVALIDARG},
        {"acquire of a database not opened", MainDB_AcquireHandle(logOnly, &t), HX_E_INVALIDARG},
        {"release without object", MainDB_ReleaseHandle(nullptr, &t), HX_E_INVALIDARG},
        {"release without address", MainDB_ReleaseHandle(db, nullptr), HX_E_INVALIDARG},
        {"release of no table", MainDB_ReleaseHandle(db, &none), HX_E_HANDLE},
        {"engine without object", MainDB_GetEngine(nullptr, &c, &e, &kind), HX_E_INVALIDARG},
        {"engine without out", MainDB_GetEngine(db, &c, nullptr, &kind), HX_E_INVALIDARG},
        {"reconnect without object", MainDB_Reconnect(nullptr), HX_E_INVALIDARG},
        {"reconnect of a database not opened", MainDB_Reconnect(logOnly), HX_E_INVALIDARG},
        {"reopen without a main name", MainDB_ReopenLogDB(logOnly), HX_E_INVALIDARG},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.rc, k.expect) << k.what;
    // None of the refused acquires may have written to t.
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(MainDB_GetEngine(db, &c, &e, &kind), HX_OK);
    // The connection handed out is the one the main group itself holds, not a new one.
    EXPECT_EQ(c, db->groups[MAINDB_GROUP_MAIN].connection);
    EXPECT_EQ(e, db->engine);
    EXPECT_EQ(kind, MAINDB_ENGINE_SQLITE);
    MainDB_CloseTransaction(&logOnly);
    MainDB_CloseTransaction(&bare);
    MainDB_CloseTransaction(&db);
}

// A reconnect keeps a group's path, while a reopen reads the log folder from the registry again.
// Both act on one group and leave the rest of the object in use.
TEST_F(StationTest, ReconnectAndReopenReplaceOneGroup)
{
    MainDB* db = OpenAll();
    ASSERT_NE(db, nullptr);
    CreateItems(db);
    SqlTable* oldTable = db->groups[MAINDB_GROUP_MAIN].table;
    EXPECT_EQ(MainDB_Reconnect(db), HX_OK);
    EXPECT_NE(db->groups[MAINDB_GROUP_MAIN].table, nullptr);
    (void)oldTable;
    EXPECT_EQ(MainDB_ReconnectAlarm(db), HX_OK);
    EXPECT_EQ(MainDB_ReconnectLog(db), HX_OK);
    EXPECT_EQ(MainDB_ReconnectSeamless(db), HX_OK);
    EXPECT_EQ(db->groups[MAINDB_GROUP_MAIN].path, dbFolder + "\\station.db");

    // The per-station folder moves: a reopen follows it; a failing one keeps the old group.
    std::string moved = work.file("moved");
    ASSERT_EQ(mkdir(moved.c_str(), 0700), 0);
    // Changed while db is open: only groups that are reopened afterwards move to the new folder.
    WriteRegistry(dbFolder.c_str(), moved.c_str());
    HxResult (*reopen[])(MainDB*) = {MainDB_ReopenAlarmDB, MainDB_ReopenLogDB, MainDB_ReopenSeamlessDB};
    const char* files[] = {"station_Alarm", "station_Log", "station_Seamless"};
    for (int i = 0; i < 3; ++i) {
        // For station_Alarm the first attempt finds no file in the new folder and fails without
        // creating one; after NewDatabase the same call succeeds and the recorded path changes.
        EXPECT_EQ(reopen[i](db), HX_E_MAINDB_OPENFAILED) << files[i];  // not moved there yet
        EXPECT_FALSE(Exists(moved + "/" + files[i] + ".db")) << files[i];
        NewDatabase(moved + "/" + files[i] + ".db");
        EXPECT_EQ(reopen[i](db), HX_OK);
        // Relies on the alarm, log and seamless groups being numbered consecutively in this order.
        EXPECT_EQ(db->groups[MAINDB_GROUP_ALARM + i].path, moved + "\\" + files[i] + ".db");
    }
    // This folder is never created, so the reopen has to fail. The log group must then still hold
    // its earlier path and give out working handles, which the next calls check.
    WriteRegistry(dbFolder.c_str(), work.file("gone").c_str());
    EXPECT_EQ(MainDB_ReopenLogDB(db), HX_E_MAINDB_OPENFAILED);
    EXPECT_EQ(db->groups[MAINDB_GROUP_LOG].path, moved + "\\station_Log.db");
    SqlTable* t = nullptr;
    EXPECT_EQ(MainDB_AcquireLogHandle(db, &t), HX_OK);
    EXPECT_EQ(MainDB_ReleaseLogHandle(db, &t), HX_OK);

    // Only the recorded kind changes; the open connections are still SQLite's, so handles go on
    // working.
    db->engineKind = MAINDB_ENGINE_ODBC;  // as a foreign engine would leave it
    EXPECT_EQ(MainDB_Reconnect(db), HX_E_FAIL);
    // Per-station calls then work on the main database.
    ASSERT_EQ(MainDB_AcquireLogHandle(db, &t), HX_OK);
    EXPECT_EQ(InsertRow(t, 5, "main"), HX_OK);
    // The handle came from the log call but goes back through the snapshot call: with this engine
    // kind both stand for the main database, so the pair may be mixed.
    EXPECT_EQ(MainDB_ReleaseSnapshotHandle(db, &t), HX_OK);
    EXPECT_EQ(Rows(Main()), "5|main");
    // Set back so that the close sees the engine the groups were opened with.
    db->engineKind = MAINDB_ENGINE_SQLITE;
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
}

}  // namespace
}  // namespace dbtest
