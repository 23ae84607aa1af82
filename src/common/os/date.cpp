// Dates of the years 1970..2035 and seconds since 1970-01-01 00:00:00 of the same wall clock.
// Both directions work from tables of the days before each year and before each month, so a
// conversion is a few lookups and no loop.
#include <halvexa/os.h>

#include <array>
#include <cstddef>

namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2035;
constexpr uint32_t kLastSecond = 2082758399u;  // 2035-12-31 23:59:59

constexpr bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// One entry past the last year: the year estimate of the last day lands there before it is
// corrected.
constexpr std::array<uint32_t, kLastYear - kFirstYear + 2> MakeDaysBeforeYear()
{
    std::array<uint32_t, kLastYear - kFirstYear + 2> days{};
    for (std::size_t i = 1; i < days.size(); ++i)
        days[i] = days[i - 1] + (IsLeap(kFirstYear + static_cast<int>(i) - 1) ? 366 : 365);
    return days;
}

constexpr auto kDaysBeforeYear = MakeDaysBeforeYear();

// Common and leap years; the 13th entry is the year's length, where the month estimate of the
// year's last days lands before it is corrected.
constexpr uint16_t kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

}  // namespace

extern "C" {

uint32_t OSTime_ToSeconds(OSDateTime* date)
{
    if (!date)
        return 0;
    if (date->year < kFirstYear)
        date->year = kFirstYear;
    else if (date->year > kLastYear)
        date->year = kLastYear;
    // The month indexes a table: keep it inside, as the year is kept.
    if (date->month < 1)
        date->month = 1;
    else if (date->month > 12)
        date->month = 12;
    int64_t days = kDaysBeforeYear[date->year - kFirstYear] +
                   kDaysBeforeMonth[IsLeap(date->year)][date->month - 1] + date->day;
    int64_t seconds = ((days * 24 + date->hour) * 60 + date->minute) * 60 + date->second - 86400;
    if (seconds < 0)
        return 0;
    return seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
}

int OSTime_FromSeconds(uint32_t seconds, OSDateTime* date)
{
    if (!date)
        return OS_E_INVALIDARG;
    if (seconds > kLastSecond)
        seconds = kLastSecond;
    uint32_t days = seconds / 86400;
    uint32_t yi = seconds / 31536000u;  // whole 365-day years: at most one too many
    if (days < kDaysBeforeYear[yi])
        --yi;
    uint32_t dayOfYear = days - kDaysBeforeYear[yi];
    int leap = IsLeap(kFirstYear + static_cast<int>(yi));
    uint32_t mi = dayOfYear / 29;  // at most one month too far
    if (dayOfYear < kDaysBeforeMonth[leap][mi])
        --mi;
    uint32_t inDay = seconds % 86400;
    date->year = static_cast<uint16_t>(kFirstYear + yi);
    date->month = static_cast<uint16_t>(mi + 1);
    date->day = static_cast<uint16_t>(dayOfYear - kDaysBeforeMonth[leap][mi] + 1);
    date->dayOfWeek = static_cast<uint16_t>((days + 4) % 7);
    date->hour = static_cast<uint16_t>(inDay / 3600);
    date->minute = static_cast<uint16_t>(inDay / 60 % 60);
    date->second = static_cast<uint16_t>(inDay % 60);
    return OS_OK;
}

}  // extern "C"
