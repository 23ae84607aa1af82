// Strict reading of ISO 8601 date-times: every field all digits, no wider than its width, each
// separator where it belongs, nothing left over.
#include <halvexa/datetime.h>
#include <halvexa/os.h>

namespace {

// Reads 1..width digits at *p into *value.
bool Digits(const char*& p, int width, int* value)
{
    int n = 0, v = 0;
    while (n < width && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    if (n == 0 || (*p >= '0' && *p <= '9'))
        return false;
    *value = v;
    return true;
}

bool Expect(const char*& p, char c)
{
    if (*p != c)
        return false;
    ++p;
    return true;
}

int DayLimit(int month)
{
    switch (month) {
    case 2: return 29;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

struct Parsed {
    int year, month, day, hour, minute, second, ms;
    int offsetMinutes;  // local minus UTC
};

bool ParseIso(const char* p, Parsed* r)
{
    *r = Parsed{};
    if (!Digits(p, 4, &r->year))
        return false;
    char sep = *p;
    if (sep != '-' && sep != '/')
        return false;
    ++p;
    if (!Digits(p, 2, &r->month) || !(Expect(p, '-') || Expect(p, '/')) || !Digits(p, 2, &r->day))
        return false;
    if (!(Expect(p, 'T') || Expect(p, ' ')))
        return false;
    if (!Digits(p, 2, &r->hour) || !Expect(p, ':') || !Digits(p, 2, &r->minute) || !Expect(p, ':') ||
        !Digits(p, 2, &r->second))
        return false;
    if (Expect(p, '.')) {
        const char* start = p;
        if (!Digits(p, 3, &r->ms))
            return false;
        for (long n = p - start; n < 3; ++n)
            r->ms *= 10;
    }
    bool haveOffset = true;
    if (Expect(p, 'Z')) {
        r->offsetMinutes = 0;
    } else if (*p == '+' || *p == '-') {
        int sign = *p++ == '+' ? 1 : -1;
        int h = 0, m = 0;
        if (!Digits(p, 2, &h) || !Expect(p, ':') || !Digits(p, 2, &m) || h > 24 || m > 59)
            return false;
        r->offsetMinutes = sign * (h * 60 + m);
    } else {
        haveOffset = false;
    }
    if (*p != '\0')
        return false;
    if (r->month < 1 || r->month > 12 || r->day < 1 || r->day > DayLimit(r->month) || r->hour > 24 ||
        r->minute > 59 || r->second > 59)
        return false;
    if (!haveOffset) {
        int bias = 0;
        Time_GetBias(&bias);
        r->offsetMinutes = -bias;
    }
    return true;
}

}  // namespace

extern "C" {

HxResult Time_ParseIso8601(const char* text, uint32_t* seconds, uint32_t* milliseconds)
{
    if (!text || !seconds || !milliseconds)
        return HX_E_INVALIDARG;
    Parsed r;
    if (!ParseIso(text, &r))
        return HX_E_FAIL;
    OSDateTime d{};
    d.year = static_cast<uint16_t>(r.year);
    d.month = static_cast<uint16_t>(r.month);
    d.day = static_cast<uint16_t>(r.day);
    d.hour = static_cast<uint16_t>(r.hour);
    d.minute = static_cast<uint16_t>(r.minute);
    d.second = static_cast<uint16_t>(r.second);
    int64_t utc = static_cast<int64_t>(OSTime_ToSeconds(&d)) - static_cast<int64_t>(r.offsetMinutes) * 60;
    *seconds = utc < 0 ? 0 : (utc > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(utc));
    *milliseconds = static_cast<uint32_t>(r.ms);
    return HX_OK;
}

}  // extern "C"
