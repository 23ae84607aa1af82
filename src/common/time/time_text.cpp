// Time values and the text forms the databases store.
#include <halvexa/datetime.h>
#include <halvexa/os.h>

#include "common/time/time_out.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr char kTextForm[] = "%04d-%02d-%02d %02d:%02d:%02d.%03d";
constexpr char kTextFormT[] = "%04d-%02d-%02dT%02d:%02d:%02d.%03d";
constexpr char kSecondsForm[] = "%04d-%02d-%02d %02d:%02d:%02d";

uint32_t ClampSeconds(int64_t seconds)
{
    if (seconds < 0)
        return 0;
    return seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
}

}  // namespace

extern "C" {

HxResult Time_ParseText(const char* text, uint32_t* seconds, uint32_t* milliseconds)
{
    if (!text || !seconds || !milliseconds)
        return HX_E_INVALIDARG;
    const char* form = strnlen(text, 11) > 10 && text[10] == 'T' ? kTextFormT : kTextForm;
    int f[7] = {0, 0, 0, 0, 0, 0, 0};
    if (std::sscanf(text, form, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) < 6)
        return HX_E_INVALIDARG;
    for (int v : f) {
        if (v < 0)
            return HX_E_INVALIDARG;
    }
    OSDateTime date{};
    date.year = static_cast<uint16_t>(f[0]);
    date.month = static_cast<uint16_t>(f[1]);
    date.day = static_cast<uint16_t>(f[2]);
    date.hour = static_cast<uint16_t>(f[3]);
    date.minute = static_cast<uint16_t>(f[4]);
    date.second = static_cast<uint16_t>(f[5]);
    *seconds = OSTime_ToSeconds(&date);
    *milliseconds = static_cast<uint32_t>(f[6]);
    return HX_OK;
}

HxResult Time_FormatText(uint32_t seconds, uint32_t milliseconds, char* buffer)
{
    if (!buffer || milliseconds >= 1000)
        return HX_E_INVALIDARG;
    OSDateTime d{};
    OSTime_FromSeconds(seconds, &d);
    TimeText_Write(buffer, kTextForm, d.year, d.month, d.day, d.hour, d.minute, d.second,
                  static_cast<int>(milliseconds));
    return HX_OK;
}

HxResult Time_ShiftText(const char* text, int minutesA, int minutesB, char* buffer)
{
    if (!buffer)
        return HX_E_INVALIDARG;
    uint32_t seconds = 0, ms = 0;
    HxResult rc = Time_ParseText(text, &seconds, &ms);
    if (rc != HX_OK)
        return rc;
    int64_t shift = (static_cast<int64_t>(minutesA) + minutesB) * 60;
    return Time_FormatText(ClampSeconds(static_cast<int64_t>(seconds) - shift), ms, buffer);
}

HxResult Time_SecondsToText(uint32_t seconds, char* buffer)
{
    if (!buffer)
        return HX_E_INVALIDARG;
    OSDateTime d{};
    OSTime_FromSeconds(seconds, &d);
    TimeText_Write(buffer, kSecondsForm, d.year, d.month, d.day, d.hour, d.minute, d.second);
    return HX_OK;
}

HxResult Time_Now(uint32_t* seconds)
{
    if (!seconds)
        return HX_E_INVALIDARG;
    *seconds = ClampSeconds(static_cast<int64_t>(time(nullptr)));
    return HX_OK;
}

HxResult Time_NowText(char* buffer)
{
    if (!buffer)
        return HX_E_INVALIDARG;
    uint32_t now = 0;
    Time_Now(&now);
    return Time_SecondsToText(now, buffer);
}

HxResult Time_ParseTextWithOffset(char* buffer, const char* text, const char* offsetText)
{
    if (!buffer || !text || !offsetText)
        return HX_E_INVALIDARG;
    uint32_t seconds = 0, ms = 0;
    HxResult rc = Time_ParseText(text, &seconds, &ms);
    if (rc != HX_OK)
        return rc;
    char sign = offsetText[0];
    int hours = 0, minutes = 0;
    if ((sign != '+' && sign != '-') || std::sscanf(offsetText + 1, "%02d:%02d", &hours, &minutes) != 2 ||
        hours < 0 || minutes < 0)
        return HX_E_INVALIDARG;
    int64_t offset = static_cast<int64_t>(hours) * 3600 + minutes * 60;
    int64_t moved = sign == '+' ? static_cast<int64_t>(seconds) - offset : static_cast<int64_t>(seconds) + offset;
    return Time_FormatText(ClampSeconds(moved), ms, buffer);
}

}  // extern "C"
