/*
 * Runs a timer agent against real threads and real time, to check when a callback fires, on which
 * thread, and what removing a timer or releasing the agent does to it. Arm hands the agent a token
 * with a Probe as its context; Callback finds that Probe through the token, records what it saw
 * there and does what the plain fields ask. The test thread polls the Probe with WaitFor, and
 * often sleeps on to catch a call too many. Plain fields are set before arming, and what a
 * callback changes in them is read once finished is seen.
 */
#include <tickvane.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a callback saw; the token's context word points at one of these.
struct Probe {
    // Atomic, because the test thread polls these while the agent's thread writes them.
    std::atomic<int> calls{0};
    std::atomic<bool> finished{false};
    // Stays -1 until the first call; later calls leave it alone.
    std::atomic<int64_t> firedAfterMs{-1};
    Clock::time_point armedAt = Clock::now();
    std::thread::id callerThread = std::this_thread::get_id();
    std::atomic<bool> onOtherThread{false};
    std::atomic<pid_t> tid{0};
    int holdMs = 0;                  // how long the callback keeps running
    HSCHEAGENT agent = nullptr;      // for callbacks that arm, remove or release
    TNotifyContext* rearm = nullptr;  // token the callback arms again before returning
    bool removeSelf = false;
    bool releaseAgent = false;
};

int Callback(TNotifyContext* token)
{
    Probe* p = static_cast<Probe*>(token->pvContext);
    // The count goes up before the hold below, so a test that waits for calls == 1 catches the
    // callback while it is still running.
    if (p->calls.fetch_add(1) == 0)
        p->firedAfterMs = std::chrono::duration_cast<milliseconds>(Clock::now() - p->armedAt).count();
    p->onOtherThread = std::this_thread::get_id() != p->callerThread;
    p->tid = gettid();
    if (p->holdMs)
        std::this_thread::sleep_for(milliseconds(p->holdMs));
    // Arming comes before the removal below, so with both set the removal has a fresh timer to
    // take away.
    if (p->rearm) {
        STATOKEN_TouchToken(p->rearm);
        SCHEAGENT_AddTimerToken(p->agent, p->rearm, Callback, p, 30);
    }
    if (p->removeSelf)
        SCHEAGENT_RemoveTimerToken(p->agent, SCHEAGENT_KEY_CONTEXT, p);
    // Passing the Probe's own handle lets the test see it become null.
    if (p->releaseAgent)
        SCHEAGENT_Release(&p->agent);
    // Last touch of the Probe: once a test sees this, it may read the plain fields and let the
    // Probe go out of scope.
    p->finished = true;
    return 0;
}

// Polls every 2 ms and gives up after ms. The condition is tested before the clock, so one that
// already holds passes even when the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    Clock::time_point until = Clock::now() + milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// Linux lists each live thread of the process under /proc/self/task, so a missing entry means the
// thread has ended.
bool ThreadAlive(pid_t tid)
{
    return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

// The start time is taken before the agent gets the token, so the measured delay includes the call
// itself and cannot come out shorter than the agent's own wait.
int Arm(HSCHEAGENT agent, TNotifyContext* token, Probe* p, uint32_t delayMs)
{
    STATOKEN_TouchToken(token);
    p->armedAt = Clock::now();
    return SCHEAGENT_AddTimerToken(agent, token, Callback, p, delayMs);
}

class Tickvane : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SCHEAGENT_OK, SCHEAGENT_Initialize(&agent, SCHEAGENT_SINGLE_THREAD)); }
    // Runs after the test body's probes and tokens are gone, so a timer still armed by then has to
    // be far from due. A handle that is already null is left alone.
    void TearDown() override
    {
        if (agent) {
            EXPECT_EQ(SCHEAGENT_OK, SCHEAGENT_Release(&agent));
        }
    }
    HSCHEAGENT agent = nullptr;
};

TEST_F(Tickvane, DelayHonouredOnceOnTheAgentThread)
{
    for (uint32_t delay : {0u, 40u, 150u}) {
        SCOPED_TRACE(delay);
        Probe p;
        TNotifyContext token{};
        ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &token, &p, delay));
        EXPECT_EQ(&p, token.pvContext);
        EXPECT_EQ(agent, token.pvAgent);
        ASSERT_TRUE(WaitFor([&] { return p.finished.load(); }));
        // The cast to milliseconds rounds down: firing after 39.9 ms counts as 39 and fails the 40
        // ms case.
        EXPECT_GE(p.firedAfterMs.load(), static_cast<int64_t>(delay));
        EXPECT_TRUE(p.onOtherThread);
        std::this_thread::sleep_for(milliseconds(80));
        EXPECT_EQ(1, p.calls);
    }
}

TEST_F(Tickvane, ArmingAPendingTokenMovesIt)
{
    Probe p;
    TNotifyContext token{};
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &token, &p, 60000));
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &token, &p, 20));
    // WaitFor gives up after 3 s, so the 60 s arming cannot satisfy it; the 20 ms one must have
    // taken effect.
    ASSERT_TRUE(WaitFor([&] { return p.finished.load(); }));
    std::this_thread::sleep_for(milliseconds(80));
    EXPECT_EQ(1, p.calls);
}

TEST_F(Tickvane, RemoveBeforeFiringPreventsTheCallback)
{
    // Removal goes by context, so each timer needs its own Probe. The kept one has the same delay
    // and shows that the time of the removed one has come.
    Probe removed, kept;
    TNotifyContext a{}, b{};
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &a, &removed, 100));
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &b, &kept, 100));
    EXPECT_EQ(SCHEAGENT_OK, SCHEAGENT_RemoveTimerToken(agent, SCHEAGENT_KEY_CONTEXT, &removed));
    ASSERT_TRUE(WaitFor([&] { return kept.finished.load(); }));
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(0, removed.calls);
}

// The remover waits for the running callback, and what that callback armed goes too.
TEST_F(Tickvane, RemoveWaitsForARunningCallbackAndItsRearm)
{
    Probe p;
    TNotifyContext token{};
    // The callback holds for 200 ms and then arms itself again for 30 ms later. The removal comes
    // during the hold, so finished being true on return shows that it waited, and the 150 ms sleep
    // would reveal a second timer that survived.
    p.holdMs = 200;
    p.agent = agent;
    p.rearm = &token;
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &token, &p, 0));
    ASSERT_TRUE(WaitFor([&] { return p.calls.load() == 1; }));
    EXPECT_EQ(SCHEAGENT_OK, SCHEAGENT_RemoveTimerToken(agent, SCHEAGENT_KEY_CONTEXT, &p));
    EXPECT_TRUE(p.finished);
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(1, p.calls);
}

TEST_F(Tickvane, RemoveFromInsideTheCallbackDoesNotDeadlock)
{
    Probe p;
    TNotifyContext token{};
    p.agent = agent;
    p.rearm = &token;
    // The removal runs on the agent's own thread, where waiting for the running callback to end
    // would be waiting for itself.
    p.removeSelf = true;
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &token, &p, 0));
    ASSERT_TRUE(WaitFor([&] { return p.finished.load(); }));
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(1, p.calls);
    // The agent still serves other timers.
    Probe next;
    TNotifyContext other{};
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &other, &next, 0));
    EXPECT_TRUE(WaitFor([&] { return next.finished.load(); }));
}

// While the agent waits for a far timer, other threads arm and remove many more: the pending
// list grows (moving its storage) and shrinks under the waiting thread. Every kept timer fires
// once and not before its delay; every timer removed well before its time never fires.
TEST_F(Tickvane, ArmingAndRemovingFromOtherThreadsWhileTheAgentWaits)
{
    // Due in 60 s, it gives the agent a long wait that the nearer timers must cut short.
    Probe far;
    TNotifyContext farToken{};
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &farToken, &far, 60000));
    constexpr int kThreads = 4, kPerThread = 48;
    struct Slot {
        Probe probe;
        TNotifyContext token{};
        uint32_t delay = 0;
        bool removed = false;
    };
    // Sized once for all 192 timers and never resized, because the agent is given pointers into
    // it. Each thread writes its own 48 slots, so they need no lock.
    std::vector<Slot> slots(kThreads * kPerThread);
    std::vector<std::thread> armers;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied, as the loop moves it on while the thread runs; the rest outlives the
        // threads, which are joined below.
        armers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Slot& s = slots[static_cast<size_t>(t * kPerThread + i)];
                s.removed = i % 3 == 0;
                // Removed timers lie far enough ahead that the removal always comes first.
                s.delay = s.removed ? 2000 : static_cast<uint32_t>(5 + (i * 7) % 60);
                EXPECT_EQ(SCHEAGENT_OK, Arm(agent, &s.token, &s.probe, s.delay));
                if (s.removed) {
                    EXPECT_EQ(SCHEAGENT_OK, SCHEAGENT_RemoveTimerToken(agent, SCHEAGENT_KEY_CONTEXT, &s.probe));
                }
                std::this_thread::sleep_for(milliseconds(1));
            }
        });
    }
    // After the joins the plain fields of the slots can be read here.
    for (std::thread& t : armers)
        t.join();
    for (Slot& s : slots) {
        if (!s.removed) {
            EXPECT_TRUE(WaitFor([&] { return s.probe.finished.load(); }, 5000)) << "delay " << s.delay;
        }
    }
    std::this_thread::sleep_for(milliseconds(100));
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        const Slot& s = slots[i];
        EXPECT_EQ(s.removed ? 0 : 1, s.probe.calls.load());
        if (!s.removed) {
            EXPECT_GE(s.probe.firedAfterMs.load(), static_cast<int64_t>(s.delay));
        }
    }
    EXPECT_EQ(0, far.calls.load());
}

TEST(TickvaneRelease, JoinsTheThreadAfterTheRunningCallbackAndDropsPending)
{
    HSCHEAGENT agent = nullptr;
    ASSERT_EQ(SCHEAGENT_OK, SCHEAGENT_Initialize(&agent, SCHEAGENT_SINGLE_THREAD));
    Probe running, pending;
    running.holdMs = 200;
    TNotifyContext a{}, b{};
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &a, &running, 0));
    // Due at 300 ms, while the running callback ends at about 200 ms, so the release comes first.
    // The 400 ms sleep below goes past the time it would have fired.
    ASSERT_EQ(SCHEAGENT_OK, Arm(agent, &b, &pending, 300));
    ASSERT_TRUE(WaitFor([&] { return running.calls.load() == 1; }));
    EXPECT_EQ(SCHEAGENT_OK, SCHEAGENT_Release(&agent));
    EXPECT_EQ(nullptr, agent);
    EXPECT_TRUE(running.finished);
    // The /proc entry can outlast a join by a moment, hence the polling.
    EXPECT_TRUE(WaitFor([&] { return !ThreadAlive(running.tid); }, 1000));
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(0, pending.calls);
}

TEST(TickvaneRelease, FromInsideACallbackTheThreadEndsByItself)
{
    Probe p;
    // The handle lives in the Probe so that the callback can release it; the fixture would keep a
    // handle of its own.
    ASSERT_EQ(SCHEAGENT_OK, SCHEAGENT_Initialize(&p.agent, SCHEAGENT_SINGLE_THREAD));
    p.releaseAgent = true;
    TNotifyContext token{};
    ASSERT_EQ(SCHEAGENT_OK, Arm(p.agent, &token, &p, 0));
    ASSERT_TRUE(WaitFor([&] { return p.finished.load(); }));
    EXPECT_EQ(nullptr, p.agent);
    // A thread cannot join itself, so its end comes some time after the callback returns and has
    // to be waited for.
    EXPECT_TRUE(WaitFor([&] { return !ThreadAlive(p.tid); }));
}

TEST(TickvaneArguments, BadArgumentsAreRefused)
{
    // Starts out non-null, so that the null seen below must come from the refused call.
    HSCHEAGENT agent = reinterpret_cast<HSCHEAGENT>(1);
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_Initialize(nullptr, SCHEAGENT_SINGLE_THREAD));
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_Initialize(&agent, 2));
    EXPECT_EQ(nullptr, agent);
    ASSERT_EQ(SCHEAGENT_OK, SCHEAGENT_Initialize(&agent, SCHEAGENT_SINGLE_THREAD));
    TNotifyContext token{};
    struct Case {
        HSCHEAGENT agent;
        TNotifyContext* token;
        SCHEAGENT_TimerProc proc;
    } cases[] = {{nullptr, &token, Callback}, {agent, nullptr, Callback}, {agent, &token, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_AddTimerToken(c.agent, c.token, c.proc, nullptr, 0));
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_RemoveTimerToken(nullptr, SCHEAGENT_KEY_CONTEXT, nullptr));
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_RemoveTimerToken(agent, 0, nullptr));
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, STATOKEN_TouchToken(nullptr));
    EXPECT_EQ(SCHEAGENT_OK, SCHEAGENT_Release(&agent));
    // The first release set the handle to null, so this passes a valid pointer to a null handle;
    // the next line passes no pointer at all.
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_Release(&agent));
    EXPECT_EQ(SCHEAGENT_E_INVALIDARG, SCHEAGENT_Release(nullptr));
}

TEST(TickvaneToken, TouchGivesANewArmingNumber)
{
    TNotifyContext token{};
    // Any non-null value will do: it shows that the touch clears the field.
    token.pvAgent = &token;
    ASSERT_EQ(SCHEAGENT_OK, STATOKEN_TouchToken(&token));
    void* first = token.pvSerial;
    ASSERT_EQ(SCHEAGENT_OK, STATOKEN_TouchToken(&token));
    EXPECT_NE(nullptr, first);
    EXPECT_NE(first, token.pvSerial);
    EXPECT_EQ(nullptr, token.pvAgent);
}

}  // namespace
