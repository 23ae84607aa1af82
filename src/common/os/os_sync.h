// Small pieces shared by the OS layer's sources: a mutex guard that also unlocks when an ended
// thread unwinds, deadlines on the monotonic clock, and the waits that a stop can end.
//
// A thread started by OSThread_Start that its owner gives up on (the stop's bound ran out) is
// asked to end: every wait and sleep of this layer looks at the request at least every
// kStopPollMs and ends the thread there with pthread_exit, which unwinds its stack and runs
// its cleanups. Only a thread blocked elsewhere needs the harder pthread_cancel.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

// The frames in which a thread can be ended carry no sanitizer redzones: the address sanitizer
// runtime of this toolchain misreads the stack at the first cleanup of an unwinding thread when
// the frames below it left redzones behind.
#define OS_CANCELLABLE_FRAME __attribute__((no_sanitize_address))

namespace os_detail {

constexpr uint32_t kStopPollMs = 50;

class MutexGuard {
public:
    explicit MutexGuard(pthread_mutex_t* m) : m_m(m) { pthread_mutex_lock(m_m); }
    ~MutexGuard() { pthread_mutex_unlock(m_m); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    pthread_mutex_t* m_m;
};

// A condition variable that times its waits on CLOCK_MONOTONIC, so that setting the wall clock
// neither shortens nor stretches them. 0, or an errno value.
int CondInit(pthread_cond_t* cond);

// The monotonic time ms milliseconds from now.
timespec DeadlineAfter(uint32_t ms);

// The calling thread's end request (null on threads this layer did not start).
void SetStopRequest(const std::atomic<bool>* request);

// Waits on cond (its mutex held) until *flag is set or timeoutMs passed (0xFFFFFFFF: no
// bound). Returns *flag. Ends the calling thread when its owner asked it to end.
bool CondWaitFlag(pthread_cond_t* cond, pthread_mutex_t* m, uint32_t timeoutMs, const bool* flag);

// Sleeps ms milliseconds; ends the calling thread when its owner asked it to end.
void Sleep(uint32_t ms);

}  // namespace os_detail
