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

namespace {

struct Options {
    std::string db = "station";
    long frequencyMs = 0;  // 0: keep the detect frequency
    long runSeconds = 0;
};

bool parseNumber(const char* text, long low, long high, long* value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--db" && hasValue)
            o.db = argv[++i];
        else if (a == "--frequency" && hasValue) {
            if (!parseNumber(argv[++i], 1, 86400000, &o.frequencyMs))
                return false;
        } else if (a == "--run" && hasValue) {
            if (!parseNumber(argv[++i], 0, 86400 * 7, &o.runSeconds))
                return false;
        } else
            return false;
    }
    return true;
}

int runReboot(HostContext&, int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "halvexa-host reboot: [--db NAME] [--frequency MS] [--run SECONDS]\n");
        return 2;
    }
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc = MainDB_OpenByKind(&db, "halvexa-host", 0, o.db.c_str(), "", "", nullptr, MAINDB_KIND_MAIN);
    if (rc != HX_OK) {
        std::printf("MainDB_OpenByKind: 0x%08x\n", static_cast<uint32_t>(rc));
        return 1;
    }
    QNTR::CScheduleReboot& reboot = QNTR::CScheduleReboot::GetInstance();
    rc = reboot.Init(db);
    MainDB_CloseTransaction(&db);  // the schedule is read once; the check needs no database
    std::printf("result: 0x%08x\n", static_cast<uint32_t>(rc));
    if (rc != HX_OK)  // a missing setting is no failure code, but nothing was started
        return 1;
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
             "  database cannot be opened or the schedule cannot be read.\n",
             runReboot);
