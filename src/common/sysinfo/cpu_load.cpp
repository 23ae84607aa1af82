// Processor load from two samples of the processors' idle time against the system's time.
#include <halvexa/sysinfo.h>

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "common/sysinfo/sysinfo_internal.h"

namespace {

HxResult linuxQuery(uint32_t infoClass, double* value)
{
    if (!value)
        return HX_E_INVALIDARG;
    if (infoClass == HX_SYSINFO_CLASS_PERFORMANCE) {
        uint64_t ticks = 0;
        long hz = sysconf(_SC_CLK_TCK);
        try {
            if (hz <= 0 || !sysinfo::ParseIdleTicks(sysinfo::ReadText("/proc/stat"), &ticks))
                return HX_E_FAIL;
        } catch (const std::bad_alloc&) {
            return HX_E_FAIL;
        }
        *value = static_cast<double>(ticks) / static_cast<double>(hz);
        return HX_OK;
    }
    if (infoClass == HX_SYSINFO_CLASS_TIME_OF_DAY) {
        // The monotonic clock: a load figure must not jump when someone sets the time.
        struct timespec ts {};
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
            return HX_E_FAIL;
        *value = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
        return HX_OK;
    }
    return HX_E_INVALIDARG;
}

uint32_t is64BitMachine()
{
    struct utsname u {};
    if (uname(&u) != 0)
        return sizeof(void*) == 8;
    return std::strstr(u.machine, "64") ? 1 : 0;  // x86_64, aarch64, ppc64le, s390x...
}

HxResult sample(SysInfoLoadSampler* s, double* idle, double* system)
{
    if (s->query(HX_SYSINFO_CLASS_PERFORMANCE, idle) != HX_OK ||
        s->query(HX_SYSINFO_CLASS_TIME_OF_DAY, system) != HX_OK)
        return HX_E_FAIL;
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult SysInfo_OpenLoadSampler(SysInfoLoadSampler* sampler)
{
    if (!sampler)
        return HX_E_INVALIDARG;
    std::memset(sampler, 0, sizeof *sampler);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    sampler->processorCount = cpus > 0 ? static_cast<uint32_t>(cpus) : 1;
    sampler->is64Bit = is64BitMachine();
    sampler->query = linuxQuery;
    return sample(sampler, &sampler->lastIdle, &sampler->lastSystem);
}

HxResult SysInfo_GetCpuLoad(SysInfoLoadSampler* sampler, double* load)
{
    if (!sampler || !load || !sampler->query)
        return HX_E_INVALIDARG;
    double idle = 0, system = 0;
    if (sample(sampler, &idle, &system) != HX_OK)
        return HX_E_FAIL;
    if (!sysinfo::LoadFromSamples(idle - sampler->lastIdle, system - sampler->lastSystem,
                                  sampler->processorCount, load)) {
        *load = 0;
        return HX_OK;
    }
    sampler->lastIdle = idle;
    sampler->lastSystem = system;
    return HX_OK;
}

}  // extern "C"
