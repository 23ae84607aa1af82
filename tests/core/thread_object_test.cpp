#include <halvexa/thread_object.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using QNTR::CThreadObject;
using QNTR::TThreadInfo;

// The procedure's record of its calls. resetInProc > 0 makes the first call use
// ResetTimerInUserProc with that value; holdMs keeps each call busy.
struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Clock::time_point> at;
    std::set<pid_t> threads;
    CThreadObject* object = nullptr;
    uint32_t resetInProc = 0;
    uint32_t holdMs = 0;

    size_t Count()
    {
        std::lock_guard<std::mutex> g(lock);
        return at.size();
    }
    // Waits until n calls were made; false after timeoutMs.
    bool WaitFor(size_t n, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, milliseconds(timeoutMs), [&] { return at.size() >= n; });
    }
    Clock::time_point At(size_t i)
    {
        std::lock_guard<std::mutex> g(lock);
        return at.at(i);
    }
};

uint32_t Record(void* param)
{
    Calls* c = static_cast<Calls*>(param);
    size_t n;
    {
        std::lock_guard<std::mutex> g(c->lock);
        c->at.push_back(Clock::now());
        c->threads.insert(gettid());
        n = c->at.size();
    }
    c->changed.notify_all();
    if (n == 1 && c->resetInProc)
        c->object->ResetTimerInUserProc(c->resetInProc);
    if (c->holdMs)
        OS_Sleep(c->holdMs);
    return 0;
}

TThreadInfo Info(Calls* calls, uint32_t waitMs, uint32_t repeat = 1)
{
    TThreadInfo info;
    info.dwWaitTime = waitMs;
    info.dwRepeat = repeat;
    info.eAction = QNTR::eAction_Run;
    info.pfnProc = Record;
    info.pvParam = calls;
    return info;
}

int64_t MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<milliseconds>(b - a).count();
}

TEST(ThreadInfo, ConstructionCopyAndValidity)
{
    TThreadInfo blank;
    EXPECT_EQ(0u, blank.dwWaitTime);
    EXPECT_EQ(0u, blank.dwRepeat);
    EXPECT_EQ(QNTR::eAction_Run, blank.eAction);
    EXPECT_EQ(nullptr, blank.pfnProc);
    EXPECT_EQ(QNTR::NoThreadHandle(), blank.hThread);
    EXPECT_EQ(QNTR::NoEventHandle(), blank.hNotify);
    EXPECT_FALSE(blank.IsValid());

    TThreadInfo full = Info(nullptr, 7);
    full.hThread = reinterpret_cast<OSThread*>(&full);
    TThreadInfo copy;
    copy = full;
    EXPECT_EQ(full.hThread, copy.hThread);
    EXPECT_EQ(7u, copy.dwWaitTime);
    EXPECT_TRUE(copy.IsValid());
}

TEST(ThreadObject, InitRefusesAnInvalidDescriptionAndKeepsItsOwn)
{
    CThreadObject object;
    ASSERT_EQ(HX_OK, object.Init(Info(nullptr, 1234)));
    struct Case {
        uint32_t repeat;
        uint32_t action;
        QNTR::ThreadProcedure proc;
    } cases[] = {{2, 0, Record}, {1, 4, Record}, {1, 0, nullptr}};
    for (const Case& c : cases) {
        TThreadInfo info = Info(nullptr, 99, c.repeat);
        info.eAction = static_cast<QNTR::EAction>(c.action);
        info.pfnProc = c.proc;
        EXPECT_EQ(HX_E_INVALIDARG, object.Init(info));
        EXPECT_EQ(1234u, object.GetTimeInterval());
        EXPECT_EQ(QNTR::eAction_Run, object.GetStatus());
    }
}

TEST(ThreadObject, CommandsWithoutAThread)
{
    CThreadObject object;
    EXPECT_EQ(HX_OK, object.End());
    EXPECT_EQ(HX_OK, object.End());
    // No event to signal: the command cannot reach anyone.
    EXPECT_EQ(HX_E_UNSPECIFIED, object.Stop());
    EXPECT_EQ(HX_E_UNSPECIFIED, object.ResetTimer(10));
    EXPECT_EQ(HX_OK, object.ResetTimerInUserProc(25));
    EXPECT_EQ(25u, object.GetTimeInterval());
    EXPECT_EQ(QNTR::eAction_ResetTimer, object.GetStatus());
}

TEST(ThreadObject, RunsOnceWithoutRepeatAndEndsCleanly)
{
    Calls calls;
    CThreadObject object;
    ASSERT_EQ(HX_OK, object.Init(Info(&calls, 20, 0)));
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_TRUE(calls.WaitFor(1));
    OS_Sleep(150);
    EXPECT_EQ(1u, calls.Count());
    EXPECT_EQ(HX_OK, object.End());
    EXPECT_EQ(HX_OK, object.End());
}

TEST(ThreadObject, SecondStartOnlyRestartsTheTimer)
{
    hxtest::LogCapture log;
    Calls calls;
    CThreadObject object;
    ASSERT_EQ(HX_OK, object.Init(Info(&calls, 30)));
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_TRUE(calls.WaitFor(3));
    EXPECT_EQ(HX_OK, object.End());
    EXPECT_EQ(1u, calls.threads.size());
    EXPECT_EQ(1u, log.host.Count("QNTR::CThreadObject::Start: hThread = FFFFFFFF"));
    EXPECT_EQ(2u, log.host.Count("QNTR::CThreadObject::Start: hThread = "));
    EXPECT_EQ(1u, log.host.Count("CThreadObject::ThreadProc start: "));
    EXPECT_LE(1u, log.host.Count("CThreadObject::ThreadProc eAction = 0 dwWaitTime = 30"));
    std::lock_guard<std::mutex> g(log.host.lock);
    for (const auto& f : log.host.filtered)
        EXPECT_EQ("ThreadObject", f.file);
}

TEST(ThreadObject, StopHaltsAndStartResumesOneWaitLater)
{
    Calls calls;
    CThreadObject object;
    ASSERT_EQ(HX_OK, object.Init(Info(&calls, 60)));
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_TRUE(calls.WaitFor(1));
    ASSERT_EQ(HX_OK, object.Stop());
    OS_Sleep(100);  // a call already under way when Stop came may still finish
    size_t stopped = calls.Count();
    OS_Sleep(250);
    EXPECT_EQ(stopped, calls.Count());
    EXPECT_EQ(QNTR::eAction_Stop, object.GetStatus());

    Clock::time_point resumed = Clock::now();
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_TRUE(calls.WaitFor(stopped + 1));
    EXPECT_GE(MsBetween(resumed, calls.At(stopped)), 55);
    EXPECT_EQ(HX_OK, object.End());
}

TEST(ThreadObject, ResetTimerCutsTheRunningWaitShort)
{
    Calls calls;
    CThreadObject object;
    ASSERT_EQ(HX_OK, object.Init(Info(&calls, 5000)));
    ASSERT_EQ(HX_OK, object.Start());
    OS_Sleep(100);
    Clock::time_point reset = Clock::now();
    ASSERT_EQ(HX_OK, object.ResetTimer(200));
    ASSERT_TRUE(calls.WaitFor(1, 3000));
    int64_t after = MsBetween(reset, calls.At(0));
    EXPECT_GE(after, 195);
    EXPECT_LT(after, 2500);
    EXPECT_EQ(200u, object.GetTimeInterval());
    EXPECT_EQ(HX_OK, object.End());
}

TEST(ThreadObject, ResetFromInsideTheProcedureWaitsTwice)
{
    Calls calls;
    CThreadObject object;
    calls.object = &object;
    calls.resetInProc = 150;
    ASSERT_EQ(HX_OK, object.Init(Info(&calls, 20)));
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_TRUE(calls.WaitFor(2));
    int64_t gap = MsBetween(calls.At(0), calls.At(1));
    EXPECT_GE(gap, 295);
    EXPECT_LT(gap, 2000);
    EXPECT_EQ(HX_OK, object.End());
}

TEST(ThreadObject, DestructionEndsTheWorkerAndStartAfterEndMakesANewOne)
{
    Calls calls;
    {
        CThreadObject object;
        ASSERT_EQ(HX_OK, object.Init(Info(&calls, 10)));
        ASSERT_EQ(HX_OK, object.Start());
        ASSERT_TRUE(calls.WaitFor(2));
        ASSERT_EQ(HX_OK, object.End());
        size_t ended = calls.Count();
        ASSERT_EQ(HX_OK, object.Start());
        ASSERT_TRUE(calls.WaitFor(ended + 2));
    }
    size_t destroyed = calls.Count();
    OS_Sleep(100);
    EXPECT_EQ(destroyed, calls.Count());
    EXPECT_EQ(2u, calls.threads.size());
}

// An assigned object takes the description, not the other's worker: each ends only its own.
TEST(ThreadObject, AssignmentCopiesTheDescriptionOnly)
{
    Calls calls;
    CThreadObject running;
    ASSERT_EQ(HX_OK, running.Init(Info(&calls, 10)));
    ASSERT_EQ(HX_OK, running.Start());
    {
        CThreadObject copy;
        copy = running;
        EXPECT_EQ(10u, copy.GetTimeInterval());
        EXPECT_EQ(HX_OK, copy.End());
    }
    size_t seen = calls.Count();
    EXPECT_TRUE(calls.WaitFor(seen + 2));
    EXPECT_EQ(HX_OK, running.End());
}

// A procedure that overstays End is ended by force; nothing of it keeps running.
TEST(ThreadObject, EndStopsABusyProcedureByForce)
{
    Calls calls;
    calls.holdMs = 60000;
    CThreadObject object;
    ASSERT_EQ(HX_OK, object.Init(Info(&calls, 10)));
    ASSERT_EQ(HX_OK, object.Start());
    ASSERT_TRUE(calls.WaitFor(1));
    Clock::time_point begin = Clock::now();
    EXPECT_EQ(HX_OK, object.End());
    int64_t took = MsBetween(begin, Clock::now());
    EXPECT_GE(took, 2900);
    EXPECT_LT(took, 15000);
    OS_Sleep(50);
    EXPECT_EQ(1u, calls.Count());
}

}  // namespace
