// The operating system's name and the byte-order test.
#include <halvexa/sysinfo.h>

#include <sys/utsname.h>

#include <new>
#include <string>

#include "common/sysinfo/sysinfo_internal.h"

extern "C" {

HxResult SysInfo_GetOsName(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return HX_E_INVALIDARG;
    struct utsname u {};
    if (uname(&u) != 0)
        return HX_E_FAIL;
    try {
        std::string distribution = sysinfo::DistributionName(sysinfo::ReadText("/etc/os-release"));
        if (distribution.empty())
            distribution = sysinfo::DistributionName(sysinfo::ReadText("/usr/lib/os-release"));
        sysinfo::CopyField(buffer, size, sysinfo::OsName(u.sysname, u.release, distribution));
    } catch (const std::bad_alloc&) {
        return HX_E_NOMEM;
    }
    return HX_OK;
}

int Sys_IsLittleEndian(void)
{
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

}  // extern "C"
