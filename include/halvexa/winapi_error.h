/* Texts of Windows error numbers for the logs. */
#ifndef HALVEXA_WINAPI_ERROR_H
#define HALVEXA_WINAPI_ERROR_H

#include <stddef.h>
#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

#define HX_WINAPI_NO_TEXT "Fail to get FormatMessage"

/* Writes "[%d, 0x%x] %s" (the number in decimal and hexadecimal, then its text, or
   HX_WINAPI_NO_TEXT for a number without one) into buffer, cut to size - 1 characters.
   0, or 0x80000003 for a null buffer or a size of 0. */
HALVEXA_API int32_t WinApi_FormatError(uint32_t error, char* buffer, size_t size);

/* Prints the calling thread's last Windows error to the standard output, first under this
   utility's own name and line, then under the caller's file and line. */
HALVEXA_API void WinApi_PrintLastError(const char* file, int line);

HALVEXA_END_C

#endif
