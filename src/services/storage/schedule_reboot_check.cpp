// The check of the scheduled reboot, run on its worker, and the launch of the reboot program.
#include "services/storage/schedule_reboot_check.h"

#include <halvexa/registry.h>
#include <halvexa/winapi_error.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "services/storage/schedule_reboot_log.h"
#include "plat.h"
#include "plat_process.h"

namespace QNTR {

namespace {

constexpr const char* kProgram = "\\Server\\RebootApp.exe";
constexpr uint32_t kInstallPathSize = 260;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kWindowSeconds = 10;
constexpr uint32_t kAfterLaunchMs = 77000;
constexpr uint32_t kRetryMs = 11;
constexpr uint32_t kEndWaitMs = 3000;

int MachineClock(OSDateTime* now)
{
    return OSTime_GetLocalTime(now);
}

ScheduleRebootClock g_clock = MachineClock;

ScheduleRebootClock CurrentClock()
{
    return __atomic_load_n(&g_clock, __ATOMIC_ACQUIRE);
}

// Logs a launch that did not happen and gives its result.
HxResult LaunchFailed(const char* path, uint32_t error, void** slot)
{
    char text[1024];
    WinApi_FormatError(error, text, sizeof text);
    SR_LOG(HX_LOG_FAILURE, "CreateProcess failed: %s, [%u] %s", path, error, text);
    *slot = nullptr;
    return HX_E_UNSPECIFIED;
}

}  // namespace

ScheduleRebootClock ScheduleReboot_SetClock(ScheduleRebootClock clock)
{
    return __atomic_exchange_n(&g_clock, clock ? clock : MachineClock, __ATOMIC_ACQ_REL);
}

HxResult ScheduleReboot_CreateRebootApp(void** slot)
{
    if (!slot)
        return HX_E_INVALIDARG;
    if (*slot)
        return HX_E_HANDLE;
    char install[kInstallPathSize] = "";
    char path[kInstallPathSize + 32];
    uint32_t error = static_cast<uint32_t>(Install_GetPath(install, sizeof install));
    std::snprintf(path, sizeof path, "%s%s", install, kProgram);
    if (error != 0)
        return LaunchFailed(path, error, slot);
    char program[4096];
    error = Plat_HostPath(path, program, sizeof program);
    PlatProcess* process = nullptr;
    if (error == 0)
        error = Plat_Spawn(program, &process);
    if (error != 0)
        return LaunchFailed(path, error, slot);
    *slot = process;
    return HX_OK;
}

void ScheduleReboot_EndRebootApp(void** slot)
{
    auto* process = static_cast<PlatProcess*>(*slot);
    Plat_ProcessTerminate(process, 0);
    Plat_ProcessWait(process, kEndWaitMs);
    ScheduleReboot_CloseRebootApp(slot);
}

void ScheduleReboot_CloseRebootApp(void** slot)
{
    Plat_ProcessClose(static_cast<PlatProcess*>(*slot));
    *slot = nullptr;
}

uint32_t ScheduleReboot_Check(void* param)
{
    auto* p = static_cast<TScheduleRebootParam*>(param);
    OSDateTime date;
    std::memset(&date, 0, sizeof date);
    // An unreadable clock is no reason to reboot: the pass counts as a day off.
    const bool known = CurrentClock()(&date) == 0;
    const uint32_t now = (date.hour * 60u + date.minute) * 60u + date.second;
    const uint32_t rebootTime = LoadWord(p->dwRebootTime);
    const uint32_t weekMask = LoadWord(p->dwWeekMask);
    CThreadObject* thread = p->pThread;

    if (known && date.dayOfWeek < 32 && (weekMask & (1u << date.dayOfWeek))) {
        int64_t diff = static_cast<int64_t>(now) - rebootTime;
        if (diff < 0)
            diff += kSecondsPerDay;
        if (diff >= 0 && diff < kWindowSeconds) {
            thread->ResetTimerInUserProc(kAfterLaunchMs);
            HxResult rc = ScheduleReboot_CreateRebootApp(&p->hRebootApp);
            if (rc != HX_OK) {
                SR_LOG(HX_LOG_FAILURE, "CreateRebootApp failed: %X", static_cast<unsigned>(rc));
                thread->ResetTimerInUserProc(kRetryMs);
            } else {
                SR_LOG(HX_LOG_STATE, "CreateRebootApp success");
            }
        } else if (LoadWord(p->dwCheckFrequency) != thread->GetTimeInterval()) {
            thread->ResetTimerInUserProc(LoadWord(p->dwCheckFrequency));
            if (p->hRebootApp) {
                SR_LOG(HX_LOG_FAILURE, "RebootApp does not run in the valid reboot range");
                ScheduleReboot_EndRebootApp(&p->hRebootApp);
            }
        }
    }
    SR_LOG(HX_LOG_TRACE,
           "In ScheduleRebootThreadProc[%d]: CurTime = %lu, reboot time = %lu, time interval = %d, dwDayOfWeek = %d",
           static_cast<int>(gettid()), static_cast<unsigned long>(now), static_cast<unsigned long>(rebootTime),
           static_cast<int>(thread->GetTimeInterval()), static_cast<int>(date.dayOfWeek));
    return 0;
}

}  // namespace QNTR
