/*
 * Tests events, waits on several events and the recursive lock of the OS layer through calls that
 * take handles by address and report by return code. Event tests create an event with a chosen
 * initial state, wait with a short timeout and compare result and elapsed time. Threads are joined
 * before the handle they use is released. The lock is probed from a second thread, since its owner
 * can enter again.
 */
#include <halvexa/os.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(OSEvent, AutoReset)
{
    OSEvent* e = nullptr;
    ASSERT_EQ(OSEvent_Initial(&e, 1), OS_OK);
    EXPECT_EQ(OSEvent_Wait(e, 0), OS_OK);
    EXPECT_EQ(OSEvent_Wait(e, 0), OS_FAIL);  // the first wait reset it
    // A reset takes back a signal nobody has waited for, so the 60 ms wait runs its full time. The
    // 55 ms check leaves some room for rounding.
    EXPECT_EQ(OSEvent_Set(e), OS_OK);
    EXPECT_EQ(OSEvent_Reset(e), OS_OK);
    auto start = Clock::now();
    EXPECT_EQ(OSEvent_Wait(e, 60), OS_FAIL);
    EXPECT_GE(ElapsedMs(start), 55);
    EXPECT_EQ(OSEvent_Release(&e), OS_OK);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(OSEvent_Release(&e), OS_OK);
    EXPECT_EQ(OSEvent_Release(nullptr), OS_OK);
    EXPECT_EQ(OSEvent_Wait(nullptr, 0), OS_FAIL);
}

TEST(OSEventThreads, OneSetWakesOneWaiter)
{
    OSEvent* e = nullptr;
    ASSERT_EQ(OSEvent_Initial(&e, 0), OS_OK);
    int woken[2] = {0, 0};
    std::thread a([&] { woken[0] = OSEvent_Wait(e, 400) == OS_OK; });
    std::thread b([&] { woken[1] = OSEvent_Wait(e, 400) == OS_OK; });
    // Gives both threads time to block before the signal. One takes it, the other runs into its
    // 400 ms timeout, so the two flags add up to 1.
    OS_Sleep(50);
    OSEvent_Set(e);
    a.join();
    b.join();
    EXPECT_EQ(woken[0] + woken[1], 1);
    OSEvent_Release(&e);
}

TEST(OSEventThreads, WaitMultiple)
{
    OSEvent* ev[2] = {nullptr, nullptr};
    struct Case {
        const char* name;
        bool set0, set1;
        int waitAll;
        uint32_t timeout;
        uint32_t expected;
    } cases[] = {
        {"timeout 0 tests nothing", true, true, 0, 0, OS_WAIT_TIMEOUT},
        {"any: index of the signalled one", false, true, 0, 200, 1},
        {"any: the first of two", true, true, 0, 200, 0},
        {"all: both signalled", true, true, 1, 200, 0},
        {"all: one missing", true, false, 1, 100, OS_WAIT_TIMEOUT},
        {"any: none", false, false, 0, 60, OS_WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(OSEvent_Initial(&ev[0], c.set0), OS_OK);
        ASSERT_EQ(OSEvent_Initial(&ev[1], c.set1), OS_OK);
        auto start = Clock::now();
        // Without waitAll the result is the index of a signalled event, the first when both are
        // set; with waitAll it is 0 once both are signalled.
        EXPECT_EQ(OS_WaitMultiple(2, ev, c.waitAll, c.timeout), c.expected) << c.name;
        if (c.expected == OS_WAIT_TIMEOUT) {
            EXPECT_GE(ElapsedMs(start), static_cast<long>(c.timeout) - 5) << c.name;
        }
        if (c.timeout == 0) {  // nothing was tested, so nothing was reset
            EXPECT_EQ(OSEvent_Wait(ev[0], 0), OS_OK) << c.name;
        }
        OSEvent_Release(&ev[0]);
        OSEvent_Release(&ev[1]);
    }

    // A null entry counts as signalled; a signal arriving later is seen by the next round.
    OSEvent* late = nullptr;
    ASSERT_EQ(OSEvent_Initial(&late, 0), OS_OK);
    OSEvent* withNull[2] = {nullptr, late};
    std::thread setter([&] {
        OS_Sleep(60);
        OSEvent_Set(late);
    });
    auto start = Clock::now();
    // The null entry is ready at once, so the wait hangs on late alone. Finishing under 1000 ms
    // shows that the signal ended it, not the 2000 ms timeout.
    EXPECT_EQ(OS_WaitMultiple(2, withNull, 1, 2000), 0u);
    EXPECT_LT(ElapsedMs(start), 1000);
    setter.join();
    OSEvent_Release(&late);

    EXPECT_EQ(OS_WaitMultiple(2, nullptr, 0, 100), OS_WAIT_FAILED);
}

TEST(OSCritSec, RecursiveAndExclusive)
{
    OSCritSec* cs = nullptr;
    ASSERT_EQ(OSCritSec_Initial(&cs), OS_OK);
    EXPECT_EQ(OSCritSec_Enter(cs), OS_OK);
    EXPECT_EQ(OSCritSec_Enter(cs), OS_OK);
    EXPECT_EQ(OSCritSec_TryEnter(cs), OS_OK);
    int other = 99;
    std::thread([&] { other = OSCritSec_TryEnter(cs); }).join();
    EXPECT_EQ(other, OS_FAIL);
    // Two enters and one successful try make three holds, and each needs its own leave before
    // another thread can get in.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OSCritSec_Leave(cs), OS_OK);
    std::thread([&] {
        other = OSCritSec_TryEnter(cs);
        if (other == OS_OK)
            OSCritSec_Leave(cs);
    }).join();
    EXPECT_EQ(other, OS_OK);
    EXPECT_EQ(OSCritSec_Release(&cs), OS_OK);
    EXPECT_EQ(cs, nullptr);
    EXPECT_EQ(OSCritSec_Release(&cs), OS_E_INVALIDARG);
    EXPECT_EQ(OSCritSec_Release(nullptr), OS_E_INVALIDARG);
    EXPECT_EQ(OSCritSec_Initial(nullptr), OS_E_INVALIDARG);
}

}  // namespace
