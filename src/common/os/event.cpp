// Auto-reset events: a flag under a mutex; a wait that finds the flag set clears it, so one Set
// releases exactly one waiter.
#include <halvexa/os.h>
#include <halvexa/result.h>

#include <cstdlib>
#include <memory>

#include "common/os/os_sync.h"

using os_detail::MutexGuard;

struct OSEvent {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool signalled;
};

extern "C" {

int OSEvent_Initial(OSEvent** event, int initialState)
{
    if (!event)
        return OS_FAIL;
    auto* ev = static_cast<OSEvent*>(ZeroAlloc(sizeof(OSEvent)));
    if (!ev)
        return OS_FAIL;
    if (pthread_mutex_init(&ev->mutex, nullptr) != 0) {
        std::free(ev);
        return OS_FAIL;
    }
    if (os_detail::CondInit(&ev->cond) != 0) {
        pthread_mutex_destroy(&ev->mutex);
        std::free(ev);
        return OS_FAIL;
    }
    ev->signalled = initialState != 0;
    *event = ev;
    return OS_OK;
}

int OSEvent_Set(OSEvent* event)
{
    if (!event)
        return OS_FAIL;
    MutexGuard g(&event->mutex);
    event->signalled = true;
    pthread_cond_signal(&event->cond);
    return OS_OK;
}

int OSEvent_Reset(OSEvent* event)
{
    if (!event)
        return OS_FAIL;
    MutexGuard g(&event->mutex);
    event->signalled = false;
    return OS_OK;
}

OS_CANCELLABLE_FRAME
int OSEvent_Wait(OSEvent* event, uint32_t timeoutMs)
{
    if (!event)
        return OS_FAIL;
    MutexGuard g(&event->mutex);
    if (!os_detail::CondWaitFlag(&event->cond, &event->mutex, timeoutMs, &event->signalled))
        return OS_FAIL;
    event->signalled = false;
    return OS_OK;
}

int OSEvent_Release(OSEvent** event)
{
    if (!event || !*event)
        return OS_OK;
    pthread_cond_destroy(&(*event)->cond);
    pthread_mutex_destroy(&(*event)->mutex);
    std::free(*event);
    *event = nullptr;
    return OS_OK;
}

void OS_Sleep(uint32_t ms)
{
    os_detail::Sleep(ms);
}

// Polls rather than blocks: an event has no list of waiters to join. The flag block is owned
// by a guard so that a thread ended inside the wait still frees it.
OS_CANCELLABLE_FRAME
uint32_t OS_WaitMultiple(uint32_t count, OSEvent* const* events, int waitAll, uint32_t timeoutMs)
{
    if (!events && count > 0)
        return OS_WAIT_FAILED;
    std::unique_ptr<uint32_t, decltype(&std::free)> seen(static_cast<uint32_t*>(ZeroAlloc(sizeof(uint32_t) * count)),
                                                         &std::free);
    if (!seen)
        return OS_WAIT_FAILED;
    uint32_t* flags = seen.get();
    uint32_t start = 0, now = 0;
    OSTime_GetTickMs(&start);
    now = start;
    // Unsigned difference: right across the wrap of the millisecond counter.
    while (now - start < timeoutMs) {
        uint32_t flagged = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!flags[i] && (!events[i] || OSEvent_Wait(events[i], 0) == OS_OK)) {
                if (!waitAll)
                    return i;
                flags[i] = 1;
            }
            flagged += flags[i];
        }
        if (waitAll && flagged == count)
            return 0;
        OS_Sleep(20);
        OSTime_GetTickMs(&now);
    }
    return OS_WAIT_TIMEOUT;
}

}  // extern "C"
