// Writes through a database object stay with the station and the files it was opened for, in
// whatever folder the process is by the time it writes and whatever the registry says by then.
// Each record function that checks before it writes runs as one transaction of its own, and
// every transaction object takes its station and files from its parent.
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recdbinfo.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tables_fixture.h"

namespace tabletest {
namespace {

// Where the process is, and what the registry says, once the object is open.
enum class After { AtStation, FolderWithoutConfig, OtherStationFolder, RegistryMoved };

// Returns text that serves three purposes: the suffix of the generated test name, the name of the
// folder Leave creates, and the start of the Config.xml path inside it. A new enumerator therefore
// needs a text of letters and digits that no other one uses.
const char* Name(After a)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point at a
    // missing case. Such a value would fall through to the empty text below.
    switch (a) {
    case After::AtStation: return "AtStation";
    case After::FolderWithoutConfig: return "FolderWithoutConfig";
    case After::OtherStationFolder: return "OtherStationFolder";
    case After::RegistryMoved: return "RegistryMoved";
    }
    return "";
}

// One call against the database and the result it must give. Steps run in list order on the same
// object, and later ones rely on rows or keys left by earlier ones.
struct Step {
    const char* what;
    std::function<HxResult(MainDB*)> run;
    HxResult expect;
};

// Builds a path record that starts zeroed, so what a test does not set stays 0 or empty. RecDBID 1
// is the key the first step adds to RecordDBInfo.
RecordPathRecord Path(const char* path)
{
    RecordPathRecord r{};
    r.RecDBID = 1;
    std::strcpy(r.Path, path);
    return r;
}

UserInfoChange User(const char* account, const char* name)
{
    UserInfoChange c{};
    std::strcpy(c.OperatorAccount, "admin");
    std::strcpy(c.OperatorAddress, "10.0.0.9");
    std::strcpy(c.LoginAccount, account);
    std::strcpy(c.NickName, name);
    return c;
}

// The lambdas capture nothing, so a key travels from one step to the next through this variable.
// The step that invalidates by key must come before the next step that overwrites it.
int32_t g_id = 0;  // the key the last add handed out

// Every record function that reads before it writes, with what it returns at the station.
const std::vector<Step>& Steps()
{
    // Built once and shared by the four parameter cases. The list itself holds no state from a
    // run, and g_id is written again in each run before a step reads it.
    static const std::vector<Step> steps = {
        {"AddRecordDBInfo", [](MainDB* db) {
             RecordDBInfoRecord r{};
             r.RecDBID = 1;
             std::strcpy(r.RecGroupName, "group");
             return MainDB_AddRecordDBInfo(db, &r);
         }, HX_OK},
        {"AddRecordPath", [](MainDB* db) { RecordPathRecord r = Path("D:\\rec1"); return MainDB_AddRecordPath(db, &r); },
         HX_OK},
        {"AddRecordPath again", [](MainDB* db) {
             // The same path a second time is refused. Expected() gives D:\rec2 key 2, so the
             // refusal may leave neither a row nor a gap in the keys.
             RecordPathRecord r = Path("D:\\rec1");
             return MainDB_AddRecordPath(db, &r);
         }, HX_E_RECORDPATH_EXISTS},
        {"AddRecordPathGetID", [](MainDB* db) {
             RecordPathRecord r = Path("D:\\rec2");
             return MainDB_AddRecordPathGetID(db, &r, &g_id);
         }, HX_OK},
        {"AddChannel", [](MainDB* db) {
             ChannelInfoRecord r{};
             r.RecDBID = 1;
             std::strcpy(r.Alias, "cam/c1");
             return MainDB_AddChannel(db, &r);
         }, HX_OK},
        {"AddNASServer", [](MainDB* db) {
             // Leaves the new server's key in g_id for the step right after it, which invalidates
             // that row by key.
             NASServerRecord r{};
             std::strcpy(r.Host, "filer1");
             return MainDB_AddNASServer(db, &r, &g_id);
         }, HX_OK},
        {"InvalidateNASServer", [](MainDB* db) { return MainDB_InvalidateNASServer(db, g_id); }, HX_OK},
        {"AddNASServer second", [](MainDB* db) {
             // The second server is invalidated by host name instead, so both ways of doing it
             // leave InValid at 1 in Expected().
             NASServerRecord r{};
             std::strcpy(r.Host, "filer2");
             return MainDB_AddNASServer(db, &r, &g_id);
         }, HX_OK},
        {"InvalidateNASServerByHost", [](MainDB* db) { return MainDB_InvalidateNASServerByHost(db, "filer2"); },
         HX_OK},
        {"GetUserHistoryID", [](MainDB* db) { return MainDB_GetUserHistoryID(db, "newop", "10.0.0.7", &g_id); },
         HX_OK},
        {"AddUser", [](MainDB* db) { UserInfoChange c = User("alice", "Alice"); return MainDB_AddUser(db, &c); },
         HX_OK},
        {"UpdateUser", [](MainDB* db) { UserInfoChange c = User("alice", "Alice B"); return MainDB_UpdateUser(db, &c); },
         HX_OK},
        {"SetDirectoryUser", [](MainDB* db) {
             // Bob ends up with ADClass 2 and ADGroupID 5, while alice, added by AddUser, keeps 0
             // in both. The later InvalidateUser step sets his InValid to -1, not the 1 used for
             // NAS servers.
             UserInfoChange c = User("bob", "Bob");
             c.ADGroupID = 5;
             return MainDB_SetDirectoryUser(db, &c);
         }, HX_OK},
        {"InvalidateUser", [](MainDB* db) { return MainDB_InvalidateUser(db, "admin", "10.0.0.9", "bob"); }, HX_OK},
        {"AddStationRevision", [](MainDB* db) { return MainDB_AddStationRevision(db, 5, 2); }, HX_OK},
        {"SetStationRevision", [](MainDB* db) { return MainDB_SetStationRevision(db, 6, 3); }, HX_OK},
    };
    return steps;
}

// The rows those steps leave, every key and station included (the times left out).
const char* const kTables[] = {
    "SELECT RecDBID, StationGUID, RecGroupName FROM RecordDBInfo",
    "SELECT RecPathID, StationGUID, Path FROM RecordPath ORDER BY RecPathID",
    "SELECT ChannelID, StationGUID, Alias FROM ChannelInfo",
    "SELECT NASServerID, StationGUID, Host, InValid FROM NASServer ORDER BY NASServerID",
    "SELECT UHID, StationGUID, LoginAccount, Address FROM UserHistory ORDER BY UHID",
    "SELECT UserID, StationGUID, LoginAccount, NickName, InValid, ADClass, ADGroupID, CrUserID, ModUserID "
    "FROM UserInfo ORDER BY UserID",
    "SELECT RevID, StationGUID, RevNum FROM StationRevision ORDER BY RevID",
};

// Lists the rows table by table in the order of kTables, so both must change together. Steps()
// adds only two recording paths; the third, D:\rec3, comes from the explicit main transaction in
// the test body.
std::string Expected()
{
    // As a std::string the station can be joined to the literals with +, which two plain character
    // pointers do not allow.
    const std::string s = kStation;
    return "1|" + s + "|group\n" +
           "1|" + s + "|D:\\rec1\n2|" + s + "|D:\\rec2\n3|" + s + "|D:\\rec3\n" +
           "1|" + s + "|cam/c1\n" +
           "1|" + s + "|filer1|1\n2|" + s + "|filer2|1\n" +
           "1|" + s + "|newop|10.0.0.7\n2|" + s + "|admin|10.0.0.9\n" +
           "1|" + s + "|alice|Alice B|0|0|0|2|2\n2|" + s + "|bob|Bob|-1|2|5|2|2\n" +
           "5|" + s + "|2\n6|" + s + "|3\n";
}

class ParentStationTest : public StationTest, public ::testing::WithParamInterface<After> {
protected:
    // Moves the process, or the registry, away from the station the object was opened for.
    void Leave(After after)
    {
        // The folder is made in every case, though AtStation leaves it unused. An ASSERT here ends
        // only Leave, not the test that called it.
        std::string folder = work.file(Name(after));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // This folder looks like a valid station folder. A function that read Config.xml from the
        // working folder again would store kOtherStation in its rows, and the dump would differ
        // from Expected().
        if (after == After::OtherStationFolder)
            work.write(std::string(Name(after)) + "/Config.xml",
                       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n") +
                           "  <Property Key=\"StationGUID\">" + kOtherStation + "</Property>\n" +
                           "  <Property Key=\"DBMSInterface\">SQLite</Property>\n</Configuration>\n");
        // The registry is pointed at a second set of databases after the object was opened. Main
        // and log get their real tables, so a misdirected write would succeed there and show up in
        // the dump instead of merely failing.
        if (after == After::RegistryMoved) {
            // Also tells the test body that there is a second main database to check; in the other
            // cases it stays empty.
            moved = folder;
            std::string schema = std::string(HALVEXA_SOURCE_DIR) + "/host/schema/";
            Sqlite(moved + "/station.db", hxtest::ReadFile(schema + "main.sql"));
            Sqlite(moved + "/station_Log.db", hxtest::ReadFile(schema + "log.sql"));
            for (const char* name : {"_Alarm", "_Seamless", "_Snapshot"})
                Sqlite(moved + "/station" + name + ".db", "PRAGMA user_version = 0");
            etc.write("registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = " + moved +
                                           "\nDB_LOG_PATH = " + moved + "\n");
        }
        // The working folder belongs to the whole process, so relative paths used from here on
        // start in the new folder. The other two cases stay where the fixture put them.
        if (after == After::FolderWithoutConfig || after == After::OtherStationFolder) {
            ASSERT_EQ(chdir(folder.c_str()), 0);
        }
    }
    // Joins the rows of the listed tables, each non-empty result followed by a line break. An
    // empty table adds nothing, so a database without rows in any of them gives "".
    std::string Dump(const std::string& file)
    {
        std::string out;
        for (const char* sql : kTables) {
            std::string rows = Sqlite(file, sql);
            out += rows.empty() ? "" : rows + "\n";
        }
        return out;
    }
    std::string moved;
};

// Each record function stores what it stores at the station, under the object's station, in the
// object's file; the explicit transactions of every database are the object's too.
TEST_P(ParentStationTest, WritesLandInTheObjectsFileUnderItsStation)
{
    // The fixture has already opened db here. Moving away first would test opening, not what an
    // open object keeps.
    Leave(GetParam());
    // A wrong result is recorded and the remaining steps still run, so one failure can bring
    // others in the steps that depend on it.
    for (const Step& step : Steps())
        EXPECT_EQ(Code(step.run(db)), Code(step.expect)) << step.what;

    // Pairs the group index of each database with its own begin and commit functions, so one loop
    // body can cover all five.
    struct Kind {
        int group;
        HxResult (*begin)(MainDB*, MainDB**);
        HxResult (*commit)(MainDB*);
    } kinds[] = {
        {MAINDB_GROUP_MAIN, MainDB_BeginTransaction, MainDB_CommitTransaction},
        {MAINDB_GROUP_ALARM, MainDB_BeginAlarmTransaction, MainDB_CommitAlarmTransaction},
        {MAINDB_GROUP_LOG, MainDB_BeginLogTransaction, MainDB_CommitLogTransaction},
        {MAINDB_GROUP_SEAMLESS, MainDB_BeginSeamlessTransaction, MainDB_CommitSeamlessTransaction},
        {MAINDB_GROUP_SNAPSHOT, MainDB_BeginSnapshotTransaction, MainDB_CommitSnapshotTransaction},
    };
    for (const Kind& k : kinds) {
        MainDB* tx = nullptr;
        // Stops the test on failure, since the lines below read through tx.
        ASSERT_EQ(k.begin(db, &tx), HX_OK) << k.group;
        EXPECT_STREQ(tx->stationId, kStation) << k.group;
        EXPECT_STREQ(tx->groups[k.group].path, db->groups[k.group].path) << k.group;
        if (k.group == MAINDB_GROUP_MAIN) {
            // Only the main database has this table. The row gets key 3 and appears in the dump
            // only if the transaction wrote to the object's own file and the commit took effect.
            RecordPathRecord r = Path("D:\\rec3");
            EXPECT_EQ(MainDB_AddRecordPath(tx, &r), HX_OK);
        }
        EXPECT_EQ(k.commit(tx), HX_OK) << k.group;
        // Committing does not release the transaction object; closing it is a separate call that
        // takes the address of the pointer.
        EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
    }

    // Reads the file from outside the object under test, so a write that went elsewhere cannot be
    // hidden by the object reading back its own data.
    EXPECT_EQ(Dump(mainFile), Expected());
    if (!moved.empty()) {
        EXPECT_EQ(Dump(moved + "/station.db"), "");
    }
}

// The last argument turns each value into a test name suffix. GoogleTest needs these to be unique
// and free of spaces and punctuation, which the texts from Name() are.
INSTANTIATE_TEST_SUITE_P(Everywhere, ParentStationTest,
                         ::testing::Values(After::AtStation, After::FolderWithoutConfig, After::OtherStationFolder,
                                           After::RegistryMoved),
                         [](const ::testing::TestParamInfo<After>& info) { return Name(info.param); });

}  // namespace
}  // namespace tabletest
