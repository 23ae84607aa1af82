#include "common/os/os_sync.h"

#include <cerrno>

namespace os_detail {

namespace {

thread_local const std::atomic<bool>* t_stopRequest = nullptr;

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool Passed(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return !Before(now, deadline);
}

// The next moment to look at the end request: the poll interval, or the deadline if sooner.
timespec NextLook(const timespec* deadline)
{
    timespec next = DeadlineAfter(kStopPollMs);
    return deadline && Before(*deadline, next) ? *deadline : next;
}

OS_CANCELLABLE_FRAME
void EndIfRequested(const std::atomic<bool>* request)
{
    if (request && request->load(std::memory_order_acquire))
        pthread_exit(PTHREAD_CANCELED);
}

}  // namespace

int CondInit(pthread_cond_t* cond)
{
    pthread_condattr_t attr;
    int rc = pthread_condattr_init(&attr);
    if (rc != 0)
        return rc;
    rc = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (rc == 0)
        rc = pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
    return rc;
}

timespec DeadlineAfter(uint32_t ms)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

void SetStopRequest(const std::atomic<bool>* request)
{
    t_stopRequest = request;
}

OS_CANCELLABLE_FRAME
bool CondWaitFlag(pthread_cond_t* cond, pthread_mutex_t* m, uint32_t timeoutMs, const bool* flag)
{
    const std::atomic<bool>* request = t_stopRequest;
    bool bounded = timeoutMs != 0xFFFFFFFFu;
    timespec deadline = bounded ? DeadlineAfter(timeoutMs) : timespec{};
    while (!*flag) {
        if (!request) {
            if (!bounded)
                pthread_cond_wait(cond, m);
            else if (pthread_cond_timedwait(cond, m, &deadline) == ETIMEDOUT)
                return *flag;
            continue;
        }
        EndIfRequested(request);
        timespec next = NextLook(bounded ? &deadline : nullptr);
        if (pthread_cond_timedwait(cond, m, &next) == ETIMEDOUT && bounded && Passed(deadline))
            return *flag;
    }
    return true;
}

OS_CANCELLABLE_FRAME
void Sleep(uint32_t ms)
{
    const std::atomic<bool>* request = t_stopRequest;
    timespec deadline = DeadlineAfter(ms);
    do {
        EndIfRequested(request);
        timespec next = request ? NextLook(&deadline) : deadline;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    } while (!Passed(deadline));
}

}  // namespace os_detail
