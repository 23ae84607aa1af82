// The local zone, from the C library's zone data (the zone TZ names, else the system's).
#include <halvexa/datetime.h>

#include "common/time/time_out.h"

#include <cstdio>
#include <ctime>

namespace {

struct Zone {
    int bias;          // minutes, UTC minus local standard time
    int daylightBias;  // minutes that daylight time adds to the bias, 0 outside it
};

Zone ZoneNow()
{
    tzset();  // the conversions below do not read TZ again by themselves
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    // In standard time the current offset is the standard one; in daylight time the zone's
    // standard offset is what tzset recorded.
    long standardEast = local.tm_isdst > 0 ? -timezone : local.tm_gmtoff;
    Zone z;
    z.bias = static_cast<int>(-standardEast / 60);
    z.daylightBias = local.tm_isdst > 0 ? static_cast<int>(-(local.tm_gmtoff - standardEast) / 60) : 0;
    return z;
}

HxResult LocalText(char* buffer, bool date)
{
    if (!buffer)
        return HX_E_INVALIDARG;
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    if (date)
        TimeText_Write(buffer, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    else
        TimeText_Write(buffer, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult Time_GetBias(int* bias)
{
    if (!bias)
        return HX_E_INVALIDARG;
    *bias = ZoneNow().bias;
    return HX_OK;
}

HxResult Time_GetZone(int* bias, int* daylightBias)
{
    if (!bias || !daylightBias)
        return HX_E_INVALIDARG;
    Zone z = ZoneNow();
    *bias = z.bias;
    *daylightBias = z.daylightBias;
    return HX_OK;
}

HxResult Time_LocalNow(uint32_t* seconds)
{
    if (!seconds)
        return HX_E_INVALIDARG;
    uint32_t now = 0;
    Time_Now(&now);
    Zone z = ZoneNow();
    int64_t local = static_cast<int64_t>(now) - static_cast<int64_t>(z.bias) * 60 - static_cast<int64_t>(z.daylightBias) * 60;
    *seconds = local < 0 ? 0 : static_cast<uint32_t>(local);
    return HX_OK;
}

HxResult Time_ZoneText(char* buffer)
{
    if (!buffer)
        return HX_E_INVALIDARG;
    int bias = ZoneNow().bias;
    if (bias <= 0)
        TimeText_Write(buffer, "%c%02d:%02d", '+', -bias / 60, -bias % 60);
    else
        TimeText_Write(buffer, "%c%02d:%02d", '-', bias / 60, bias % 60);
    return HX_OK;
}

HxResult Time_TodayText(char* buffer)
{
    return LocalText(buffer, true);
}

HxResult Time_ClockText(char* buffer)
{
    return LocalText(buffer, false);
}

}  // extern "C"
