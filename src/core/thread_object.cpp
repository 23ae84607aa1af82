// Worker thread object. The commanding thread writes the action and the wait time, then sets
// the notify event; the worker reads them after each wait. The two fields are plain 32-bit
// words read and written atomically, so neither side ever sees half a command.
#include <halvexa/thread_object.h>
#include <halvexa/winapi_error.h>

#include <unistd.h>

#include <cstdio>

#include "core/reboot_channel.h"

namespace QNTR {

namespace {

constexpr const char* kSourceFile = "ThreadObject";
constexpr uint32_t kStackSize = 0x100000;
constexpr uint32_t kPriority = 50;
constexpr uint32_t kEndWaitMs = 3000;

#define TO_LOG(level, ...) LogChannel_Log(&g_logScheduleReboot, (level), kSourceFile, __LINE__, __VA_ARGS__)

// Handles appear in messages as 32-bit numbers: "no handle" prints FFFFFFFF.
unsigned HandleBits(const void* handle)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
}

unsigned CurrentThreadId()
{
    return static_cast<unsigned>(gettid());
}

}  // namespace

// Not valid as it stands: IsValid refuses it until pfnProc is set.
TThreadInfo::TThreadInfo()
    : dwWaitTime(0), dwRepeat(0), eAction(eAction_Run), pfnProc(nullptr), pvParam(nullptr),
      hThread(NoThreadHandle()), hNotify(NoEventHandle())
{
}

TThreadInfo& TThreadInfo::operator=(const TThreadInfo& other)
{
    dwWaitTime = other.dwWaitTime;
    dwRepeat = other.dwRepeat;
    eAction = other.eAction;
    pfnProc = other.pfnProc;
    pvParam = other.pvParam;
    hThread = other.hThread;
    hNotify = other.hNotify;
    return *this;
}

// Moves by copying, so the source keeps its handles.
TThreadInfo& TThreadInfo::operator=(TThreadInfo&& other)
{
    return *this = static_cast<const TThreadInfo&>(other);
}

// dwRepeat is 0 for a single call of the procedure or 1 for repeated calls. The cast turns a
// negative action into a large number, so one comparison covers both ends.
bool TThreadInfo::IsValid() const
{
    return dwRepeat <= 1 && static_cast<uint32_t>(eAction) <= eAction_ResetTimer && pfnProc != nullptr;
}

CThreadObject::CThreadObject()
    : m_dwWaitTime(0), m_dwRepeat(0), m_eAction(eAction_Run), m_pfnProc(nullptr), m_pvParam(nullptr),
      m_hThread(NoThreadHandle()), m_hNotify(NoEventHandle())
{
}

// Copies the settings but not the handles: each object keeps its own worker and event. The event
// is not set, so a worker already waiting here sees the new values only after that wait.
CThreadObject& CThreadObject::operator=(const CThreadObject& other)
{
    if (this == &other)
        return *this;
    SetWaitTime(other.GetTimeInterval());
    m_dwRepeat = other.m_dwRepeat;
    SetAction(other.GetStatus());
    m_pfnProc = other.m_pfnProc;
    m_pvParam = other.m_pvParam;
    return *this;
}

// The worker runs on a pointer to this object, so it has to be ended before the members go.
CThreadObject::~CThreadObject()
{
    End();
}

void CThreadObject::SetAction(EAction action)
{
    __atomic_store_n(&m_eAction, static_cast<uint32_t>(action), __ATOMIC_RELEASE);
}

void CThreadObject::SetWaitTime(uint32_t ms)
{
    __atomic_store_n(&m_dwWaitTime, ms, __ATOMIC_RELEASE);
}

EAction CThreadObject::GetStatus() const
{
    return static_cast<EAction>(__atomic_load_n(&m_eAction, __ATOMIC_ACQUIRE));
}

uint32_t CThreadObject::GetTimeInterval() const
{
    return __atomic_load_n(&m_dwWaitTime, __ATOMIC_ACQUIRE);
}

// Stores the settings and starts nothing; the handles in info are ignored. When Start creates a
// worker, it replaces the action given here with eAction_Run.
HxResult CThreadObject::Init(const TThreadInfo& info)
{
    if (!info.IsValid())
        return HX_E_INVALIDARG;
    SetWaitTime(info.dwWaitTime);
    m_dwRepeat = info.dwRepeat;
    SetAction(info.eAction);
    m_pfnProc = info.pfnProc;
    m_pvParam = info.pvParam;
    return HX_OK;
}

HxResult CThreadObject::Start()
{
    TO_LOG(HX_LOG_STATE, "%s: hThread = %X", "QNTR::CThreadObject::Start", HandleBits(m_hThread));
    // With a thread handle present, Start restarts the interval instead of creating a second
    // worker. This is also how a stopped worker resumes.
    if (m_hThread != NoThreadHandle()) {
        ResetTimer(GetTimeInterval());
        return HX_OK;
    }

    // A worker without its event could neither wait nor be reached: it would call the
    // procedure without pause. No event, no thread.
    if (m_hNotify == NoEventHandle()) {
        OSEvent* event = nullptr;
        int rc = OSEvent_Initial(&event, 0);
        if (rc != OS_OK) {
            TO_LOG(HX_LOG_FAILURE, "OSEvent_Initial failed: %X", static_cast<unsigned>(rc));
            WinApi_PrintLastError(kSourceFile, __LINE__);
            return HX_E_UNSPECIFIED;
        }
        // Kept even if the thread cannot be created below: the next Start reuses it, or End
        // releases it as a lone event.
        m_hNotify = event;
    }
    // End leaves eAction_End behind. Without this line a worker started again would quit after its
    // first wait.
    SetAction(eAction_Run);

    OSThreadAttr attr = {kStackSize, this, kPriority, nullptr, &CThreadObject::ThreadProc};
    OSThread* thread = nullptr;
    int rc = OSThread_Initial(&thread, &attr);
    if (rc != OS_OK) {
        TO_LOG(HX_LOG_FAILURE, "OSThread_Initial failed: %X", static_cast<unsigned>(rc));
    } else {
        rc = OSThread_Start(thread);
        if (rc != OS_OK) {
            // An object without a running thread would report a worker that never works.
            TO_LOG(HX_LOG_FAILURE, "OSThread_Start failed: %X", static_cast<unsigned>(rc));
            OSThread_Release(&thread);
        }
    }
    if (!thread) {
        WinApi_PrintLastError(kSourceFile, __LINE__);
        return HX_E_UNSPECIFIED;
    }
    m_hThread = thread;
    return HX_OK;
}

// Takes the caller's line so that the error printed points at the command that failed.
HxResult CThreadObject::Signal(int line)
{
    if (m_hNotify == NoEventHandle() || OSEvent_Set(m_hNotify) != OS_OK) {
        WinApi_PrintLastError(kSourceFile, line);
        return HX_E_UNSPECIFIED;
    }
    return HX_OK;
}

// Pauses the worker without ending it: the thread stays and waits without limit until another
// command sets the event. A procedure already running is not interrupted.
HxResult CThreadObject::Stop()
{
    SetAction(eAction_Stop);
    return Signal(__LINE__);
}

// Both fields are written before the event is set, so the woken worker finds the whole command.
HxResult CThreadObject::ResetTimer(uint32_t ms)
{
    SetAction(eAction_ResetTimer);
    SetWaitTime(ms);
    return Signal(__LINE__);
}

// Meant for the procedure itself, which runs on the worker: no event is needed, since a repeating
// worker reads both fields when its loop comes round.
HxResult CThreadObject::ResetTimerInUserProc(uint32_t ms)
{
    SetAction(eAction_ResetTimer);
    SetWaitTime(ms);
    return HX_OK;
}

void CThreadObject::ReportHandleMismatch(int line)
{
    const char* format = "hThread = %X but hNotify = %X";
    LogChannel_Log(&g_logScheduleReboot, HX_LOG_FAILURE, kSourceFile, line, format, HandleBits(m_hThread),
                   HandleBits(m_hNotify));
    std::printf("\n %s (%d): ", kSourceFile, line);
    std::printf(format, HandleBits(m_hThread), HandleBits(m_hNotify));
    std::fflush(stdout);
}

// Handles an event without a thread, as a Start that failed to create its thread leaves it. The
// event is released, yet the result is an error to report the mismatch.
HxResult CThreadObject::ReleaseLoneEvent()
{
    ReportHandleMismatch(__LINE__);
    OSEvent_Release(&m_hNotify);
    m_hNotify = NoEventHandle();
    return HX_E_UNSPECIFIED;
}

HxResult CThreadObject::End()
{
    if (m_hThread == NoThreadHandle())
        return m_hNotify == NoEventHandle() ? HX_OK : ReleaseLoneEvent();

    if (m_hNotify != NoEventHandle()) {
        SetAction(eAction_End);
        // If the event cannot be set, both handles are kept, so End can be called again.
        if (OSEvent_Set(m_hNotify) != OS_OK) {
            WinApi_PrintLastError(kSourceFile, __LINE__);
            return HX_E_UNSPECIFIED;
        }
    } else {
        ReportHandleMismatch(__LINE__);
    }

    // A worker still busy after the bound is ended by the release's own bounded stop.
    OSThread_Wait(m_hThread, kEndWaitMs, nullptr);
    // The thread goes before the event, because the worker waits on that event until it ends.
    OSThread_Release(&m_hThread);
    m_hThread = NoThreadHandle();

    // The thread is gone by now, but a missing event is still returned as an error.
    if (m_hNotify == NoEventHandle())
        return HX_E_UNSPECIFIED;
    OSEvent_Release(&m_hNotify);
    m_hNotify = NoEventHandle();
    return HX_OK;
}

uint32_t CThreadObject::ThreadProc(void* param)
{
    if (!param) {
        TO_LOG(HX_LOG_FAILURE, "pvParam = NULL in thread: %X", CurrentThreadId());
        return 0;
    }
    CThreadObject* self = static_cast<CThreadObject*>(param);
    TO_LOG(HX_LOG_TRACE, "CThreadObject::ThreadProc start: %X", CurrentThreadId());

    for (;;) {
        EAction action = self->GetStatus();
        // The wait comes before the call: with an interval of 5000 the procedure first runs after
        // about five seconds, not at once.
        uint32_t waitMs = action == eAction_Stop ? OS_INFINITE : self->GetTimeInterval();
        TO_LOG(HX_LOG_TRACE, "CThreadObject::ThreadProc eAction = %d dwWaitTime = %d", static_cast<int>(action),
               static_cast<int>(waitMs));
        // Event or time-out: either way the action decides.
        OSEvent_Wait(self->m_hNotify, waitMs);

        // Read again, because the command that ended the wait may have changed the action since
        // the loop began.
        uint32_t now = __atomic_load_n(&self->m_eAction, __ATOMIC_ACQUIRE);
        switch (now) {
        case eAction_ResetTimer: {
            // Only a reset is cleared: a command that arrived meanwhile stands.
            uint32_t expected = eAction_ResetTimer;
            __atomic_compare_exchange_n(&self->m_eAction, &expected, static_cast<uint32_t>(eAction_Run), false,
                                        __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
            // Waits a full interval again without calling the procedure.
            continue;
        }
        case eAction_End:
            return 0;
        case eAction_Stop:
            continue;
        default:
            if (self->m_pfnProc)
                self->m_pfnProc(self->m_pvParam);
            // A single-shot worker ends itself after one call; m_hThread stays set until End
            // releases it.
            if (self->m_dwRepeat == 0)
                return 0;
        }
    }
}

}  // namespace QNTR
