/*
 * Tests the conversions between seconds since 1970, date texts and time zones, and the calendar
 * arithmetic. Expected times are built with Utc, which does not depend on the zone, while tests
 * that need a certain local zone hold a ZoneScope for their duration. Calls that read the clock
 * are compared with the system clock within two seconds. The calendar tests check against the C
 * library or against dates worked out by hand.
 */
#include <halvexa/datetime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Takes the year and month as people write them; struct tm counts years from 1900 and months from
// 0. Uses timegm, not mktime, so that TZ has no influence.
uint32_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<uint32_t>(timegm(&t));
}

// Sets TZ for the lifetime of the object and puts the old value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (old)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ and an empty one mean different zones, hence the separate flag.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(TimeText, Parse)
{
    struct Case {
        const char* text;
        HxResult rc;
        uint32_t seconds;
        uint32_t ms;
    } cases[] = {
        {"2020-02-29T10:00:00.500", HX_OK, Utc(2020, 2, 29, 10), 500},
        {"2020-02-29 10:00:00.500", HX_OK, Utc(2020, 2, 29, 10), 500},
        {"2020-02-29 10:00:00", HX_OK, Utc(2020, 2, 29, 10), 0},  // as Time_NowText writes it
        {"1965-05-01 08:00:00.001", HX_OK, Utc(1970, 5, 1, 8), 1},  // years before 1970 read as 1970
        {"2020-02-29", HX_E_INVALIDARG, 0, 0},
        {"yesterday", HX_E_INVALIDARG, 0, 0},
        {"", HX_E_INVALIDARG, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t s = 0, ms = 0;
        EXPECT_EQ(Time_ParseText(c.text, &s, &ms), c.rc) << c.text;
        if (c.rc == HX_OK) {
            EXPECT_EQ(s, c.seconds) << c.text;
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
    uint32_t s, ms;
    EXPECT_EQ(Time_ParseText(nullptr, &s, &ms), HX_E_INVALIDARG);
    EXPECT_EQ(Time_ParseText("2020-02-29 10:00:00", nullptr, &ms), HX_E_INVALIDARG);
}

TEST(TimeText, FormatAndShift)
{
    char buf[TIME_TEXT_SIZE];
    ASSERT_EQ(Time_FormatText(Utc(2035, 12, 31, 23, 59, 59), 999, buf), HX_OK);
    EXPECT_STREQ(buf, "2035-12-31 23:59:59.999");
    // Milliseconds run from 0 to 999; 1000 is refused, not carried into the seconds.
    EXPECT_EQ(Time_FormatText(0, 1000, buf), HX_E_INVALIDARG);
    EXPECT_EQ(Time_FormatText(0, 0, nullptr), HX_E_INVALIDARG);
    ASSERT_EQ(Time_SecondsToText(Utc(2001, 9, 9, 1, 46, 40), buf), HX_OK);
    EXPECT_STREQ(buf, "2001-09-09 01:46:40");

    // The minutes a and b are added together and subtracted from the time, which turns local time
    // into UTC when they are a bias and its daylight part. In the third row -480 - 60 = -540
    // minutes moves 15:00 forward nine hours, to midnight of March 1. Either separator is read,
    // but the output has a space.
    struct Case {
        const char* text;
        int a, b;
        const char* expected;
    } shifts[] = {
        {"2020-03-01 00:30:00.250", 60, 0, "2020-02-29 23:30:00.250"},
        {"2020-03-01T00:30:00.250", 30, 30, "2020-02-29 23:30:00.250"},
        {"2020-02-29 15:00:00.000", -480, -60, "2020-03-01 00:00:00.000"},
        {"1970-01-01 00:00:00.000", 60, 0, "1970-01-01 00:00:00.000"},  // not before the first second
    };
    for (const auto& c : shifts) {
        ASSERT_EQ(Time_ShiftText(c.text, c.a, c.b, buf), HX_OK) << c.text;
        EXPECT_STREQ(buf, c.expected) << c.text;
    }
    EXPECT_EQ(Time_ShiftText("nonsense", 0, 0, buf), HX_E_INVALIDARG);

    // The offset is subtracted to reach UTC: 18:00 at +08:00 is 10:00, and 20:00 at -05:30 is
    // 01:30 the next day. The sign is required.
    ASSERT_EQ(Time_ParseTextWithOffset(buf, "2020-02-29 18:00:00.250", "+08:00"), HX_OK);
    EXPECT_STREQ(buf, "2020-02-29 10:00:00.250");
    ASSERT_EQ(Time_ParseTextWithOffset(buf, "2020-02-29T20:00:00.000", "-05:30"), HX_OK);
    EXPECT_STREQ(buf, "2020-03-01 01:30:00.000");
    EXPECT_EQ(Time_ParseTextWithOffset(buf, "2020-02-29 18:00:00.250", "08:00"), HX_E_INVALIDARG);
    EXPECT_EQ(Time_ParseTextWithOffset(buf, "2020-02-29 18:00:00.250", nullptr), HX_E_INVALIDARG);
}

TEST(TimeText, NowIsUtc)
{
    // POSIX zone strings count hours west of Greenwich, so -8 is eight hours ahead of UTC. A zone
    // far from UTC makes a mix-up of local time and UTC visible.
    ZoneScope zone("<+08>-8");
    char buf[TIME_TEXT_SIZE];
    ASSERT_EQ(Time_NowText(buf), HX_OK);
    uint32_t s = 0, ms = 0;
    ASSERT_EQ(Time_ParseText(buf, &s, &ms), HX_OK);
    EXPECT_NEAR(static_cast<double>(s), static_cast<double>(time(nullptr)), 2.0);
    uint32_t local = 0;
    ASSERT_EQ(Time_LocalNow(&local), HX_OK);
    EXPECT_NEAR(static_cast<double>(local) - s, 8 * 3600.0, 2.0);
}

TEST(TimeZone, BiasFromTheZoneData)
{
    // The bias is in minutes and is added to local time to reach UTC, so zones east of Greenwich
    // are negative. In the last row the bias stays at the standard 300 and the daylight part is
    // -60. The zone text shows the standard offset alone, while the local clock uses both: 240
    // minutes behind UTC.
    struct Case {
        const char* tz;
        int bias;
        int daylightBias;
        const char* text;
    } cases[] = {
        {"UTC0", 0, 0, "+00:00"},
        {"<+08>-8", -480, 0, "+08:00"},
        {"EST5", 300, 0, "-05:00"},
        {"<+0530>-5:30", -330, 0, "+05:30"},
        {"<-0330>3:30", 210, 0, "-03:30"},
        {"XST5XDT,0/0,J365/25", 300, -60, "-05:00"},  // daylight time all year: in it now
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.tz);
        // No row expects 1, so an output left unwritten is noticed.
        int bias = 1, daylight = 1;
        ASSERT_EQ(Time_GetBias(&bias), HX_OK);
        EXPECT_EQ(bias, c.bias) << c.tz;
        ASSERT_EQ(Time_GetZone(&bias, &daylight), HX_OK);
        EXPECT_EQ(bias, c.bias) << c.tz;
        EXPECT_EQ(daylight, c.daylightBias) << c.tz;
        char buf[TIME_TEXT_SIZE];
        ASSERT_EQ(Time_ZoneText(buf), HX_OK);
        EXPECT_STREQ(buf, c.text) << c.tz;
        uint32_t now = 0, local = 0;
        Time_Now(&now);
        Time_LocalNow(&local);
        EXPECT_NEAR(static_cast<double>(local), now - (c.bias + c.daylightBias) * 60.0, 2.0) << c.tz;
    }
    EXPECT_EQ(Time_GetBias(nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(Time_GetZone(nullptr, nullptr), HX_E_INVALIDARG);
}

TEST(TimeZone, TodayAndClockAreLocal)
{
    ZoneScope zone("<+08>-8");
    char date[TIME_TEXT_SIZE], clock[TIME_TEXT_SIZE], want[32];
    time_t before = time(nullptr);
    ASSERT_EQ(Time_TodayText(date), HX_OK);
    ASSERT_EQ(Time_ClockText(clock), HX_OK);
    struct tm local = {};
    localtime_r(&before, &local);
    strftime(want, sizeof want, "%Y-%m-%d", &local);
    EXPECT_STREQ(date, want);
    EXPECT_EQ(std::string(clock).size(), 6u);
    // Adding 100 and dropping the first digit pads the hour to two digits: 7 becomes "107", then
    // "07".
    EXPECT_EQ(std::string(clock).substr(0, 2), std::to_string(100 + local.tm_hour).substr(1));
}

TEST(TimeCalendar, DayOfWeekMatchesTheCalendar)
{
    // Walks the 73049 days in steps of 86400 seconds and takes gmtime_r as the reference, with 0
    // for Sunday. ASSERT stops at the first wrong day, which keeps one error from being reported
    // thousands of times.
    for (int64_t t = -2208988800LL; t < 4102444800LL; t += 86400) {  // 1900 up to 2100
        time_t tt = static_cast<time_t>(t);
        struct tm g = {};
        gmtime_r(&tt, &g);
        int w = -1;
        ASSERT_EQ(Time_DayOfWeek(g.tm_year + 1900, g.tm_mon + 1, g.tm_mday, &w), HX_OK);
        ASSERT_EQ(w, g.tm_wday) << g.tm_year + 1900 << "-" << g.tm_mon + 1 << "-" << g.tm_mday;
    }
    int w;
    EXPECT_EQ(Time_DayOfWeek(2020, 13, 1, &w), HX_E_INVALIDARG);
    EXPECT_EQ(Time_DayOfWeek(2020, 1, 1, nullptr), HX_E_INVALIDARG);
}

TEST(TimeCalendar, MonthsAndWeeks)
{
    // A month outside 1 to 12 carries into the neighbouring years before the leap year rule
    // applies. Month 14 of 2024 is therefore February 2025 with 28 days, although February 2024
    // has 29.
    struct Days {
        int year, month, days;
    } months[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2023, 2, 28}, {2024, 2, 29}, {2024, 4, 30},
        {2024, 13, 31},  // January 2025
        {2024, 14, 28},  // February 2025
        {2024, 0, 31},   // December 2023
        {2024, -10, 28}, // February 2023
    };
    for (const auto& c : months) {
        int d = 0;
        ASSERT_EQ(Time_DaysInMonth(c.year, c.month, &d), HX_OK);
        EXPECT_EQ(d, c.days) << c.year << "/" << c.month;
    }

    // Weekdays count from 0 for Sunday to 6. March 1, 2024 is a Friday (5), so the first Sunday is
    // the 3rd and the second the 10th.
    struct Nth {
        int year, month, n, weekday, day;
    } nth[] = {
        {2024, 3, 2, 0, 10},   // second Sunday of March
        {2024, 11, 1, 0, 3},   // first Sunday of November
        {2024, 11, 4, 4, 28},  // fourth Thursday of November
        {2024, 9, 1, 0, 1},    // the 1st itself
    };
    for (const auto& c : nth) {
        int d = 0;
        ASSERT_EQ(Time_NthWeekdayOfMonth(c.year, c.month, c.n, c.weekday, &d), HX_OK);
        EXPECT_EQ(d, c.day) << c.year << "/" << c.month << " #" << c.n;
    }
    int d;
    EXPECT_EQ(Time_NthWeekdayOfMonth(2024, 3, 1, 7, &d), HX_E_INVALIDARG);

    // Weeks are counted as calendar rows that start on Sunday, partly filled ones included. August
    // 2020 starts on a Saturday: 6 empty places + 31 days = 37, which needs 6 rows. For 2000 it is
    // 6 + 366 = 372, which needs 54.
    int weeks = 0;
    Time_WeeksInMonth(2015, 2, &weeks);  // 28 days from a Sunday
    EXPECT_EQ(weeks, 4);
    Time_WeeksInMonth(2020, 8, &weeks);  // 31 days from a Saturday
    EXPECT_EQ(weeks, 6);
    Time_WeeksInYear(2023, &weeks);
    EXPECT_EQ(weeks, 53);
    Time_WeeksInYear(2000, &weeks);  // leap year from a Saturday
    EXPECT_EQ(weeks, 54);
}

TEST(TimeIso8601, Forms)
{
    ZoneScope zone("<+08>-8");
    uint32_t at10 = Utc(2020, 2, 29, 10);
    // The fraction is read as a decimal, so ".5" is 500 ms. An offset is subtracted: 05:00 at
    // -05:00 is 10:00 UTC. Hour 24 and February 29 in a common year roll over to the next day.
    struct Case {
        const char* text;
        uint32_t seconds;
        uint32_t ms;
    } good[] = {
        {"2020-02-29T10:00:00Z", at10, 0},
        {"2020/02/29T10:00:00.5Z", at10, 500},
        {"2020-02-29 10:00:00.123Z", at10, 123},
        {"2020-02-29T18:00:00+08:00", at10, 0},
        {"2020-02-29T05:00:00-05:00", at10, 0},
        {"2020-02-29T18:00:00", at10, 0},  // no offset: the local zone's
        {"2020-2-9T1:2:3Z", Utc(2020, 2, 9, 1, 2, 3), 0},
        {"2021-02-29T00:00:00Z", Utc(2021, 3, 1), 0},  // February 29 passes in any year
        {"2020-02-29T24:00:00Z", Utc(2020, 3, 1), 0},
    };
    for (const auto& c : good) {
        uint32_t s = 0, ms = 0;
        ASSERT_EQ(Time_ParseIso8601(c.text, &s, &ms), HX_OK) << c.text;
        EXPECT_EQ(s, c.seconds) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
    // Each text breaks one rule, such as a field out of range, too many digits, an offset without
    // its colon or trailing characters. Malformed text gives HX_E_FAIL here, unlike
    // Time_ParseText, which answers HX_E_INVALIDARG; only null pointers give that code in this
    // test.
    const char* bad[] = {
        "2020-13-01T00:00:00Z", "2020-00-01T00:00:00Z", "2020-04-31T00:00:00Z", "2020-02-30T00:00:00Z",
        "2020-02-29T25:00:00Z", "2020-02-29T10:60:00Z", "2020-02-29T10:00:60Z", "20200-02-29T10:00:00Z",
        "2020-002-29T10:00:00Z", "2020-02-29T10:00:00.1234Z", "2020-02-29T10:00:00+0800",
        "2020-02-29T10:00:00Zjunk", "2020-02-29", "2020-0a-01T00:00:00Z", "2020.02.29T10:00:00Z",
        "2020-02-29T10:00Z", "2020-02-29T10:00:00.Z", "", "2020-02-29T10:00:00+08:60",
    };
    for (const char* text : bad) {
        uint32_t s = 0, ms = 0;
        EXPECT_EQ(Time_ParseIso8601(text, &s, &ms), HX_E_FAIL) << text;
    }
    uint32_t s, ms;
    EXPECT_EQ(Time_ParseIso8601(nullptr, &s, &ms), HX_E_INVALIDARG);
}

}  // namespace
