// Windows error numbers as log text.
#include <halvexa/result.h>
#include <halvexa/winapi_error.h>

#include <cstdio>

#include "plat.h"
#include "plat_errtext.h"

// The name and line this utility prints its own line under, as the logs have always shown it.
static const char kUtilityName[] = "MorvelWinApiDebugUtility";
static const int kUtilityLine = 25;
static const size_t kPrintBufferSize = 2048;

extern "C" {

int32_t WinApi_FormatError(uint32_t error, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return HX_E_INVALIDARG;
    const char* text = Plat_ErrorText(error);
    std::snprintf(buffer, size, "[%d, 0x%x] %s", static_cast<int>(static_cast<int32_t>(error)), error,
                  text ? text : HX_WINAPI_NO_TEXT);
    return HX_OK;
}

void WinApi_PrintLastError(const char* file, int line)
{
    char text[kPrintBufferSize];
    WinApi_FormatError(Plat_GetLastError(), text, sizeof text);
    std::printf("\n %s (%d): ", kUtilityName, kUtilityLine);
    std::printf("%s", text);
    std::printf("\n %s (%d): %s", file ? file : "(null)", line, text);
    std::fflush(stdout);
}

}  // extern "C"
