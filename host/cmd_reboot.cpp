// reboot: reads the station's reboot schedule as the suite's server does at start, and lets the
// check run for a while on the machine's own clock.
#include <halvexa/maindb.h>
#include <halvexa/schedule_reboot.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "host.h"
#include "host_args.h"

namespace {

struct Options {
    std::string db = "station";
    long frequencyMs = 0;  // 0: keep the detect frequency
    long runSeconds = 0;
};
Options g_options;

// What the check did, told by the library's messages on the channel "ScheduleReboot" (the host
// sees every message it writes). Kept for the life of the process: a message may be on its
// way while the command ends.
struct Launches {
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
};
Launches& launches()
{
    static Launches& l = *new Launches;
    return l;
}

void watchLaunch(void*, const char*, const char* text)
{
    const bool started = !std::strcmp(text, "CreateRebootApp success");
    if (!started && std::strncmp(text, "CreateRebootApp failed", 22) != 0)
        return;
    Launches& l = launches();
    std::lock_guard<std::mutex> guard(l.lock);
    std::printf(started ? "reboot program started\n" : "reboot program not started: %s\n", text);
    std::fflush(stdout);
    l.started += started ? 1 : 0;
    l.changed.notify_all();
}

// Lets the check run for up to seconds; it ends once the reboot program has been started, after
// which nothing is left for the check to do.
void runCheck(long seconds)
{
    Launches& l = launches();
    std::printf("waiting up to %ld s for the reboot time\n", seconds);
    std::fflush(stdout);
    std::unique_lock<std::mutex> guard(l.lock);
    if (!l.changed.wait_for(guard, std::chrono::seconds(seconds), [&] { return l.started > 0; }))
        std::printf("waited %ld s: the reboot program was not started\n", seconds);
    std::fflush(stdout);
}

void declareReboot(HostArgs& args)
{
    args.Text("--db", &g_options.db)
        .Number("--frequency", 1, 86400000, &g_options.frequencyMs)
        .Number("--run", 0, 86400 * 7, &g_options.runSeconds);
}

int runReboot(HostContext& ctx)
{
    const Options& o = g_options;
    Host_EnterStation();
    MainDB* db = nullptr;
    if (Host_OpenDatabase(&db, o.db, MAINDB_KIND_MAIN) != 0)
        return 1;
    HostLog_Watch(ctx, "ScheduleReboot", 3, &watchLaunch, nullptr);
    QNTR::CScheduleReboot& reboot = QNTR::CScheduleReboot::GetInstance();
    HxResult rc = reboot.Init(db);
    MainDB_CloseTransaction(&db);  // the schedule is read once; the check needs no database
    if (rc != HX_OK) {  // a missing setting is no failure code, but nothing was started
        HostLog_Watch(ctx, nullptr, 0, nullptr, nullptr);
        return Host_Fail("reading the schedule", rc);
    }
    std::printf("result: %s\n", Host_Code(rc).c_str());
    // Init starts the check only for an enabled schedule whose time is in range.
    const bool started = reboot.GetThreadStatus() == QNTR::eAction_Run;
    if (started && o.frequencyMs > 0)
        reboot.SetDetectFrequency(static_cast<uint32_t>(o.frequencyMs));
    if (started)
        std::printf("check: running, reboot time %u s after midnight, every %u ms\n", reboot.GetRebootTime(),
                    reboot.GetDetectFrequency());
    else
        std::printf("check: not started\n");
    std::fflush(stdout);
    if (started) {
        if (o.runSeconds > 0)
            runCheck(o.runSeconds);
        reboot.PauseThread();
    }
    HostLog_Watch(ctx, nullptr, 0, nullptr, nullptr);
    return 0;
}

}  // namespace

HOST_COMMAND(reboot, "reboot", "read the station's reboot schedule and run its check for a while",
             "[--db NAME] [--frequency MS] [--run SECONDS]",
             "  --db NAME          the main database (default station)\n"
             "  --frequency MS     check every MS milliseconds instead of every 5000\n"
             "  --run SECONDS      let the check run up to this long (default 0); the host leaves as\n"
             "                     soon as the reboot program was started, printing each attempt\n"
             "  The schedule is the station's integer settings 67 (enable), 68 (seconds after local\n"
             "  midnight) and 69 (week mask, bit 0 Sunday); in the ten seconds from the reboot time\n"
             "  on, the check starts Server/RebootApp.exe of INSTALL_PATH. Exits 1 when the\n"
             "  database cannot be opened (it is never created) or the schedule cannot be read.\n",
             declareReboot, runReboot);
