/*
 * Checks date conversion, the running clock and setting the time. OSDateTime and a 32-bit count of
 * seconds since 1970 are converted both ways within the years 1970 to 2035. The clock counts local
 * wall time, so expected values are built from localtime_r. Setting the time runs through a
 * replaceable function, which here records the request instead of changing the machine.
 */
#include <halvexa/os.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>

#include "plat.h"
#include "plat_clock.h"

namespace {

// Omitted time parts are midnight, and the day of the week stays 0, as converting to seconds does
// not depend on it.
OSDateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    OSDateTime r{};
    r.year = static_cast<uint16_t>(y);
    r.month = static_cast<uint16_t>(mo);
    r.day = static_cast<uint16_t>(d);
    r.hour = static_cast<uint16_t>(h);
    r.minute = static_cast<uint16_t>(mi);
    r.second = static_cast<uint16_t>(s);
    return r;
}

TEST(OSTimeDates, ConversionsAndClamps)
{
    // The conversion also writes the corrected year and month back into its argument, which the
    // stored columns check. For example, 1969-12-31 is read as 1970-12-31, 364 days after the
    // start: 364 * 86400 = 31449600.
    struct Case {
        OSDateTime in;
        uint32_t seconds;
        uint16_t storedYear;
        uint16_t storedMonth;
    } cases[] = {
        {Date(1970, 1, 1), 0, 1970, 1},
        {Date(2000, 2, 29, 12, 34, 56), 951827696, 2000, 2},
        {Date(2035, 12, 31, 23, 59, 59), 2082758399, 2035, 12},
        {Date(1969, 12, 31), 31449600, 1970, 12},      // the year is read as 1970
        {Date(2036, 1, 1), 2051222400, 2035, 1},        // and the last year stands for later ones
        {Date(2020, 13, 1), 1606780800, 2020, 12},      // a month past December is December
        {Date(1970, 1, 0), 0, 1970, 1},                 // nothing before the first second
    };
    for (auto& c : cases) {
        // Converts a copy, so that a failure message shows the date as it was given.
        OSDateTime d = c.in;
        EXPECT_EQ(OSTime_ToSeconds(&d), c.seconds) << c.in.year << "-" << c.in.month << "-" << c.in.day;
        EXPECT_EQ(d.year, c.storedYear);
        EXPECT_EQ(d.month, c.storedMonth);
    }
    EXPECT_EQ(OSTime_ToSeconds(nullptr), 0u);

    OSDateTime d{};
    // 2082758400 is the first second of 2036. It and everything above it become the last second of
    // 2035, 23:59:59.
    for (uint32_t past : {2082758400u, 0xFFFFFFFFu}) {
        ASSERT_EQ(OSTime_FromSeconds(past, &d), OS_OK);
        EXPECT_EQ(OSTime_ToSeconds(&d), 2082758399u);
        EXPECT_EQ(d.hour * 10000 + d.minute * 100 + d.second, 235959);
    }
    EXPECT_EQ(OSTime_FromSeconds(0, nullptr), OS_E_INVALIDARG);
}

// Every day of the range, in both directions, against the C library's calendar.
TEST(OSTimeDates, EveryDayMatchesTheCalendar)
{
    // Starts at 12:07:09 on the first day and moves on by 86400, so the time of day stays the same
    // through all 24106 days. gmtime_r applies no time zone, which keeps the comparison
    // independent of the host's settings.
    for (int64_t t = 12 * 3600 + 7 * 60 + 9; t <= 2082758399; t += 86400) {
        time_t tt = static_cast<time_t>(t);
        struct tm g {};
        gmtime_r(&tt, &g);
        OSDateTime d{};
        ASSERT_EQ(OSTime_FromSeconds(static_cast<uint32_t>(t), &d), OS_OK);
        ASSERT_EQ(d.year, g.tm_year + 1900) << t;
        ASSERT_EQ(d.month, g.tm_mon + 1) << t;
        ASSERT_EQ(d.day, g.tm_mday) << t;
        ASSERT_EQ(d.dayOfWeek, g.tm_wday) << t;
        ASSERT_EQ(d.hour * 3600 + d.minute * 60 + d.second, 12 * 3600 + 7 * 60 + 9);
        ASSERT_EQ(OSTime_ToSeconds(&d), static_cast<uint32_t>(t));
    }
}

TEST(OSTimeClock, SecondsFollowTheWallClock)
{
    OSThread_InitTls();
    OSTime_InitCounter();
    OSTime_Initial();
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    OSDateTime wall = Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec);
    // 1000 is outside the valid range for milliseconds, so the check below fails if the value is
    // not written.
    uint32_t seconds = 0, ms = 1000;
    ASSERT_EQ(OSTime_GetSeconds(&seconds, &ms), OS_OK);
    // The two clocks are read one after the other, so a difference of up to 2 seconds is accepted.
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(OSTime_ToSeconds(&wall)), 2.0);
    EXPECT_LT(ms, 1000u);
    EXPECT_EQ(OSTime_GetSeconds(nullptr, nullptr), OS_OK);

    OSDateTime d{};
    ASSERT_EQ(OSTime_GetLocalTime(&d), OS_OK);
    EXPECT_EQ(d.year, local.tm_year + 1900);
    EXPECT_EQ(OSTime_GetLocalTime(nullptr), OS_E_INVALIDARG);

    uint32_t t0 = 0, t1 = 0;
    ASSERT_EQ(OSTime_GetTickMs(&t0), OS_OK);
    OS_Sleep(50);
    OSTime_GetTickMs(&t1);
    // Ticks are whole milliseconds, and rounding at both ends can make a sleep of 50 look like 49.
    // The unsigned difference stays right even if the counter wraps between the readings.
    EXPECT_GE(t1 - t0, 49u);
    EXPECT_LT(t1 - t0, 1000u);
    EXPECT_EQ(OSTime_GetTickMs(nullptr), OS_E_INVALIDARG);
}

// The setter receives nothing but the time, so the test passes the wanted outcome in, and gets the
// requested time out, through these globals.
struct timespec g_setTo;
int g_setterRc;
int g_setterErrno;

int FakeSetter(const struct timespec* when)
{
    g_setTo = *when;
    // The caller takes the reason for a failure from errno, so it is set after the copy, right
    // before returning.
    errno = g_setterErrno;
    return g_setterRc;
}

// The machine's clock is never touched: the setter is replaced for the whole test.
TEST(OSTimeClock, SetLocalTimeGoesThroughTheSetter)
{
    Plat_ClockSetter old = Plat_SetClockSetter(FakeSetter);
    OSTime_Initial();
    uint32_t before = 0;
    OSTime_GetSeconds(&before, nullptr);

    // Plays a host that denies permission: EPERM must come out as PLAT_ERROR_PRIVILEGE_NOT_HELD,
    // and the call returns 0 for failure.
    g_setterRc = -1;
    g_setterErrno = EPERM;
    OSDateTime refused = Date(2030, 6, 15, 8, 30, 0);
    EXPECT_EQ(OSTime_SetLocalTime(&refused), 0);
    EXPECT_EQ(Plat_GetLastError(), PLAT_ERROR_PRIVILEGE_NOT_HELD);
    uint32_t after = 0;
    OSTime_GetSeconds(&after, nullptr);
    EXPECT_LE(after - before, 2u);  // a refused set leaves the seconds alone

    g_setterRc = 0;
    g_setterErrno = 0;
    OSDateTime wanted = Date(2030, 6, 15, 8, 30, 0);
    EXPECT_EQ(OSTime_SetLocalTime(&wanted), 1);
    struct tm local {};
    // struct tm counts years from 1900 and months from 0, so 130 and 5 mean June 2030. With
    // tm_isdst at -1, mktime works out daylight saving itself.
    local.tm_year = 130;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = 8;
    local.tm_min = 30;
    local.tm_isdst = -1;
    EXPECT_EQ(g_setTo.tv_sec, mktime(&local));
    // The machine's clock has not moved, yet the seconds must follow the accepted time: they do
    // not simply mirror the host's clock.
    uint32_t moved = 0;
    OSTime_GetSeconds(&moved, nullptr);
    OSDateTime copy = wanted;
    EXPECT_NEAR(static_cast<double>(moved), static_cast<double>(OSTime_ToSeconds(&copy)), 2.0);

    // Back to the real time for whatever runs next in this process.
    time_t now = time(nullptr);
    localtime_r(&now, &local);
    OSDateTime back = Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec);
    // Runs while the fake setter is still installed and reports success. Restoring the old setter
    // first would send this call to the real clock.
    EXPECT_EQ(OSTime_SetLocalTime(&back), 1);
    EXPECT_EQ(OSTime_SetLocalTime(nullptr), 0);
    Plat_SetClockSetter(old);
}

}  // namespace
