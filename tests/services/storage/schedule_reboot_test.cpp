// Scheduled reboot: the check driven directly on a clock of the test's choosing, the launch of a
// reboot program the test writes into its own install folder, and the schedule read from a
// scratch station.
#include <halvexa/maindb.h>
#include <halvexa/schedule_reboot.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "plat_process.h"
#include "services/storage/schedule_reboot_check.h"
#include "support/test_support.h"

namespace {

using QNTR::CScheduleReboot;
using QNTR::CThreadObject;
using QNTR::TScheduleRebootParam;

const char kStation[] = "{8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}";

// Plain, not atomic, so call SetNow only while no worker is running. g_clockReads is atomic
// because the worker in RebootScheduleTest bumps it through TestClock while the test reads it.
OSDateTime g_now;
std::atomic<int> g_clockReads{0};

int TestClock(OSDateTime* now)
{
    *now = g_now;
    g_clockReads++;
    return 0;
}

void SetNow(uint16_t dayOfWeek, uint16_t hour, uint16_t minute, uint16_t second)
{
    // The date is the same whatever dayOfWeek says, so weekday and calendar need not agree. The
    // expectations rest on the weekday field: 0 is Sunday, 4 is Thursday.
    g_now = OSDateTime{2026, 12, 31, dayOfWeek, hour, minute, second};
}

// Tests for existence only. The shell creates the marker before echo fills it, so a true result
// says the program started, not that the text is complete.
bool WaitForFile(const std::string& path, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// An install folder with a Server folder, named by the registry, and a check block on a worker
// object that is never started: the test calls the check itself.
class RebootCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install = work.file("install");
        server = install + "/Server";
        program = server + "/RebootApp.exe";
        marker = work.file("started");
        ASSERT_EQ(mkdir(install.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(server.c_str(), 0700), 0);
        // The EtcDir member has already pointed HALVEXA_ETC at its folder by the time SetUp runs,
        // so the settings file is in place before library code is called. DB_PATH is the scratch
        // folder in which RebootScheduleTest builds its databases.
        etc.write("registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nINSTALL_PATH = " + install + "\nDB_PATH = " +
                                       work.path() + "\nDB_LOG_PATH = " + work.path() + "\n");
        QNTR::TThreadInfo info;
        info.dwWaitTime = 5000;
        info.dwRepeat = 1;
        info.eAction = QNTR::eAction_Stop;
        info.pfnProc = QNTR::ScheduleReboot_Check;
        // The block and the thread point at each other: the thread hands param to the check, and
        // the check adjusts the wait time through param's thread pointer. Both are fixture
        // members, so their addresses hold for the whole test.
        info.pvParam = &param;
        ASSERT_EQ(thread.Init(info), HX_OK);
        param = TScheduleRebootParam{&thread, 0, 0, 5000, nullptr};
        QNTR::ScheduleReboot_SetClock(TestClock);
    }
    void TearDown() override
    {
        // A failed assertion can leave a test with its program still running. Without this the
        // sleep would outlive the test.
        if (param.hRebootApp)
            QNTR::ScheduleReboot_EndRebootApp(&param.hRebootApp);
        QNTR::ScheduleReboot_SetClock(nullptr);
    }
    // A reboot program that records its start and then waits to be ended.
    void WriteProgram(mode_t mode = 0700)
    {
        // exec replaces the shell with sleep under the same process id, so ending that one process
        // ends everything the script started. The marker has to be written before exec, as nothing
        // after it would run.
        work.write("install/Server/RebootApp.exe", "#!/bin/sh\necho started > '" + marker + "'\nexec sleep 30\n");
        ASSERT_EQ(chmod(program.c_str(), mode), 0);
    }
    void Check() { QNTR::ScheduleReboot_Check(&param); }

    hxtest::EtcDir etc;
    hxtest::TempDir work;
    // Declared before thread, so it is built earlier and destroyed later: whatever the thread
    // object logs while it goes away still finds a live host.
    hxtest::LogCapture log;
    std::string install, server, program, marker;
    CThreadObject thread;
    TScheduleRebootParam param;
};

TEST_F(RebootCheckTest, LaunchesOnlyInTheWindowOfAChosenDay)
{
    WriteProgram();
    // Bit n of the week mask stands for dayOfWeek n, so Thursday is 1 << 4 = 0x10 and 0x7F covers
    // all seven days.
    const uint32_t thursday = 1u << 4, wednesday = 1u << 3;
    struct Case {
        uint32_t rebootTime, mask;
        uint16_t day, hour, minute, second;
        bool launch;
    } cases[] = {
        {0, thursday, 4, 0, 0, 7, true},        // midnight, seven seconds in
        {86400, thursday, 4, 0, 0, 7, true},    // the end of the day is the same midnight
        {0, thursday, 4, 0, 0, 10, false},      // the window is ten seconds long
        {3600, thursday, 4, 1, 0, 0, true},
        {3600, thursday, 4, 0, 59, 59, false},  // a second early
        {3600, 0x7F, 6, 1, 0, 9, true},         // every day
        {3600, wednesday, 4, 1, 0, 3, false},   // not today
        {86395, thursday, 4, 0, 0, 2, true},    // a window that runs past midnight
    };
    // The window is half open, from the reboot time up to but not including ten seconds later. A
    // time of 86395 gives 23:59:55 to 00:00:05. At 00:00:02 that is 2 + 86400 - 86395 = 7 seconds
    // in, so it launches, and the day matched against the mask is the one after midnight.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rebootTime << " mask " << c.mask << " day " << c.day << " "
                                        << c.hour << ":" << c.minute << ":" << c.second);
        // A marker left by an earlier case would satisfy WaitForFile at once and hide a launch
        // that did not happen.
        unlink(marker.c_str());
        param.dwRebootTime = c.rebootTime;
        param.dwWeekMask = c.mask;
        SetNow(c.day, c.hour, c.minute, c.second);
        log.host.Clear();
        Check();
        EXPECT_EQ(param.hRebootApp != nullptr, c.launch);
        EXPECT_EQ(log.host.Count("CreateRebootApp success"), c.launch ? 1u : 0u);
        EXPECT_EQ(log.host.Count("In ScheduleRebootThreadProc["), 1u);
        // A launch sets the wait to 77000 ms whichever second of the window it falls in: the cases
        // cover 0, 2, 7 and 9 seconds in.
        EXPECT_EQ(thread.GetTimeInterval(), c.launch ? 77000u : 5000u);
        if (c.launch) {
            EXPECT_TRUE(WaitForFile(marker));
            // The slot must be empty again before the next case, because CreateRebootApp refuses
            // one that is in use. The wait time goes back to 5000 as well, since a pass on a day
            // that is not chosen leaves it untouched and the Wednesday case would otherwise see
            // 77000.
            QNTR::ScheduleReboot_EndRebootApp(&param.hRebootApp);
            thread.ResetTimerInUserProc(5000);
        }
    }
}

// No program is written here, so each launch fails with error 2. The window is 1:00:00 to 1:00:10:
// seconds 1 and 9 fall inside it and try, second 10 is outside and restores the normal wait.
TEST_F(RebootCheckTest, AFailedLaunchIsRetriedUntilTheWindowHasPassed)
{
    param.dwRebootTime = 3600;
    param.dwWeekMask = 0x7F;
    SetNow(2, 1, 0, 1);
    Check();
    EXPECT_EQ(param.hRebootApp, nullptr);
    // After a failure the wait drops to 11 ms instead of going back to 5000, which leaves time for
    // many more attempts before the ten seconds are over.
    EXPECT_EQ(thread.GetTimeInterval(), 11u);
    // The logged path keeps its backslashes although the file is looked up as Server/RebootApp.exe
    // on disk.
    EXPECT_EQ(log.host.Count("CreateProcess failed: " + install + "\\Server\\RebootApp.exe, [2] [2, 0x2] "), 1u);
    EXPECT_EQ(log.host.Count("CreateRebootApp failed: 80004005"), 1u);
    SetNow(2, 1, 0, 9);
    Check();
    EXPECT_EQ(log.host.Count("CreateRebootApp failed: 80004005"), 2u);
    SetNow(2, 1, 0, 10);
    Check();
    EXPECT_EQ(thread.GetTimeInterval(), 5000u);
    // No program was held when the window closed, so there was none to end and no message about
    // it.
    EXPECT_EQ(log.host.Count("RebootApp does not run"), 0u);
}

TEST_F(RebootCheckTest, AProgramThatCannotStartIsNamedWithItsError)
{
    enum Kind { Missing, NotExecutable, Folder };
    struct Case {
        const char* name;
        Kind kind;
        const char* error;
    } cases[] = {{"missing", Missing, "[2] [2, 0x2] "},
                 {"not executable", NotExecutable, "[5] [5, 0x5] "},
                 {"a folder", Folder, "[5] [5, 0x5] "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == NotExecutable)
            WriteProgram(0600);
        if (c.kind == Folder) {
            ASSERT_EQ(mkdir(program.c_str(), 0700), 0);
        }
        // The second and third cases expect the very same message, so a line left over from one
        // would upset the count of the other.
        log.host.Clear();
        void* slot = nullptr;
        EXPECT_EQ(QNTR::ScheduleReboot_CreateRebootApp(&slot), HX_E_UNSPECIFIED);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(log.host.Count("CreateProcess failed: " + install + "\\Server\\RebootApp.exe, " + c.error), 1u);
        // Clears the path for the next case, whatever was there: the mkdir of the folder case
        // fails if the 0600 script still exists.
        hxtest::RunCommand("rm -rf '" + program + "'");
    }
    EXPECT_NE(access(marker.c_str(), F_OK), 0);

    void* slot = nullptr;
    EXPECT_EQ(QNTR::ScheduleReboot_CreateRebootApp(nullptr), HX_E_INVALIDARG);
    WriteProgram();
    ASSERT_EQ(QNTR::ScheduleReboot_CreateRebootApp(&slot), HX_OK);
    EXPECT_TRUE(WaitForFile(marker));
    void* held = slot;
    // A refused call leaves the slot as it was. Overwriting it would lose the only handle through
    // which the running program can be ended.
    EXPECT_EQ(QNTR::ScheduleReboot_CreateRebootApp(&slot), HX_E_HANDLE);  // one at a time
    EXPECT_EQ(slot, held);
    QNTR::ScheduleReboot_EndRebootApp(&slot);
    EXPECT_EQ(slot, nullptr);
}

// Covers the path after a launch: a pass outside the window on a chosen day ends the program,
// clears the slot and restores the 5000 ms wait. The time 2:02:34 is 154 seconds after the launch,
// which is two waits of 77000 ms.
TEST_F(RebootCheckTest, AProgramStillRunningAfterTheWindowIsEnded)
{
    WriteProgram();
    param.dwRebootTime = 7200;
    param.dwWeekMask = 1u << 1;
    SetNow(1, 2, 0, 0);
    Check();
    ASSERT_NE(param.hRebootApp, nullptr);
    ASSERT_TRUE(WaitForFile(marker));

    // A day off leaves the wait time and the program as they are.
    SetNow(2, 2, 2, 34);
    Check();
    EXPECT_NE(param.hRebootApp, nullptr);
    EXPECT_EQ(thread.GetTimeInterval(), 77000u);

    // Read now, because the next check clears the handle and the id could no longer be asked for.
    const int pid = Plat_ProcessId(static_cast<PlatProcess*>(param.hRebootApp));
    SetNow(1, 2, 2, 34);
    Check();
    EXPECT_EQ(param.hRebootApp, nullptr);
    EXPECT_EQ(thread.GetTimeInterval(), 5000u);
    EXPECT_EQ(log.host.Count("RebootApp does not run in the valid reboot range"), 1u);
    // Signal 0 only probes for the process. One that had exited but was not yet waited for would
    // still be found, so a failure here shows that it was reaped too.
    EXPECT_NE(kill(pid, 0), 0);  // ended and reaped

    // Back at the check frequency, a further pass changes nothing.
    log.host.Clear();
    Check();
    EXPECT_EQ(log.host.Count("RebootApp does not run"), 0u);
    EXPECT_EQ(log.host.Count("In ScheduleRebootThreadProc["), 1u);
}

// A scratch station with the suite's schema, for the schedule that Init reads.
class RebootScheduleTest : public RebootCheckTest {
protected:
    void SetUp() override
    {
        RebootCheckTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        std::string schema = std::string(HALVEXA_SOURCE_DIR) + "/host/schema/";
        mainFile = work.file("station.db");
        hxtest::Sqlite(mainFile, hxtest::ReadFile(schema + "main.sql"));
        hxtest::Sqlite(work.file("station_Log.db"), hxtest::ReadFile(schema + "log.sql"));
        // These three databases get no tables, unlike the main and log ones, which are built from
        // the suite's schema files.
        for (const char* name : {"_Alarm", "_Seamless", "_Snapshot"})
            hxtest::Sqlite(work.file(std::string("station") + name + ".db"), "PRAGMA user_version = 0");
        work.write("Config.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n") +
                                     "  <Property Key=\"StationGUID\">" + kStation + "</Property>\n" +
                                     "  <Property Key=\"DBMSInterface\">SQLite</Property>\n</Configuration>\n");
        ASSERT_EQ(chdir(work.path().c_str()), 0);
        ASSERT_EQ(MainDB_OpenAll(&db, "tester", 0, "station", "", "", nullptr), HX_OK);
        SetNow(3, 12, 0, 0);  // far from any reboot time below
    }
    void TearDown() override
    {
        // The singleton outlives the fixture, so a worker still running would go on using the test
        // clock and the log capture. It is therefore stopped first, before the database is closed
        // and the base class takes the clock away.
        if (CScheduleReboot::GetInstance().GetThreadStatus() != QNTR::eAction_Stop)
            Pause();
        if (db) {
            EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
        }
        // The working directory belongs to the whole process. It has to leave the scratch folder
        // before the TempDir member deletes it.
        ASSERT_EQ(chdir(oldCwd.c_str()), 0);
        RebootCheckTest::TearDown();
    }
    // Pauses the check and waits until the worker is back in its unbounded wait, so that it logs
    // nothing more while the test's log capture goes away. A pause that reaches the worker before
    // its first wait is seen twice (once before that wait, once after it), so the worker counts as
    // parked only when it has logged that line and then stayed quiet.
    HxResult Pause()
    {
        const std::string idle = "CThreadObject::ThreadProc eAction = 2 dwWaitTime = -1";
        const size_t before = log.host.Count(idle);
        HxResult rc = CScheduleReboot::GetInstance().PauseThread();
        // An empty needle matches every message, so this is the total number of lines logged.
        size_t lines = log.host.Count("");
        // Ten quiet polls of 5 ms make 50 ms of silence, and 400 polls cap the wait at about two
        // seconds. Silence alone proves nothing, since a worker waiting 5000 ms between passes is
        // quiet too, so the idle line must also have appeared since the pause. Running out of
        // polls is not reported: the result is that of PauseThread.
        for (int quiet = 0, i = 0; i < 400 && quiet < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const size_t now = log.host.Count("");
            quiet = now == lines && log.host.Count(idle) > before ? quiet + 1 : 0;
            lines = now;
        }
        return rc;
    }
    // Writes to the database file through sqlite3 while the test holds it open as db. Id 67 is the
    // enable flag, 68 the reboot time in seconds after midnight and 69 the week mask. An existing
    // row is replaced, so a later case can change an earlier value.
    void Setting(uint32_t id, uint32_t value)
    {
        hxtest::Sqlite(mainFile, "INSERT OR REPLACE INTO StationCfgInt VALUES (" + std::to_string(id) + ", '" +
                                     kStation + "', " + std::to_string(value) + ")");
    }

    std::string mainFile, oldCwd;
    MainDB* db = nullptr;
};

// Expects the singleton's schedule to be untouched: the "from 0 to" messages hold only if no
// earlier test in the process has started it.
TEST_F(RebootScheduleTest, InitReadsTheScheduleAndStartsOnlyAValidOne)
{
    CScheduleReboot& reboot = CScheduleReboot::GetInstance();
    EXPECT_EQ(reboot.Init(nullptr), HX_E_HANDLE);
    EXPECT_EQ(reboot.GetDetectFrequency(), 5000u);
    // Each case adds its settings to those of the cases before it; the thread starts last.
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> settings;
        HxResult result;
        const char* message;
        QNTR::EAction status;
    } cases[] = {
        {{}, HX_S_NO_ROW, "Not found enable value in StationConfigInt: 4C0000", QNTR::eAction_Stop},
        {{{67, 1}}, HX_S_NO_ROW, "Not found WeekMask value in StationConfigInt: 4C0000", QNTR::eAction_Stop},
        {{{69, 0x41}}, HX_S_NO_ROW, "Not found time value in StationConfigInt: 4C0000", QNTR::eAction_Stop},
        {{{67, 0}, {68, 3600}}, HX_OK, "Schedule reboot: bEnable=0, WeekMask=41, time=3600", QNTR::eAction_Stop},
        {{{67, 1}, {68, 86401}}, HX_OK, "Schedule reboot time out of range: 86401", QNTR::eAction_Stop},
        {{{68, 86400}}, HX_OK, "Start schedule reboot thread", QNTR::eAction_Run},
    };
    // The settings are read in the order enable, week mask, time, and the first one missing ends
    // Init with HX_S_NO_ROW. A disabled schedule or a time of 86401 still returns HX_OK, so only
    // the thread status tells that nothing was started.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const auto& s : c.settings)
            Setting(s.first, s.second);
        log.host.Clear();
        EXPECT_EQ(reboot.Init(db), c.result);
        EXPECT_EQ(log.host.Count(c.message), 1u);
        EXPECT_EQ(reboot.GetThreadStatus(), c.status);
    }
    EXPECT_EQ(reboot.GetRebootTime(), 86400u);
    // The log was cleared before the last case, so these lines come from that Init alone. Starting
    // from 0 shows that the disabled 3600 and the rejected 86401 were not stored. The mask is
    // logged in hexadecimal: 0x41 is Sunday and Saturday.
    EXPECT_EQ(log.host.Count("Set schedule reboot time from 0 to 86400"), 1u);
    EXPECT_EQ(log.host.Count("Set schedule reboot WeekMask from 0 to 41"), 1u);
    EXPECT_EQ(Pause(), HX_OK);
    EXPECT_EQ(reboot.GetThreadStatus(), QNTR::eAction_Stop);
}

TEST_F(RebootScheduleTest, TheWorkerChecksAtTheDetectFrequency)
{
    CScheduleReboot& reboot = CScheduleReboot::GetInstance();
    Setting(67, 1);
    Setting(68, 3600);
    Setting(69, 0x7F);
    ASSERT_EQ(reboot.Init(db), HX_OK);
    g_clockReads = 0;
    reboot.SetDetectFrequency(40);
    EXPECT_EQ(reboot.GetDetectFrequency(), 40u);
    // At 40 ms a pass, 500 ms has room for 12.5 of them, hence the upper bound of 13. The lower
    // bound of 5 leaves slack for a busy machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Pause(), HX_OK);
    int reads = g_clockReads;
    EXPECT_GE(reads, 5);
    EXPECT_LE(reads, 13);
    // Three more passes would fit into 120 ms if the worker were still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_LE(g_clockReads - reads, 1);  // paused
    // One log line goes with one clock read. The two totals can be compared only now that the
    // worker is parked.
    EXPECT_EQ(log.host.Count("time interval = 40, dwDayOfWeek = 3"), static_cast<size_t>(g_clockReads.load()));
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

// The host reads the schedule as the suite's server does and runs the check on the machine's own
// clock, with the reboot time a second ahead.
TEST_F(RebootScheduleTest, TheHostStartsTheProgramAtTheRebootTime)
{
    work.write("install/Server/RebootApp.exe", "#!/bin/sh\necho started > '" + marker + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    // The host is a child process, so TestClock has no effect on it. It inherits the scratch
    // working directory and HALVEXA_ETC, and that is how it finds this test's station and install
    // folder.
    auto host = [](const std::string& args, int* status) {
        return hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " --log-level 3 reboot " + args + " 2>&1", status);
    };
    int status = -1;
    std::string out = host("--run 0", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("Not found enable value in StationConfigInt: 4C0000"), std::string::npos) << out;

    Setting(67, 0);
    Setting(68, 0);
    Setting(69, 0x7F);
    out = host("--run 0", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("check: not started"), std::string::npos) << out;

    // Taken after the two earlier host runs, so that they use up none of the window. The child has
    // that one second plus the ten of the window to start and make a pass.
    time_t t = time(nullptr) + 1;
    struct tm local;
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    // Local time, to match the machine clock the host reads. For example, 13:05:09 gives (13 * 60
    // + 5) * 60 + 9 = 47109.
    const uint32_t at = static_cast<uint32_t>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec);
    Setting(67, 1);
    Setting(68, at);
    out = host("--frequency 200 --run 3", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("check: running, reboot time " + std::to_string(at) + " s after midnight, every 200 ms"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("CreateRebootApp success"), std::string::npos) << out;
    EXPECT_TRUE(WaitForFile(marker)) << out;
    host("--run", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
