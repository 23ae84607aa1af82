// Record functions of several processes, and of an open cursor, on one station's files. The
// second process is this test program run again (exec, so it gets an engine pool of its own) or
// the sqlite3 command.
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recordpath.h>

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

// The child: in the station folder that the parent made current, waits for the file "go", then
// raises ("up") or lowers ("down") the Count of one NASServer row n times through a plain object.
// HALVEXA_COUNT_STEPS holds "up|down id n".
TEST(CountStepsChild, DISABLED_Run)
{
    const char* steps = std::getenv("HALVEXA_COUNT_STEPS");
    ASSERT_NE(steps, nullptr);
    char direction[8] = "";
    int id = 0, n = 0;
    ASSERT_EQ(std::sscanf(steps, "%7s %d %d", direction, &id, &n), 3) << steps;
    MainDB* db = nullptr;
    ASSERT_EQ(MainDB_OpenByKind(&db, "child", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN), HX_OK);
    ASSERT_TRUE(WaitForFile("go", 10000));
    auto step = std::strcmp(direction, "up") == 0 ? MainDB_IncreaseNASServerCount : MainDB_DecreaseNASServerCount;
    int failed = 0;
    for (int i = 0; i < n; ++i)
        failed += step(db, id) == HX_OK ? 0 : 1;
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
}

class CrossProcessTest : public StationTest {
protected:
    // Runs the child once per entry of steps, all at the same moment; each must pass.
    void RunChildren(const std::vector<std::string>& steps)
    {
        std::remove("go");
        const std::string exe = std::string(HALVEXA_BINARY_DIR) + "/bin/test_db_tables";
        std::string script;
        for (size_t i = 0; i < steps.size(); ++i)
            script += "HALVEXA_COUNT_STEPS='" + steps[i] + "' '" + exe +
                      "' --gtest_filter=CountStepsChild.DISABLED_Run --gtest_also_run_disabled_tests"
                      " >child" + std::to_string(i) + ".log 2>&1 & ";
        script += "sleep 0.2; touch go; wait";
        hxtest::RunCommand(script);
        for (size_t i = 0; i < steps.size(); ++i) {
            std::string log = hxtest::ReadFile(work.file("child" + std::to_string(i) + ".log"));
            EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << steps[i] << ":\n" << log;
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
