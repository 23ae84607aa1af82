// Thread objects. The object is shared by its owner and its running thread, each holding one
// reference; whichever lets go last frees it. A thread is created held back at a gate and let
// through once its priority is applied, as creation in the suspended state does elsewhere.
//
// A thread that does not return within the stop's bound is ended: first by asking, which ends
// it in the next wait or sleep of this layer (os_sync.h), then, when it sits elsewhere, by
// pthread_cancel at its next cancellation point. Either way it unwinds, and the guard in its
// body drops its reference on the way out, so the object is freed once, by whichever side is
// last. A thread that reaches neither cannot be ended from outside; it is left detached with
// its own reference, so it never touches freed memory.
#include <halvexa/os.h>
#include <halvexa/result.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "common/os/os_priority.h"
#include "common/os/os_sync.h"
#include "common/os/os_tls.h"
#include "common/log/log_channel.h"

using os_detail::MutexGuard;

namespace {

constexpr uint32_t kStopWaitMs = 3000;
// How long a thread asked to end is given to reach one of this layer's waits.
constexpr uint32_t kAskGraceMs = 2 * os_detail::kStopPollMs;
// How long a cancelled thread is given to reach a cancellation point and unwind.
constexpr uint32_t kCancelGraceMs = 1000;

}  // namespace

struct OSThread {
    pthread_t handle;
    bool hasHandle;  // the handle is "null" until started and again after the stop
    uint32_t tid;
    std::atomic<uint32_t> priority;
    std::atomic<uint32_t> suspended;  // 1 until let through the gate, and again once returned
    uint32_t stackSize;
    void* param;
    uint32_t result;
    OSThreadProc proc;
    std::atomic<int32_t> refs;
    std::atomic<bool> endRequested;  // the owner gave up waiting
    bool started;  // a thread has taken the thread's reference

    // Under lock: the running thread's id is known, the gate is open, the procedure is over.
    pthread_mutex_t lock;
    pthread_cond_t cond;
    bool tidReady;
    bool gateOpen;
    bool done;
};

namespace {

void FreeObject(OSThread* t)
{
    pthread_cond_destroy(&t->cond);
    pthread_mutex_destroy(&t->lock);
    t->~OSThread();
    std::free(t);
}

void DropRef(OSThread* t)
{
    if (t->refs.fetch_sub(1, std::memory_order_acq_rel) < 2)
        FreeObject(t);
}

void MarkDone(OSThread* t)
{
    MutexGuard g(&t->lock);
    t->done = true;
    pthread_cond_broadcast(&t->cond);
}

// Lives on the running thread's stack: on a normal return it records the result; on the unwind
// of a cancelled (or self-exited) thread it runs from the destructor. Either way the thread's
// reference is dropped exactly once.
class ThreadExit {
public:
    explicit ThreadExit(OSThread* t) : m_t(t) {}
    ~ThreadExit()
    {
        if (!m_finished)
            Finish();
    }
    ThreadExit(const ThreadExit&) = delete;
    ThreadExit& operator=(const ThreadExit&) = delete;

    void Returned(uint32_t result)
    {
        m_t->suspended.store(1, std::memory_order_release);
        {
            MutexGuard g(&m_t->lock);
            m_t->result = result;
        }
        Finish();
    }

private:
    void Finish()
    {
        m_finished = true;
        os_detail::SetStopRequest(nullptr);
        OSTls_Store(nullptr);
        MarkDone(m_t);
        DropRef(m_t);
    }

    OSThread* m_t;
    bool m_finished = false;
};

OS_CANCELLABLE_FRAME
void* ThreadMain(void* arg)
{
    auto* t = static_cast<OSThread*>(arg);
    ThreadExit exit(t);
    OSTls_Store(t);
    os_detail::SetStopRequest(&t->endRequested);
    {
        MutexGuard g(&t->lock);
        t->tid = static_cast<uint32_t>(gettid());
        t->tidReady = true;
        pthread_cond_broadcast(&t->cond);
        while (!t->gateOpen)
            pthread_cond_wait(&t->cond, &t->lock);
    }
    exit.Returned(t->proc(t->param));
    return nullptr;
}

bool WaitDone(OSThread* t, uint32_t timeoutMs)
{
    MutexGuard g(&t->lock);
    return os_detail::CondWaitFlag(&t->cond, &t->lock, timeoutMs, &t->done);
}

// Ends a thread that outlived the stop's bound. True when it has ended and been joined.
bool EndThread(OSThread* t)
{
    t->endRequested.store(true, std::memory_order_release);
    bool ended = WaitDone(t, kAskGraceMs);
    if (!ended) {
        pthread_cancel(t->handle);
        ended = WaitDone(t, kCancelGraceMs);
    }
    if (ended) {
        pthread_join(t->handle, nullptr);
        return true;
    }
    HX_LOG(g_logHalvexa, HX_LOG_FAILURE, "OSThread: thread %u did not end after %u ms and was left running",
           t->tid, kStopWaitMs + kAskGraceMs + kCancelGraceMs);
    pthread_detach(t->handle);
    return false;
}

int StopThread(OSThread* t, uint32_t waitMs)
{
    if (!t->hasHandle)
        return OS_FAIL;
    OSThread_Resume(t);
    if (pthread_equal(pthread_self(), t->handle)) {
        // Called from its own procedure: nobody is left to join it.
        pthread_detach(t->handle);
    } else {
        if (WaitDone(t, waitMs))
            pthread_join(t->handle, nullptr);
        else
            EndThread(t);
        t->suspended.store(1, std::memory_order_release);
    }
    t->hasHandle = false;
    return OS_OK;
}

int ReleaseThread(OSThread** thread, uint32_t waitMs)
{
    if (!thread || !*thread)
        return OS_E_INVALIDARG;
    OSThread* t = *thread;
    *thread = nullptr;
    StopThread(t, waitMs);
    // An object that never ran a thread still holds the thread's reference: let go of both.
    if (!t->started)
        t->refs.fetch_sub(1, std::memory_order_acq_rel);
    DropRef(t);
    return OS_OK;
}

void OpenGate(OSThread* t)
{
    MutexGuard g(&t->lock);
    t->gateOpen = true;
    pthread_cond_broadcast(&t->cond);
}

}  // namespace

extern "C" {

int OSThread_Initial(OSThread** thread, const OSThreadAttr* attr)
{
    if (!thread || !attr || !attr->proc)
        return OS_E_INVALIDARG;
    void* mem = ZeroAlloc(sizeof(OSThread));
    if (!mem)
        return OS_E_NOMEM;
    auto* t = new (mem) OSThread();
    if (pthread_mutex_init(&t->lock, nullptr) != 0) {
        t->~OSThread();
        std::free(mem);
        return OS_FAIL;
    }
    if (os_detail::CondInit(&t->cond) != 0) {
        pthread_mutex_destroy(&t->lock);
        t->~OSThread();
        std::free(mem);
        return OS_FAIL;
    }
    t->priority.store(std::min<uint32_t>(attr->priority, 255));
    t->suspended.store(1);
    t->stackSize = attr->stackSize;
    t->param = attr->param;
    t->proc = attr->proc;
    t->refs.store(2);
    *thread = t;
    return OS_OK;
}

int OSThread_Start(OSThread* t)
{
    if (!t)
        return OS_E_INVALIDARG;
    if (t->hasHandle || t->started)
        return OS_FAIL;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return OS_FAIL;
    if (t->stackSize) {
        long page = sysconf(_SC_PAGESIZE);
        size_t size = std::max<size_t>(t->stackSize, PTHREAD_STACK_MIN);
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attr, size);
    }
    {
        MutexGuard g(&t->lock);
        t->tidReady = t->gateOpen = t->done = false;
    }
    int rc = pthread_create(&t->handle, &attr, ThreadMain, t);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return OS_FAIL;
    t->hasHandle = true;
    t->started = true;
    {
        MutexGuard g(&t->lock);
        while (!t->tidReady)
            pthread_cond_wait(&t->cond, &t->lock);
    }
    // A refused nice value leaves the thread at the process's; it runs all the same.
    OSThread_SetPriority(t, t->priority.load());
    uint32_t held = 1;
    if (t->suspended.compare_exchange_strong(held, 0))
        OpenGate(t);
    return OS_OK;
}

int OSThread_Resume(OSThread* t)
{
    if (!t)
        return OS_E_INVALIDARG;
    if (!t->hasHandle)
        return OS_FAIL;
    uint32_t held = 1;
    if (t->suspended.compare_exchange_strong(held, 0))
        OpenGate(t);
    return OS_OK;
}

int OSThread_Suspend(OSThread* t)
{
    if (!t)
        return OS_E_INVALIDARG;
    return OS_FAIL;
}

int OSThread_SetPriority(OSThread* t, uint32_t priority)
{
    if (!t)
        return OS_E_INVALIDARG;
    t->priority.store(priority);
    MutexGuard g(&t->lock);
    // Only a thread that is still running: the id of an ended one may belong to another by now.
    if (!t->tidReady || t->done)
        return OS_OK;
    errno = 0;
    int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (processNice == -1 && errno != 0)
        processNice = 0;
    int nice = OSPriority_Nice(priority, processNice);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(t->tid), nice) == 0 ? OS_OK : OS_FAIL;
}

uint32_t OSThread_GetPriority(const OSThread* t)
{
    return t ? t->priority.load() : 0;
}

OS_CANCELLABLE_FRAME
int OSThread_Wait(OSThread* t, uint32_t timeoutMs, uint32_t* result)
{
    if (!t)
        return OS_E_INVALIDARG;
    if (!t->hasHandle)
        return OS_OK;
    MutexGuard g(&t->lock);
    if (!os_detail::CondWaitFlag(&t->cond, &t->lock, timeoutMs, &t->done))
        return OS_FAIL;
    if (result)
        *result = t->result;
    return OS_OK;
}

int OSThread_Release(OSThread** thread)
{
    return ReleaseThread(thread, kStopWaitMs);
}

int OSThread_ReleaseUnbounded(OSThread** thread)
{
    return ReleaseThread(thread, OS_INFINITE);
}

int OSThread_Yield(void)
{
    sched_yield();
    return OS_OK;
}

}  // extern "C"
