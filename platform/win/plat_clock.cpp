/*
 * Turns local calendar fields into seconds since the epoch and hands them to the installed setter,
 * held in an atomic so that threads may swap and call it without a data race.
 */
#include "plat_clock.h"

#include <cerrno>
#include <ctime>

#include <atomic>

#include "plat.h"

namespace {

int SetRealtime(const struct timespec* when)
{
    return clock_settime(CLOCK_REALTIME, when);
}

std::atomic<Plat_ClockSetter> g_setter{SetRealtime};

}  // namespace

extern "C" {

Plat_ClockSetter Plat_SetClockSetter(Plat_ClockSetter setter)
{
    return g_setter.exchange(setter ? setter : SetRealtime);
}

int Plat_SetLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime decide from the zone's rules whether daylight saving time applies.
    local.tm_isdst = -1;
    errno = 0;
    time_t when = mktime(&local);
    // -1 is also the valid second just before the epoch, so errno, cleared above, tells a failure
    // apart.
    if (when == static_cast<time_t>(-1) && errno != 0) {
        Plat_SetLastError(PLAT_ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct timespec ts = {when, 0};
    if (g_setter.load()(&ts) != 0) {
        Plat_SetLastError(errno == EPERM ? PLAT_ERROR_PRIVILEGE_NOT_HELD : PLAT_ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}

}  // extern "C"
