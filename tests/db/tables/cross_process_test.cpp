// Record functions of several processes, and of an open cursor, on one station's files. The
// second process is this test program run again (exec, so it gets an engine pool of its own) or
// the sqlite3 command.
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recdbinfo.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tables_fixture.h"

namespace tabletest {
namespace {

// Adds what the job "firsts n" adds: for i from 1 to n, each of the rows that a record function
// creates when it finds none. Another process adds the same rows at the same moment, so each
// add either adds or finds its row.
void AddFirsts(MainDB* db, int n)
{
    for (int i = 1; i <= n; ++i) {
        const std::string name = std::to_string(i);
        EXPECT_EQ(MainDB_SetStationRevision(db, 100 + i, 7), HX_OK) << i;
        int32_t uhid = 0;
        EXPECT_EQ(MainDB_GetUserHistoryID(db, ("op" + name).c_str(), "10.0.0.9", &uhid), HX_OK) << i;
        RecordPathRecord path{};
        path.RecDBID = 1;
        std::snprintf(path.Path, sizeof path.Path, "D:\\race%d", i);
        HxResult rc = MainDB_AddRecordPath(db, &path);
        EXPECT_TRUE(rc == HX_OK || rc == HX_E_RECORDPATH_EXISTS) << i << " " << rc;
        ChannelInfoRecord channel{};
        channel.RecDBID = 1;
        std::snprintf(channel.Alias, sizeof channel.Alias, "race%d/c1", i);
        rc = MainDB_AddChannel(db, &channel);
        EXPECT_TRUE(rc == HX_OK || rc == HX_E_CHANNEL_EXISTS) << i << " " << rc;
        NASServerRecord server{};
        std::snprintf(server.Host, sizeof server.Host, "race%d", i);
        int32_t id = 0;
        rc = MainDB_AddNASServer(db, &server, &id);
        EXPECT_TRUE(rc == HX_OK || rc == HX_E_NASSERVER_EXISTS) << i << " " << rc;
        UserInfoChange user{};
        std::strcpy(user.OperatorAccount, "admin");
        std::strcpy(user.OperatorAddress, "10.0.0.9");
        std::snprintf(user.LoginAccount, sizeof user.LoginAccount, "user%d", i);
        rc = MainDB_AddUser(db, &user);
        EXPECT_TRUE(rc == HX_OK || rc == HX_E_USER_INUSE) << i << " " << rc;
    }
}

// The child: in the station folder that the parent made current, waits for the file "go", then
// runs its job through a plain database object. HALVEXA_CHILD_JOB holds "up id n" or "down id n"
// (raise or lower the Count of one NASServer row n times), or "firsts n" (AddFirsts).
TEST(CrossProcessChild, DISABLED_Run)
{
    const char* job = std::getenv("HALVEXA_CHILD_JOB");
    ASSERT_NE(job, nullptr);
    char kind[8] = "";
    int a = 0, b = 0;
    ASSERT_GE(std::sscanf(job, "%7s %d %d", kind, &a, &b), 2) << job;
    MainDB* db = nullptr;
    ASSERT_EQ(MainDB_OpenByKind(&db, "child", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN), HX_OK);
    ASSERT_TRUE(WaitForFile("go", 10000));
    if (std::strcmp(kind, "firsts") == 0) {
        AddFirsts(db, a);
    } else {
        auto step = std::strcmp(kind, "up") == 0 ? MainDB_IncreaseNASServerCount : MainDB_DecreaseNASServerCount;
        int failed = 0;
        for (int i = 0; i < b; ++i)
            failed += step(db, a) == HX_OK ? 0 : 1;
        EXPECT_EQ(failed, 0);
    }
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
}

class CrossProcessTest : public StationTest {
protected:
    // Runs the child once per job, all at the same moment; each must pass.
    void RunChildren(const std::vector<std::string>& jobs)
    {
        std::remove("go");
        const std::string exe = std::string(HALVEXA_BINARY_DIR) + "/bin/test_db_tables";
        std::string script;
        for (size_t i = 0; i < jobs.size(); ++i)
            script += "HALVEXA_CHILD_JOB='" + jobs[i] + "' '" + exe +
                      "' --gtest_filter=CrossProcessChild.DISABLED_Run --gtest_also_run_disabled_tests"
                      " >child" + std::to_string(i) + ".log 2>&1 & ";
        script += "sleep 0.2; touch go; wait";
        hxtest::RunCommand(script);
        for (size_t i = 0; i < jobs.size(); ++i) {
            std::string log = hxtest::ReadFile(work.file("child" + std::to_string(i) + ".log"));
            EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << jobs[i] << ":\n" << log;
        }
    }
    // The sqlite3 command on the station's main file, its output in log, once it has run
    // statements (leaving their transaction open); null when it does not get that far.
    FILE* OutsideSession(const char* log, const char* statements)
    {
        std::remove("ready");
        FILE* p = popen(("sqlite3 -batch '" + mainFile + "' > " + log + " 2>&1").c_str(), "w");
        if (!p)
            return nullptr;
        std::fputs(statements, p);
        std::fputs(".system touch ready\n", p);
        std::fflush(p);
        if (!WaitForFile("ready", 10000)) {
            pclose(p);
            return nullptr;
        }
        return p;
    }
    std::string Count(int32_t id)
    {
        return Main("SELECT Count FROM NASServer WHERE NASServerID = " + std::to_string(id));
    }
};

// Raises and lowers of one server's count from two processes at once all take effect; lowering
// stops at 0.
TEST_F(CrossProcessTest, UseCountStepsOfTwoProcessesAllCount)
{
    NASServerRecord r{};
    std::strcpy(r.Host, "filer\\rec");
    int32_t id = 0;
    ASSERT_EQ(MainDB_AddNASServer(db, &r, &id), HX_OK);
    const std::string row = std::to_string(id);
    RunChildren({"up " + row + " 300", "up " + row + " 300"});
    EXPECT_EQ(Count(id), "600");
    RunChildren({"down " + row + " 250", "up " + row + " 100", "down " + row + " 250"});
    EXPECT_EQ(Count(id), "200");
    RunChildren({"down " + row + " 300", "down " + row + " 300"});
    EXPECT_EQ(Count(id), "0");
}

// Rows that record functions add when they find none are added once, however many processes
// meet them missing at the same moment.
TEST_F(CrossProcessTest, RowsAddedWhenMissingAreAddedOnce)
{
    RunChildren({"firsts 25", "firsts 25"});
    EXPECT_EQ(Main("SELECT count(*), min(RevNum), max(RevNum) FROM StationRevision WHERE RevID > 100"), "25|7|7");
    EXPECT_EQ(Main("SELECT count(*), count(DISTINCT LoginAccount) FROM UserHistory WHERE LoginAccount LIKE 'op%'"),
              "25|25");
    EXPECT_EQ(Main("SELECT count(*), count(DISTINCT Path) FROM RecordPath"), "25|25");
    EXPECT_EQ(Main("SELECT count(*), count(DISTINCT Alias) FROM ChannelInfo"), "25|25");
    EXPECT_EQ(Main("SELECT count(*), count(DISTINCT Host) FROM NASServer"), "25|25");
    EXPECT_EQ(Main("SELECT count(*), count(DISTINCT LoginAccount) FROM UserInfo WHERE LoginAccount LIKE 'user%'"),
              "25|25");
}

// The rows a cursor walks are updated while it is open, and a reader in another process holds a
// read open all the while: neither holds the writes off.
TEST_F(CrossProcessTest, RowsAreUpdatedUnderAnOpenCursorAndAnOutsideReader)
{
    for (int i = 1; i <= 3; ++i) {
        RecordPathRecord p{};
        p.RecDBID = 1;
        std::snprintf(p.Path, sizeof p.Path, "D:\\rec%d", i);
        ASSERT_EQ(MainDB_AddRecordPath(db, &p), HX_OK);
    }
    FILE* reader = OutsideSession("reader.log", "BEGIN;\nSELECT count(*) FROM RecordPath;\n");
    ASSERT_NE(reader, nullptr);

    MainDBCursor* cursor = nullptr;
    RecordPathChange change{};
    HxResult rc = MainDB_GetRecordPathList(db, &cursor, &change.Info);
    int walked = 0;
    auto started = std::chrono::steady_clock::now();
    while (rc == HX_OK) {
        ++walked;
        change.Info.ReserveSpace = 100 * walked;
        change.ChangeMask = RECORDPATH_MASK_RESERVESPACE;
        EXPECT_EQ(MainDB_UpdateRecordPath(db, &change), HX_OK) << change.Info.Path;
        rc = MainDB_GetRecordPathNext(cursor, &change.Info);
    }
    EXPECT_EQ(rc, HX_S_NO_ROW);
    EXPECT_EQ(walked, 3);
    EXPECT_EQ(MainDB_CloseRecordPathCursor(&cursor), HX_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));  // nothing waited out

    // The reader still sees what it began with; the file holds the updates.
    std::fputs("SELECT group_concat(ReserveSpace) FROM RecordPath;\nCOMMIT;\n", reader);
    EXPECT_EQ(pclose(reader), 0);
    EXPECT_EQ(hxtest::ReadFile(work.file("reader.log")), "3\n0,0,0\n");
    EXPECT_EQ(Main("SELECT group_concat(ReserveSpace) FROM (SELECT ReserveSpace FROM RecordPath ORDER BY Path)"),
              "100,200,300");
}

// What a check finds (a key that exists, a row that is missing or invalid already) is reported at
// once while another writer holds the database: the caller's own transaction of the same object,
// or another process in a write transaction. Waiting for the write lock instead would end, after
// the engine's wait, in the failed begin of the record function's own transaction.
TEST_F(CrossProcessTest, ChecksAnswerAtOnceWhileAnotherWriterHoldsTheDatabase)
{
    RecordDBInfoRecord recDB{};
    recDB.RecDBID = 1;
    ASSERT_EQ(MainDB_AddRecordDBInfo(db, &recDB), HX_OK);
    RecordPathRecord path{};
    path.RecDBID = 1;
    std::strcpy(path.Path, "D:\\held");
    ASSERT_EQ(MainDB_AddRecordPath(db, &path), HX_OK);
    ChannelInfoRecord channel{};
    channel.RecDBID = 1;
    std::strcpy(channel.Alias, "held/c1");
    ASSERT_EQ(MainDB_AddChannel(db, &channel), HX_OK);
    NASServerRecord used{}, gone{};
    std::strcpy(used.Host, "filer");
    std::strcpy(gone.Host, "gone");
    int32_t usedId = 0, goneId = 0, id = 0;
    ASSERT_EQ(MainDB_AddNASServer(db, &used, &usedId), HX_OK);
    ASSERT_EQ(MainDB_IncreaseNASServerCount(db, usedId), HX_OK);
    ASSERT_EQ(MainDB_AddNASServer(db, &gone, &goneId), HX_OK);
    ASSERT_EQ(MainDB_InvalidateNASServer(db, goneId), HX_OK);
    ASSERT_EQ(MainDB_AddStationRevision(db, 5, 1), HX_OK);
    UserInfoChange alice{}, bob{}, nobody{};
    for (UserInfoChange* u : {&alice, &bob, &nobody}) {
        std::strcpy(u->OperatorAccount, "admin");
        std::strcpy(u->OperatorAddress, "10.0.0.9");
    }
    std::strcpy(alice.LoginAccount, "alice");
    std::strcpy(bob.LoginAccount, "bob");
    std::strcpy(nobody.LoginAccount, "nobody");
    ASSERT_EQ(MainDB_AddUser(db, &alice), HX_OK);
    ASSERT_EQ(MainDB_AddUser(db, &bob), HX_OK);
    ASSERT_EQ(MainDB_InvalidateUser(db, "admin", "10.0.0.9", "bob"), HX_OK);
    const std::string before = Main("SELECT count(*) FROM RecordPath") + Main("SELECT total(Count) FROM NASServer");

    struct Case {
        const char* what;
        std::function<HxResult()> run;
        HxResult expect;
    } cases[] = {
        {"AddRecordDBInfo", [&] { return MainDB_AddRecordDBInfo(db, &recDB); }, HX_E_RECDBINFO_EXISTS},
        {"AddRecordPath", [&] { return MainDB_AddRecordPath(db, &path); }, HX_E_RECORDPATH_EXISTS},
        {"AddRecordPathGetID", [&] { return MainDB_AddRecordPathGetID(db, &path, &id); }, HX_E_RECORDPATH_EXISTS},
        {"AddChannel", [&] { return MainDB_AddChannel(db, &channel); }, HX_E_CHANNEL_EXISTS},
        {"AddNASServer", [&] { return MainDB_AddNASServer(db, &used, &id); }, HX_E_NASSERVER_EXISTS},
        {"InvalidateNASServer in use", [&] { return MainDB_InvalidateNASServer(db, usedId); }, HX_E_NASSERVER_INUSE},
        {"InvalidateNASServer invalid", [&] { return MainDB_InvalidateNASServer(db, goneId); },
         HX_E_NASSERVER_INVALID},
        {"InvalidateNASServerByHost invalid", [&] { return MainDB_InvalidateNASServerByHost(db, "gone"); },
         HX_E_NASSERVER_INVALID},
        {"InvalidateNASServerByHost missing", [&] { return MainDB_InvalidateNASServerByHost(db, "none"); },
         HX_E_NASSERVER_MISSING},
        {"AddStationRevision", [&] { return MainDB_AddStationRevision(db, 5, 2); }, HX_E_STATIONREVISION_EXISTS},
        {"AddUser", [&] { return MainDB_AddUser(db, &alice); }, HX_E_USER_INUSE},
        {"UpdateUser missing", [&] { return MainDB_UpdateUser(db, &nobody); }, HX_E_USER_MISSING},
        {"InvalidateUser missing", [&] { return MainDB_InvalidateUser(db, "admin", "10.0.0.9", "nobody"); },
         HX_E_USER_MISSING},
        {"InvalidateUser invalid", [&] { return MainDB_InvalidateUser(db, "admin", "10.0.0.9", "bob"); },
         HX_E_USER_INVALID},
        {"GetUserHistoryID known", [&] { return MainDB_GetUserHistoryID(db, "admin", "10.0.0.9", &id); }, HX_OK},
    };
    auto runAll = [&](const char* holder) {
        for (const Case& c : cases)
            EXPECT_EQ(Code(c.run()), Code(c.expect)) << holder << ": " << c.what;
    };

    MainDB* tx = nullptr;
    ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
    ASSERT_EQ(MainDB_IncreaseNASServerCount(tx, usedId), HX_OK);  // the write lock is the caller's
    runAll("own transaction");
    EXPECT_EQ(MainDB_RollBackTransaction(tx), HX_OK);
    EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);

    FILE* writer = OutsideSession("writer.log", "BEGIN IMMEDIATE;\nUPDATE NASServer SET Count = Count + 1;\n");
    ASSERT_NE(writer, nullptr);
    runAll("another process");
    std::fputs("ROLLBACK;\n", writer);
    EXPECT_EQ(pclose(writer), 0);
    EXPECT_EQ(hxtest::ReadFile(work.file("writer.log")), "");
    EXPECT_EQ(Main("SELECT count(*) FROM RecordPath") + Main("SELECT total(Count) FROM NASServer"), before);
}

}  // namespace
}  // namespace tabletest
