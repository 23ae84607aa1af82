/* Date and time helpers: time values and the text forms the databases store, and the local
   time zone.

   Time values are u32 seconds since 1970-01-01 00:00:00 of the clock the text shows, converted
   with OSTime_ToSeconds and OSTime_FromSeconds (years 1970..2035; earlier years read as 1970).
   Zone values are in minutes, as "bias" (UTC minus local standard time: -480 for UTC+8) and
   "daylight bias" (what daylight time adds to the bias: -60 for one hour of summer time), both
   taken from the C library's zone data for the zone TZ names.

   Every text buffer must hold TIME_TEXT_SIZE bytes; the functions write at most that many,
   always terminated. Results: 0, or HX_E_INVALIDARG for a null argument or a text or value that
   cannot be read, unless a function says otherwise. */
#ifndef HALVEXA_DATETIME_H
#define HALVEXA_DATETIME_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define TIME_TEXT_SIZE 24

/* "%04d-%02d-%02d %02d:%02d:%02d.%03d", also with "T" between date and time (at index 10);
   the milliseconds may be missing (then 0). */
HALVEXA_API HxResult Time_ParseText(const char* text, uint32_t* seconds, uint32_t* milliseconds);
/* Writes "%04d-%02d-%02d %02d:%02d:%02d.%03d"; HX_E_INVALIDARG for milliseconds of 1000 or more. */
HALVEXA_API HxResult Time_FormatText(uint32_t seconds, uint32_t milliseconds, char* buffer);
/* Parses text, moves it back by (minutesA + minutesB) minutes (not before 1970) and writes it
   in the form of Time_FormatText, milliseconds kept. */
HALVEXA_API HxResult Time_ShiftText(const char* text, int minutesA, int minutesB, char* buffer);
/* Writes "%04d-%02d-%02d %02d:%02d:%02d". */
HALVEXA_API HxResult Time_SecondsToText(uint32_t seconds, char* buffer);

/* The C library's current time: seconds since 1970 UTC. */
HALVEXA_API HxResult Time_Now(uint32_t* seconds);
/* Time_Now as Time_SecondsToText writes it: the text shows UTC. */
HALVEXA_API HxResult Time_NowText(char* buffer);
/* Time_Now moved to the local clock: minus bias and daylight bias (Time_GetZone). */
HALVEXA_API HxResult Time_LocalNow(uint32_t* seconds);

/* The zone's bias. */
HALVEXA_API HxResult Time_GetBias(int* bias);
/* The bias, and the daylight bias when the zone is in daylight time now (else 0). */
HALVEXA_API HxResult Time_GetZone(int* bias, int* daylightBias);
/* The bias as an offset from UTC: "+08:00" for bias -480, "-05:00" for bias 300. */
HALVEXA_API HxResult Time_ZoneText(char* buffer);

/* 0 = Sunday. HX_E_INVALIDARG for a month outside 1..12. */
HALVEXA_API HxResult Time_DayOfWeek(int year, int month, int day, int* dayOfWeek);
/* The month is first brought into 1..12 by whole years (13 is January of the next year). */
HALVEXA_API HxResult Time_DaysInMonth(int year, int month, int* days);
/* The day of the month of the n-th (1..) weekday (0 = Sunday) of the month. */
HALVEXA_API HxResult Time_NthWeekdayOfMonth(int year, int month, int n, int weekday, int* day);
/* The calendar weeks (rows of Sunday-to-Saturday) that the month, or the year, touches. */
HALVEXA_API HxResult Time_WeeksInMonth(int year, int month, int* weeks);
HALVEXA_API HxResult Time_WeeksInYear(int year, int* weeks);

/* "YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm|-hh:mm]": "/" may stand for "-" and a space for "T";
   each field all digits and no wider than shown. Without an offset the local zone's bias
   applies. Stores the UTC seconds and the milliseconds; -1 for any text that breaks the form or
   whose fields are out of range (month 1..12, day within the month, February 29 always, hour
   0..24, minute and second 0..59). */
HALVEXA_API HxResult Time_ParseIso8601(const char* text, uint32_t* seconds, uint32_t* milliseconds);
/* Time_ParseText of text, moved by offsetText ("+hh:mm" subtracts, "-hh:mm" adds), written as
   Time_FormatText writes it. */
HALVEXA_API HxResult Time_ParseTextWithOffset(char* buffer, const char* text, const char* offsetText);

/* The local date "%d-%02d-%02d" and the local time "%02d%02d%02d". */
HALVEXA_API HxResult Time_TodayText(char* buffer);
HALVEXA_API HxResult Time_ClockText(char* buffer);

HALVEXA_END_C

#endif
