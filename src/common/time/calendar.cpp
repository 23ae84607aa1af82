// Gregorian calendar arithmetic: weekdays, month lengths, weeks.
#include <halvexa/datetime.h>

namespace {

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int FloorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Zeller's rule, counting months from March so that February's leap day ends the year.
int Weekday(int year, int month, int day)
{
    int m = month - 2;
    int y = year;
    if (m < 1) {
        m += 12;
        y -= 1;
    }
    int century = FloorDiv(y, 100);
    int inCentury = y - century * 100;
    int w = (day + (26 * m - 2) / 10 + inCentury + inCentury / 4 + FloorDiv(century, 4) + 5 * century) % 7;
    return (w + 7) % 7;
}

int MonthLength(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

extern "C" {

HxResult Time_DayOfWeek(int year, int month, int day, int* dayOfWeek)
{
    if (!dayOfWeek || month < 1 || month > 12)
        return HX_E_INVALIDARG;
    *dayOfWeek = Weekday(year, month, day);
    return HX_OK;
}

HxResult Time_DaysInMonth(int year, int month, int* days)
{
    if (!days)
        return HX_E_INVALIDARG;
    int years = FloorDiv(month - 1, 12);
    *days = MonthLength(year + years, month - years * 12);
    return HX_OK;
}

HxResult Time_NthWeekdayOfMonth(int year, int month, int n, int weekday, int* day)
{
    if (!day || month < 1 || month > 12 || weekday < 0 || weekday > 6)
        return HX_E_INVALIDARG;
    int first = Weekday(year, month, 1);
    *day = (weekday - first + 7) % 7 + (n - 1) * 7 + 1;
    return HX_OK;
}

HxResult Time_WeeksInMonth(int year, int month, int* weeks)
{
    if (!weeks || month < 1 || month > 12)
        return HX_E_INVALIDARG;
    *weeks = (MonthLength(year, month) + Weekday(year, month, 1) - 1) / 7 + 1;
    return HX_OK;
}

HxResult Time_WeeksInYear(int year, int* weeks)
{
    if (!weeks)
        return HX_E_INVALIDARG;
    *weeks = ((IsLeap(year) ? 366 : 365) + Weekday(year, 1, 1) - 1) / 7 + 1;
    return HX_OK;
}

}  // extern "C"
