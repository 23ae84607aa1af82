// The scheduled-reboot singleton: reads the schedule from the station and runs the check on its
// worker thread object.
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/schedule_reboot.h>

#include "services/storage/schedule_reboot_log.h"
#include "services/storage/schedule_reboot_check.h"

namespace QNTR {

namespace {

constexpr uint32_t kDefaultFrequencyMs = 5000;
constexpr uint32_t kLatestRebootTime = 86400;

constexpr uint32_t kCfgEnable = 67;
constexpr uint32_t kCfgRebootTime = 68;
constexpr uint32_t kCfgWeekMask = 69;

uint32_t CheckProc(void* param)
{
    return ScheduleReboot_Check(param);
}

// Reads one setting; a missing one is named in the log by what it is.
HxResult ReadSetting(MainDB* db, uint32_t id, const char* missingFormat, uint32_t* value)
{
    HxResult rc = MainDB_GetStationConfigInt(db, id, value);
    if (rc == HX_S_NO_ROW)
        LogChannel_Log(&g_logScheduleReboot, HX_LOG_FAILURE, kScheduleRebootSource, __LINE__, missingFormat,
                       static_cast<unsigned>(rc));
    else if (rc != HX_OK)
        SR_LOG(HX_LOG_FAILURE, "MainDB_GetStationConfigInt fail: %X", static_cast<unsigned>(rc));
    return rc;
}

// Created while the library loads, so that it exists before the host calls anything.
[[maybe_unused]] CScheduleReboot& g_loaded = CScheduleReboot::GetInstance();

}  // namespace

CScheduleReboot& CScheduleReboot::GetInstance()
{
    static CScheduleReboot instance;
    return instance;
}

CScheduleReboot::CScheduleReboot() : m_dwDetectFrequency(kDefaultFrequencyMs)
{
    m_param.pThread = &m_thread;
    m_param.dwRebootTime = 0;
    m_param.dwWeekMask = 0;
    m_param.dwCheckFrequency = kDefaultFrequencyMs;
    m_param.hRebootApp = nullptr;
    TThreadInfo info;
    info.dwWaitTime = kDefaultFrequencyMs;
    info.dwRepeat = 1;
    info.eAction = eAction_Stop;
    info.pfnProc = CheckProc;
    info.pvParam = &m_param;
    m_thread.Init(info);
}

CScheduleReboot::~CScheduleReboot()
{
    m_thread.End();
    // The program keeps running: only the record of it goes with the library.
    if (m_param.hRebootApp)
        ScheduleReboot_CloseRebootApp(&m_param.hRebootApp);
}

HxResult CScheduleReboot::Init(void* db)
{
    if (!db)
        return HX_E_HANDLE;
    auto* mainDb = static_cast<MainDB*>(db);
    uint32_t enable = 0, weekMask = 0, rebootTime = 0;
    HxResult rc = ReadSetting(mainDb, kCfgEnable, "Not found enable value in StationConfigInt: %X", &enable);
    if (rc == HX_OK)
        rc = ReadSetting(mainDb, kCfgWeekMask, "Not found WeekMask value in StationConfigInt: %X", &weekMask);
    if (rc == HX_OK)
        rc = ReadSetting(mainDb, kCfgRebootTime, "Not found time value in StationConfigInt: %X", &rebootTime);
    if (rc != HX_OK)
        return rc;
    SR_LOG(HX_LOG_STATE, "Schedule reboot: bEnable=%d, WeekMask=%X, time=%lu", static_cast<int>(enable), weekMask,
           static_cast<unsigned long>(rebootTime));
    if (enable == 0)
        return HX_OK;
    if (rebootTime > kLatestRebootTime) {
        SR_LOG(HX_LOG_FAILURE, "Schedule reboot time out of range: %d", static_cast<int>(rebootTime));
        return HX_OK;
    }
    SetRebootTime(rebootTime);
    SetRebootWeekMask(weekMask);
    return StartThread();
}

void CScheduleReboot::SetRebootTime(uint32_t seconds)
{
    SR_LOG(HX_LOG_STATE, "Set schedule reboot time from %lu to %lu",
           static_cast<unsigned long>(LoadWord(m_param.dwRebootTime)), static_cast<unsigned long>(seconds));
    StoreWord(m_param.dwRebootTime, seconds);
}

void CScheduleReboot::SetRebootWeekMask(uint32_t mask)
{
    SR_LOG(HX_LOG_STATE, "Set schedule reboot WeekMask from %X to %X", LoadWord(m_param.dwWeekMask), mask);
    StoreWord(m_param.dwWeekMask, mask);
}

void CScheduleReboot::SetDetectFrequency(uint32_t ms)
{
    StoreWord(m_dwDetectFrequency, ms);
    StoreWord(m_param.dwCheckFrequency, ms);
    m_thread.ResetTimer(ms);
}

uint32_t CScheduleReboot::GetDetectFrequency() const
{
    return LoadWord(m_dwDetectFrequency);
}

uint32_t CScheduleReboot::GetRebootTime() const
{
    return LoadWord(m_param.dwRebootTime);
}

HxResult CScheduleReboot::StartThread()
{
    SR_LOG(HX_LOG_STATE, "Start schedule reboot thread");
    return m_thread.Start();
}

HxResult CScheduleReboot::PauseThread()
{
    SR_LOG(HX_LOG_STATE, "Pause schedule reboot thread");
    return m_thread.Stop();
}

EAction CScheduleReboot::GetThreadStatus() const
{
    return m_thread.GetStatus();
}

}  // namespace QNTR
