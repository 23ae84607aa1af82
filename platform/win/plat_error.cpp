// The thread's last error and the settings folder.
#include <cstdlib>

#include "plat.h"

static thread_local uint32_t t_lastError = 0;

extern "C" {

uint32_t Plat_GetLastError(void) { return t_lastError; }
void Plat_SetLastError(uint32_t code) { t_lastError = code; }

const char* Plat_EtcDir(void)
{
    const char* dir = std::getenv("HALVEXA_ETC");
    return dir && *dir ? dir : PLAT_DEFAULT_ETC;
}

}  // extern "C"
