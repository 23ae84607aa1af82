// HALVEXA_CXX_ONLY
// Scheduled reboot: once on each chosen day of the week, at a chosen time of day, the server
// starts the suite's reboot program ("\Server\RebootApp.exe" under the installation folder) and
// leaves the reboot to it. The schedule comes from the station's integer settings 67 (enable),
// 68 (seconds after local midnight, at most 86400) and 69 (week mask, bit 0 Sunday .. bit 6
// Saturday). A worker checks the local clock every few seconds; the ten seconds from the reboot
// time on are the reboot window.
//
// One instance exists, created when the library loads and destroyed when it unloads.
#pragma once

#include <halvexa/export.h>
#include <halvexa/result.h>
#include <halvexa/thread_object.h>

#include <cstdint>

namespace QNTR {

// What the check reads and writes on the worker. The reboot time and the week mask are set by
// the host's thread and read by the worker, whole words at a time.
struct TScheduleRebootParam {
    CThreadObject* pThread;
    uint32_t dwRebootTime;      // seconds after local midnight
    uint32_t dwWeekMask;        // bit d: reboot on day d, 0 = Sunday
    uint32_t dwCheckFrequency;  // the wait time restored outside the window
    void* hRebootApp;           // the launched reboot program, null when none is recorded
};

class HALVEXA_API CScheduleReboot {
public:
    static CScheduleReboot& GetInstance();

    // Reads the schedule from the station (db: a MainDB*) and, when it is enabled and its time
    // is in range, starts the check. HX_E_HANDLE for a null handle; the database layer's code
    // when a setting cannot be read (HX_S_NO_ROW when it is missing).
    HxResult Init(void* db);

    void SetRebootTime(uint32_t seconds);
    void SetRebootWeekMask(uint32_t mask);
    // Checks every ms milliseconds from now on.
    void SetDetectFrequency(uint32_t ms);
    uint32_t GetDetectFrequency() const;
    uint32_t GetRebootTime() const;

    HxResult StartThread();
    // The worker waits without limit until StartThread.
    HxResult PauseThread();
    EAction GetThreadStatus() const;

    CScheduleReboot(const CScheduleReboot&) = delete;
    CScheduleReboot& operator=(const CScheduleReboot&) = delete;

private:
    CScheduleReboot();
    ~CScheduleReboot();

    uint32_t m_dwDetectFrequency;
    CThreadObject m_thread;
    TScheduleRebootParam m_param;
};

}  // namespace QNTR
