/*
 * Tests the thread object of the OS layer from creation to release, and how its priority scale
 * maps to nice values. Procedures receive a pointer to a record on the test's stack and report
 * through it, so a test must see the thread finished, or signalled as done, before it reads the
 * record or lets it go. The stop tests wait for a running flag, release the handle of a thread
 * that will not return, and check both the time taken and that its stack was unwound. The priority
 * tests compare table values first and then the nice value a live thread reads for itself.
 */
#include <halvexa/os.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "common/os/os_priority.h"
#include "common/os/os_tls.h"

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Creates a thread object without starting it. The check is an EXPECT because a fatal gtest
// assertion cannot be used in a function that returns a value; a caller may therefore get null
// back. The default priority 120 is level 0 in the table further down.
OSThread* MakeThread(OSThreadProc proc, void* param, uint32_t priority = 120, uint32_t stack = 0)
{
    OSThreadAttr attr{stack, param, priority, nullptr, proc};
    OSThread* t = nullptr;
    EXPECT_EQ(OSThread_Initial(&t, &attr), OS_OK);
    return t;
}

uint32_t CountAndReturn42(void* param)
{
    static_cast<std::atomic<int>*>(param)->fetch_add(1);
    return 42;
}

TEST(OSThread, StartsOnceWaitsAndReleases)
{
    std::atomic<int> runs{0};
    OSThread* t = MakeThread(CountAndReturn42, &runs, 50, 0x100000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(OSThread_Start(t), OS_OK);
    // The second start must be refused without running the procedure again; the count of 1 below
    // confirms it.
    EXPECT_EQ(OSThread_Start(t), OS_FAIL);
    uint32_t result = 0;
    EXPECT_EQ(OSThread_Wait(t, OS_INFINITE, &result), OS_OK);
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(OSThread_Release(&t), OS_OK);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(OSThread_Release(&t), OS_E_INVALIDARG);
}

TEST(OSThread, NeverStartedObject)
{
    std::atomic<int> runs{0};
    OSThread* t = MakeThread(CountAndReturn42, &runs);
    auto start = Clock::now();
    // With no thread behind the object there is nothing to wait for, so even an infinite wait
    // comes back at once with OS_OK.
    EXPECT_EQ(OSThread_Wait(t, OS_INFINITE, nullptr), OS_OK);
    EXPECT_LT(ElapsedMs(start), 100);
    EXPECT_EQ(OSThread_Resume(t), OS_FAIL);
    EXPECT_EQ(OSThread_Suspend(t), OS_FAIL);
    EXPECT_EQ(OSThread_Release(&t), OS_OK);  // and freed: the leak check of the sanitizer build
    EXPECT_EQ(runs.load(), 0);
}

TEST(OSThread, BadArguments)
{
    OSThreadAttr noProc{0, nullptr, 0, nullptr, nullptr};
    OSThreadAttr ok{0, nullptr, 0, nullptr, CountAndReturn42};
    OSThread* t = nullptr;
    EXPECT_EQ(OSThread_Initial(nullptr, &ok), OS_E_INVALIDARG);
    EXPECT_EQ(OSThread_Initial(&t, nullptr), OS_E_INVALIDARG);
    EXPECT_EQ(OSThread_Initial(&t, &noProc), OS_E_INVALIDARG);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(OSThread_Start(nullptr), OS_E_INVALIDARG);
    EXPECT_EQ(OSThread_Wait(nullptr, 0, nullptr), OS_E_INVALIDARG);
    EXPECT_EQ(OSThread_Release(nullptr), OS_E_INVALIDARG);
    // t is still null here because none of the failed creations stored a handle.
    EXPECT_EQ(OSThread_ReleaseUnbounded(&t), OS_E_INVALIDARG);
}

// A procedure that never returns on its own; it notes when it is unwound.
struct Stuck {
    OSEvent* never = nullptr;
    std::atomic<bool> running{false};
    std::atomic<int> unwound{0};
};

// Counts in its destructor, which runs when the procedure's frame is left, by a return or by
// unwinding. Declare it before running is set, so that a stop after that point is counted.
struct UnwindMark {
    Stuck* s;
    ~UnwindMark() { s->unwound.fetch_add(1); }
};

uint32_t WaitForever(void* param)
{
    auto* s = static_cast<Stuck*>(param);
    UnwindMark mark{s};
    s->running = true;
    OSEvent_Wait(s->never, OS_INFINITE);
    return 1;
}

uint32_t SleepForever(void* param)
{
    auto* s = static_cast<Stuck*>(param);
    UnwindMark mark{s};
    s->running = true;
    for (;;)
        OS_Sleep(10);
    return 1;
}

uint32_t PollForever(void* param)
{
    auto* s = static_cast<Stuck*>(param);
    UnwindMark mark{s};
    s->running = true;
    OS_WaitMultiple(1, &s->never, 0, OS_INFINITE);  // its flag block must not leak
    return 1;
}

TEST(OSThreadStop, ThreadThatNeverReturnsIsEndedAfterTheBound)
{
    // The three procedures block in different calls of the layer: a wait on one event, a loop of
    // sleeps and a wait on several events. Each takes the release at least 2.9 s, so the whole
    // test needs almost 9 s or more.
    for (OSThreadProc proc : {WaitForever, SleepForever, PollForever}) {
        // The thread writes to this object while it unwinds, so the release has to end the thread
        // before the iteration does.
        Stuck s;
        ASSERT_EQ(OSEvent_Initial(&s.never, 0), OS_OK);
        OSThread* t = MakeThread(proc, &s);
        ASSERT_EQ(OSThread_Start(t), OS_OK);
        while (!s.running)
            OS_Sleep(1);
        // A wait that times out leaves the thread running and the handle usable, as the release
        // below needs.
        EXPECT_EQ(OSThread_Wait(t, 50, nullptr), OS_FAIL);
        auto start = Clock::now();
        EXPECT_EQ(OSThread_Release(&t), OS_OK);
        long ms = ElapsedMs(start);
        EXPECT_GE(ms, 2900);
        EXPECT_LT(ms, 4500);
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(s.unwound.load(), 1);  // the thread has ended, not been left behind
        OSEvent_Release(&s.never);
    }
}

uint32_t ReadForever(void* param)
{
    auto* s = static_cast<Stuck*>(param);
    UnwindMark mark{s};
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    s->running = true;
    char c;
    // POSIX makes read a cancellation point, so a cancel takes effect inside the call and the
    // unwinding passes through mark.
    ssize_t n = read(fds[0], &c, 1);  // nobody writes: only a cancel ends this
    close(fds[0]);
    close(fds[1]);
    return static_cast<uint32_t>(n);
}

// Blocked outside the layer's own waits: the stop falls back to cancelling the thread.
TEST(OSThreadForeignWait, BlockedReadIsCancelled)
{
    Stuck s;
    OSThread* t = MakeThread(ReadForever, &s);
    ASSERT_EQ(OSThread_Start(t), OS_OK);
    while (!s.running)
        OS_Sleep(1);
    auto start = Clock::now();
    EXPECT_EQ(OSThread_Release(&t), OS_OK);
    long ms = ElapsedMs(start);
    EXPECT_GE(ms, 2900);
    EXPECT_LT(ms, 4500);
    EXPECT_EQ(s.unwound.load(), 1);
}

// Results of a thread that releases its own handle. The start values of rc and ms differ from what
// the test accepts for rc, and done is signalled last, so the test reads the other fields after
// they are written.
struct SelfRelease {
    OSThread* self = nullptr;
    OSEvent* done = nullptr;
    int rc = -99;
    long ms = -1;
    bool sawSelfInSlot = false;
};

uint32_t ReleaseMyself(void* param)
{
    auto* s = static_cast<SelfRelease*>(param);
    // Has to come before the release, which sets self to null.
    s->sawSelfInSlot = OSTls_Load() == s->self;
    auto start = Clock::now();
    s->rc = OSThread_Release(&s->self);
    s->ms = ElapsedMs(start);
    OSEvent_Set(s->done);
    return 0;
}

TEST(OSThreadStop, ReleaseFromItsOwnProcedureDoesNotWaitForItself)
{
    OSThread_InitTls();
    SelfRelease s;
    ASSERT_EQ(OSEvent_Initial(&s.done, 0), OS_OK);
    // The handle is stored before the start because the procedure compares it with its thread slot
    // and then releases it.
    s.self = MakeThread(ReleaseMyself, &s);
    ASSERT_EQ(OSThread_Start(s.self), OS_OK);
    ASSERT_EQ(OSEvent_Wait(s.done, 5000), OS_OK);
    EXPECT_EQ(s.rc, OS_OK);
    EXPECT_LT(s.ms, 500);
    EXPECT_EQ(s.self, nullptr);
    EXPECT_TRUE(s.sawSelfInSlot);
    EXPECT_NE(OSTls_Load(), nullptr);  // the registering thread's own record
    OS_Sleep(50);  // the thread lets go of the object on its way out
    OSEvent_Release(&s.done);
}

// On Linux the nice value belongs to the thread, so getpriority is given the thread id rather than
// the process id.
uint32_t ReadOwnNice(void* param)
{
    errno = 0;
    *static_cast<int*>(param) = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return 0;
}

// The table takes both sides of each step: 51 is still level -15 and 52 is already -2, 187 is 2
// and 188 is 15.
TEST(OSThreadPriority, LevelsOfTheScale)
{
    struct Case {
        uint32_t priority;
        int level;
    } cases[] = {
        {0, -15}, {50, -15}, {51, -15}, {52, -2}, {107, -2}, {108, -1}, {115, -1}, {116, 0},
        {120, 0}, {123, 0}, {124, 1}, {131, 1}, {132, 2}, {187, 2}, {188, 15}, {255, 15},
        {0xFFFFFFFFu, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSPriority_Level(c.priority), c.level) << c.priority;
    // The second argument is the nice value of the process. Priority 120 leaves 5 as it is, while
    // 150, at level 2, takes 15 down by ten to 5. The ends of the scale give 19 and -20.
    EXPECT_EQ(OSPriority_Nice(0, 0), 19);
    EXPECT_EQ(OSPriority_Nice(255, 0), -20);
    EXPECT_EQ(OSPriority_Nice(120, 5), 5);
    EXPECT_EQ(OSPriority_Nice(150, 15), 5);

    // The null parameter does no harm because this thread is never started; CountAndReturn42 would
    // dereference it.
    OSThread* t = MakeThread(CountAndReturn42, nullptr, 300);
    EXPECT_EQ(OSThread_GetPriority(t), 255u);  // clamped at creation
    EXPECT_EQ(OSThread_SetPriority(t, 60), OS_OK);  // not running: only stored
    EXPECT_EQ(OSThread_GetPriority(t), 60u);
    OSThread_Release(&t);
}

TEST(OSThreadPriority, StartAppliesTheNiceValue)
{
    // getpriority can return -1 as a real nice value, so errno, cleared beforehand, is what tells
    // a failure.
    errno = 0;
    int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    ASSERT_EQ(errno, 0);
    // Only levels at or below normal: raising a thread above its process needs a privilege.
    for (uint32_t priority : {0u, 100u, 120u}) {
        // Lies outside the nice range of -20 to 19, so a procedure that did not store its result
        // cannot pass by chance.
        int nice = 100;
        OSThread* t = MakeThread(ReadOwnNice, &nice, priority);
        EXPECT_EQ(OSThread_GetPriority(t), priority);
        ASSERT_EQ(OSThread_Start(t), OS_OK);
        ASSERT_EQ(OSThread_Wait(t, OS_INFINITE, nullptr), OS_OK);
        EXPECT_EQ(nice, OSPriority_Nice(priority, processNice)) << priority;
        OSThread_Release(&t);
    }
}

}  // namespace
