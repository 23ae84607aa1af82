// reboot: reads the station's reboot schedule as the suite's server does at start, and lets the
// check run for a while on the machine's own clock.
#include <halvexa/maindb.h>
#include <halvexa/schedule_reboot.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host.h"
#include "host_args.h"

namespace {

struct Options {
    std::string db = "station";
    long frequencyMs = 0;  // 0: keep the detect frequency
    long runSeconds = 0;
};
Options g_options;

void declareReboot(HostArgs& args)
{
    args.Text("--db", &g_options.db)
        .Number("--frequency", 1, 86400000, &g_options.frequencyMs)
        .Number("--run", 0, 86400 * 7, &g_options.runSeconds);
}

int runReboot(HostContext&)
{
    const Options& o = g_options;
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc = MainDB_OpenByKind(&db, "halvexa-host", 0, o.db.c_str(), "", "", nullptr, MAINDB_KIND_MAIN);
    if (rc != HX_OK)
        return Host_Fail("MainDB_OpenByKind", rc);
    QNTR::CScheduleReboot& reboot = QNTR::CScheduleReboot::GetInstance();
    rc = reboot.Init(db);
    MainDB_CloseTransaction(&db);  // the schedule is read once; the check needs no database
    if (rc != HX_OK)  // a missing setting is no failure code, but nothing was started
        return Host_Fail("reading the schedule", rc);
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
        std::this_thread::sleep_for(std::chrono::seconds(o.runSeconds));
        reboot.PauseThread();
    }
    return 0;
}

}  // namespace

HOST_COMMAND(reboot, "reboot", "read the station's reboot schedule and run its check for a while",
             "  --db NAME          the main database (default station)\n"
             "  --frequency MS     check every MS milliseconds instead of every 5000\n"
             "  --run SECONDS      let the check run this long before the host leaves (default 0)\n"
             "  The schedule is the station's integer settings 67 (enable), 68 (seconds after local\n"
             "  midnight) and 69 (week mask, bit 0 Sunday); in the ten seconds from the reboot time\n"
             "  on, the check starts Server/RebootApp.exe of INSTALL_PATH. Exits 1 when the\n"
             "  database cannot be opened (it is never created) or the schedule cannot be read.\n",
             declareReboot, runReboot);
