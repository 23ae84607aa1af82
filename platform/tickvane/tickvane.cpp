// Scheduler agent. One thread per agent sleeps until its earliest timer is due, takes it off
// the pending list and runs its callback with the lock let go, so that the callback may arm,
// remove and even release. The lock is held again while the running timer's context is
// cleared, which is what lets a remover wait for that callback and then find nothing pending.
#include "tickvane.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    TNotifyContext* token;  // the caller's; identifies the timer, never read by the agent thread
    TNotifyContext copy;    // what the callback receives
    SCHEAGENT_TimerProc proc;
    Clock::time_point due;
};

std::mutex g_serialLock;
uintptr_t g_serial = 0;

}  // namespace

struct SchedAgent {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Timer> pending;
    bool stopping = false;
    bool freedByThread = false;  // released from inside a callback
    bool running = false;
    void* runningContext = nullptr;
    std::thread thread;

    void Run();
    size_t Earliest() const;
};

size_t SchedAgent::Earliest() const
{
    size_t best = 0;
    for (size_t i = 1; i < pending.size(); ++i)
        if (pending[i].due < pending[best].due)
            best = i;
    return best;
}

void SchedAgent::Run()
{
    std::unique_lock<std::mutex> held(lock);
    while (!stopping) {
        if (pending.empty()) {
            changed.wait(held);
            continue;
        }
        size_t next = Earliest();
        // The wait lets the lock go: an arming may move the vector and a removal may shift it,
        // so wait on a copy of the time and choose the earliest timer again after every wake.
        Clock::time_point due = pending[next].due;
        if (due > Clock::now()) {
            changed.wait_until(held, due);
            continue;
        }
        Timer timer = pending[next];
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(next));
        running = true;
        runningContext = timer.copy.pvContext;
        held.unlock();
        timer.proc(&timer.copy);
        held.lock();
        running = false;
        runningContext = nullptr;
        changed.notify_all();
    }
    bool selfFree = freedByThread;
    held.unlock();
    if (selfFree) {
        thread.detach();
        delete this;
    }
}

extern "C" {

int SCHEAGENT_Initialize(HSCHEAGENT* agent, int mode)
{
    if (!agent)
        return SCHEAGENT_E_INVALIDARG;
    *agent = nullptr;
    if (mode != SCHEAGENT_SINGLE_THREAD)
        return SCHEAGENT_E_INVALIDARG;
    SchedAgent* a = new (std::nothrow) SchedAgent;
    if (!a)
        return SCHEAGENT_E_NOMEM;
    try {
        // The thread waits for the lock, so it sees the handle in place before it runs.
        std::lock_guard<std::mutex> held(a->lock);
        a->thread = std::thread(&SchedAgent::Run, a);
    } catch (const std::system_error&) {
        delete a;
        return SCHEAGENT_E_FAIL;
    }
    *agent = a;
    return SCHEAGENT_OK;
}

int STATOKEN_TouchToken(TNotifyContext* token)
{
    if (!token)
        return SCHEAGENT_E_INVALIDARG;
    std::lock_guard<std::mutex> held(g_serialLock);
    token->pvSerial = reinterpret_cast<void*>(++g_serial);
    token->pvAgent = nullptr;
    return SCHEAGENT_OK;
}

int SCHEAGENT_AddTimerToken(HSCHEAGENT agent, TNotifyContext* token, SCHEAGENT_TimerProc proc, void* context,
                            uint32_t delayMs)
{
    if (!agent || !token || !proc)
        return SCHEAGENT_E_INVALIDARG;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
    std::lock_guard<std::mutex> held(agent->lock);
    if (agent->stopping)
        return SCHEAGENT_E_FAIL;
    token->pvContext = context;
    token->pvAgent = agent;
    Timer timer{token, *token, proc, due};
    bool replaced = false;
    for (Timer& t : agent->pending) {
        if (t.token == token) {
            t = timer;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        try {
            agent->pending.push_back(timer);
        } catch (const std::bad_alloc&) {
            return SCHEAGENT_E_NOMEM;
        }
    }
    agent->changed.notify_all();
    return SCHEAGENT_OK;
}

int SCHEAGENT_RemoveTimerToken(HSCHEAGENT agent, int keyKind, void* key)
{
    if (!agent || keyKind != SCHEAGENT_KEY_CONTEXT)
        return SCHEAGENT_E_INVALIDARG;
    std::unique_lock<std::mutex> held(agent->lock);
    // The callback itself may remove its own context: it is not waited for, and whatever it
    // armed before this call goes with the rest.
    if (std::this_thread::get_id() != agent->thread.get_id())
        agent->changed.wait(held, [&] { return !(agent->running && agent->runningContext == key); });
    std::vector<Timer>& p = agent->pending;
    for (size_t i = p.size(); i-- > 0;)
        if (p[i].copy.pvContext == key)
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
    return SCHEAGENT_OK;
}

int SCHEAGENT_Release(HSCHEAGENT* agent)
{
    if (!agent || !*agent)
        return SCHEAGENT_E_INVALIDARG;
    SchedAgent* a = *agent;
    *agent = nullptr;
    bool fromCallback = std::this_thread::get_id() == a->thread.get_id();
    {
        std::lock_guard<std::mutex> held(a->lock);
        a->stopping = true;
        a->pending.clear();
        a->freedByThread = fromCallback;
        a->changed.notify_all();
    }
    if (fromCallback)
        return SCHEAGENT_OK;
    a->thread.join();
    delete a;
    return SCHEAGENT_OK;
}

}  // extern "C"
