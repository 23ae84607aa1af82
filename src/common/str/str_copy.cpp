// Bounded copies and formatting; every destination ends with a terminator in its last element.
#include <halvexa/str.h>

#include <cstdio>

namespace {

template <typename Char>
HxResult CopyBounded(Char* dst, const Char* src, size_t size, size_t count)
{
    if (!dst || size == 0)
        return HX_E_INVALIDARG;
    size_t n = count < size - 1 ? count + 1 : size;
    if (!src) {
        dst[0] = 0;
        return HX_E_INVALIDARG;
    }
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    dst[n - 1] = 0;
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult Str_Copy(char* dst, const char* src, size_t size)
{
    return CopyBounded(dst, src, size, static_cast<size_t>(-1));
}

HxResult Str_CopyN(char* dst, const char* src, size_t size, size_t count)
{
    return CopyBounded(dst, src, size, count);
}

HxResult Str_CopyW(HxWChar* dst, const HxWChar* src, size_t size)
{
    return CopyBounded(dst, src, size, static_cast<size_t>(-1));
}

HxResult Str_CopyNW(HxWChar* dst, const HxWChar* src, size_t size, size_t count)
{
    return CopyBounded(dst, src, size, count);
}

size_t Str_LengthW(const HxWChar* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

int Str_FormatV(char* buf, size_t size, const char* format, va_list args)
{
    if (!buf || size == 0)
        return -1;
    if (!format) {
        buf[0] = 0;
        return -1;
    }
    int n = std::vsnprintf(buf, size, format, args);
    buf[size - 1] = 0;
    if (n < 0) {
        buf[0] = 0;
        return -1;
    }
    return static_cast<size_t>(n) < size ? n : -1;
}

int Str_Format(char* buf, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = Str_FormatV(buf, size, format, args);
    va_end(args);
    return n;
}

int Str_Sprintf(char* buf, const char* format, ...)
{
    if (!buf || !format)
        return -1;
    va_list args;
    va_start(args, format);
    int n = std::vsprintf(buf, format, args);
    va_end(args);
    return n < 0 ? -1 : n;
}

}  // extern "C"
