// Writes a formatted text into a caller's buffer of TIME_TEXT_SIZE bytes, cut and terminated
// there. The fields of the forms are bounded; the cut only guards against a clock gone wild.
#pragma once

#include <halvexa/datetime.h>

#include <cstdarg>
#include <cstdio>

__attribute__((format(printf, 2, 3))) inline void TimeText_Write(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, TIME_TEXT_SIZE, format, args);
    va_end(args);
}
