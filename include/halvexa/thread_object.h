// HALVEXA_CXX_ONLY
// Worker thread object: runs a caller's procedure on a thread of its own, again and again with a
// wait time between calls. The wait is a wait on an event, so Stop, ResetTimer and End reach a
// waiting worker at once. Results are result codes: 0, HX_E_INVALIDARG or HX_E_UNSPECIFIED.
//
// End must not be called from the object's own procedure: it would wait for its own thread.
#pragma once

#include <halvexa/export.h>
#include <halvexa/os.h>
#include <halvexa/result.h>

#include <cstdint>

namespace QNTR {

// Command for the worker, read after each of its waits.
enum EAction : uint32_t {
    eAction_Run = 0,         // call the procedure
    eAction_End = 1,         // leave the loop
    eAction_Stop = 2,        // wait without limit, call nothing
    eAction_ResetTimer = 3,  // start a new full wait, call nothing this time
};

// The work; its result is ignored.
typedef uint32_t (*ThreadProcedure)(void* param);

// Handle value of "no thread" and "no event".
inline OSThread* NoThreadHandle() { return reinterpret_cast<OSThread*>(~uintptr_t(0)); }
inline OSEvent* NoEventHandle() { return reinterpret_cast<OSEvent*>(~uintptr_t(0)); }

// Description of a worker: what to call, how often, and (in an object) its thread and event.
struct HALVEXA_API TThreadInfo {
    uint32_t dwWaitTime;      // milliseconds between two calls
    uint32_t dwRepeat;        // 1: again and again; 0: once, then the thread ends
    EAction eAction;
    ThreadProcedure pfnProc;
    void* pvParam;
    OSThread* hThread;        // NoThreadHandle() when there is none
    OSEvent* hNotify;         // NoEventHandle() when there is none

    TThreadInfo();
    TThreadInfo(const TThreadInfo& other) = default;
    TThreadInfo& operator=(const TThreadInfo& other);
    TThreadInfo& operator=(TThreadInfo&& other);

    // Repeat flag 0 or 1, a known action and a procedure.
    bool IsValid() const;
};

class HALVEXA_API CThreadObject {
public:
    CThreadObject();
    CThreadObject(const CThreadObject&) = delete;
    // Takes the other object's description (wait time, repeat flag, action, procedure and
    // parameter); each object keeps its own thread and event, so no thread has two owners.
    CThreadObject& operator=(const CThreadObject& other);
    ~CThreadObject();  // End

    // Takes the description's first five fields; HX_E_INVALIDARG when it is not valid.
    HxResult Init(const TThreadInfo& info);
    // Creates the event and the thread; the first call comes one wait time later. On an object
    // with a thread it restarts the timer, which resumes a stopped worker.
    HxResult Start();
    // The worker waits without limit and calls nothing until Start or ResetTimer.
    HxResult Stop();
    // Cuts the running wait short; the next call comes one full new wait time later.
    HxResult ResetTimer(uint32_t ms);
    // From inside the procedure: sets the new wait time, which the worker then waits twice
    // before its next call.
    HxResult ResetTimerInUserProc(uint32_t ms);
    // Ends the worker (forcibly after 3000 ms) and frees the thread and the event.
    HxResult End();

    EAction GetStatus() const;
    uint32_t GetTimeInterval() const;

private:
    static uint32_t ThreadProc(void* param);
    void SetAction(EAction action);
    void SetWaitTime(uint32_t ms);
    HxResult Signal(int line);
    void ReportHandleMismatch(int line);
    HxResult ReleaseLoneEvent();

    uint32_t m_dwWaitTime;
    uint32_t m_dwRepeat;
    uint32_t m_eAction;  // an EAction; read and written atomically, as the worker reads it
    ThreadProcedure m_pfnProc;
    void* m_pvParam;
    OSThread* m_hThread;
    OSEvent* m_hNotify;
};

}  // namespace QNTR
