// The clock: a monotonic counter tied once to the local wall clock by a base offset, so that
// seconds read later move steadily even when the wall clock is set by someone else.
#include <halvexa/os.h>

#include <time.h>

#include <atomic>
#include <mutex>

#include "plat_clock.h"

namespace {

// The counter counts nanoseconds of CLOCK_MONOTONIC.
constexpr uint64_t kCounterFrequency = 1000000000ull;

std::atomic<uint64_t> g_frequency{0};
std::atomic<uint64_t> g_ticksPerMs{0};
std::atomic<bool> g_initialised{false};
std::atomic<int64_t> g_baseSeconds{0};  // local wall-clock seconds minus counter seconds
std::mutex g_initLock;

uint64_t ReadClock(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

uint64_t CounterMs()
{
    uint64_t perMs = g_ticksPerMs.load(std::memory_order_relaxed);
    if (perMs == 0)  // no counter yet: the coarse tick count
        return ReadClock(CLOCK_MONOTONIC_COARSE) / 1000000ull;
    return ReadClock(CLOCK_MONOTONIC) / perMs;
}

void LocalNow(OSDateTime* date)
{
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    date->year = static_cast<uint16_t>(local.tm_year + 1900);
    date->month = static_cast<uint16_t>(local.tm_mon + 1);
    date->day = static_cast<uint16_t>(local.tm_mday);
    date->dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    date->hour = static_cast<uint16_t>(local.tm_hour);
    date->minute = static_cast<uint16_t>(local.tm_min);
    date->second = static_cast<uint16_t>(local.tm_sec);
}

}  // namespace

extern "C" {

void OSTime_InitCounter(void)
{
    g_frequency.store(kCounterFrequency, std::memory_order_relaxed);
    g_ticksPerMs.store(kCounterFrequency / 1000, std::memory_order_relaxed);
}

void OSTime_Initial(void)
{
    std::lock_guard<std::mutex> g(g_initLock);
    if (g_initialised.load(std::memory_order_acquire))
        return;
    OSTime_InitCounter();
    OSDateTime local;
    LocalNow(&local);
    int64_t wall = OSTime_ToSeconds(&local);
    g_baseSeconds.store(wall - static_cast<int64_t>(CounterMs() / 1000), std::memory_order_relaxed);
    g_initialised.store(true, std::memory_order_release);
}

int OSTime_GetSeconds(uint32_t* seconds, uint32_t* milliseconds)
{
    // Before OSTime_Initial the base is unknown and the counter has no frequency yet.
    if (!g_initialised.load(std::memory_order_acquire))
        OSTime_Initial();
    uint64_t ms = CounterMs();
    if (seconds)
        *seconds = static_cast<uint32_t>(g_baseSeconds.load(std::memory_order_relaxed) +
                                         static_cast<int64_t>(ms / 1000));
    if (milliseconds)
        *milliseconds = static_cast<uint32_t>(ms % 1000);
    return OS_OK;
}

int OSTime_GetLocalTime(OSDateTime* date)
{
    if (!date)
        return OS_E_INVALIDARG;
    uint32_t seconds = 0;
    OSTime_GetSeconds(&seconds, nullptr);
    return OSTime_FromSeconds(seconds, date);
}

int OSTime_SetLocalTime(OSDateTime* date)
{
    if (!date)
        return 0;
    int64_t wanted = OSTime_ToSeconds(date);
    uint32_t current = 0;
    OSTime_GetSeconds(&current, nullptr);
    if (!Plat_SetLocalTime(date->year, date->month, date->day, date->hour, date->minute, date->second))
        return 0;
    g_baseSeconds.fetch_add(wanted - static_cast<int64_t>(current), std::memory_order_relaxed);
    return 1;
}

int OSTime_GetTickMs(uint32_t* ms)
{
    if (!ms)
        return OS_E_INVALIDARG;
    *ms = static_cast<uint32_t>(CounterMs());
    return OS_OK;
}

}  // extern "C"
