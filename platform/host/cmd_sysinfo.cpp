// sysinfo: the machine's facts as the library reports them.
#include <halvexa/sysinfo.h>

#include <unistd.h>

#include <cstdio>

#include "host.h"

static void printAdapters()
{
    SysInfoAdapterList* list = nullptr;
    if (SysInfo_GetAdapters(&list) != HX_OK) {
        std::printf("adapters: cannot be listed\n");
        return;
    }
    std::printf("adapters: %u\n", list->count);
    for (uint32_t i = 0; i < list->count; ++i) {
        const auto& a = list->adapters[i];
        std::printf("  %s mac %s ip %s mask %s gateway %s speed %u\n", a.name, a.mac, a.ip, a.mask, a.gateway,
                    a.speed);
    }
    SysInfo_FreeAdapters(&list);
}

static void printProcessors()
{
    SysInfoProcessorList* list = nullptr;
    HxResult rc = SysInfo_GetProcessors(&list);
    if (!list) {
        std::printf("processors: cannot be listed (%x)\n", static_cast<unsigned>(rc));
        return;
    }
    std::printf("memory: %u MiB\nprocessors: %u%s\n", list->totalMemoryMiB, list->count,
                rc == HX_OK ? "" : " (a name did not convert)");
    for (uint32_t i = 0; i < list->count; ++i)
        std::printf("  %u: %u MHz %s\n", i, list->processors[i].mhz, list->processors[i].name);
    SysInfo_FreeProcessors(&list);
}

static int runSysinfo(HostContext&, int, char**)
{
    char os[256];
    if (SysInfo_GetOsName(os, sizeof os) == HX_OK)
        std::printf("os: %s\n", os);
    printProcessors();
    uint32_t memLoad = 0;
    if (SysInfo_GetMemoryLoad(&memLoad) == HX_OK)
        std::printf("memory load: %u%%\n", memLoad);
    SysInfoLoadSampler sampler;
    double load = 0;
    if (SysInfo_OpenLoadSampler(&sampler) == HX_OK) {
        usleep(500 * 1000);
        if (SysInfo_GetCpuLoad(&sampler, &load) == HX_OK)
            std::printf("processor load: %.1f%% (over 0.5 s)\n", load);
    }
    printAdapters();
    char mac[HX_SYSINFO_MAC_SIZE];
    if (SysInfo_GetFirstMac(mac) == HX_OK)
        std::printf("first mac: %s\n", mac);
    std::printf("byte order: %s\n", Sys_IsLittleEndian() ? "little-endian" : "big-endian");
    return 0;
}

HOST_COMMAND(sysinfo, "sysinfo", "print the machine's facts: OS, processors, memory, load, adapters", "", runSysinfo);
