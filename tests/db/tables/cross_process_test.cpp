// Record functions of several processes, and of an open cursor, on one station's files. The
// second process is this test program run again (exec, so it gets an engine pool of its own) or
// the sqlite3 command.
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tables_fixture.h"

namespace tabletest {
namespace {

bool WaitForFile(const char* name, int ms)
{
    for (int i = 0; i < ms; ++i) {
        if (access(name, F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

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
    std::remove("ready");
    FILE* reader = popen(("sqlite3 -batch '" + mainFile + "' > reader.log 2>&1").c_str(), "w");
    ASSERT_NE(reader, nullptr);
    std::fputs("BEGIN;\nSELECT count(*) FROM RecordPath;\n.system touch ready\n", reader);
    std::fflush(reader);
    ASSERT_TRUE(WaitForFile("ready", 10000));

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

}  // namespace
}  // namespace tabletest
