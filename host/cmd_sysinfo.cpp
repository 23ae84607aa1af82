// sysinfo: the machine's facts as the library reports them.
#include <halvexa/sysinfo.h>

#include <unistd.h>

#include <cstdio>

#include "host.h"
#include "host_args.h"

namespace {

// Each fact that cannot be read is reported with its code; the command then exits 1.
int g_status = 0;

void failed(const char* what, HxResult rc) { g_status = Host_Fail(what, rc); }

// The number of adapters listed.
uint32_t printAdapters()
{
    SysInfoAdapterList* list = nullptr;
    HxResult rc = SysInfo_GetAdapters(&list);
    if (rc != HX_OK) {
        failed("adapters", rc);
        return 0;
    }
    const uint32_t count = list->count;
    std::printf("adapters: %u\n", list->count);
    for (uint32_t i = 0; i < list->count; ++i) {
        const auto& a = list->adapters[i];
        std::printf("  %s mac %s ip %s mask %s gateway %s speed %u\n", a.name, a.mac, a.ip, a.mask, a.gateway,
                    a.speed);
    }
    SysInfo_FreeAdapters(&list);
    return count;
}

void printProcessors()
{
    SysInfoProcessorList* list = nullptr;
    HxResult rc = SysInfo_GetProcessors(&list);
    if (!list)
        return failed("processors", rc);
    std::printf("memory: %u MiB\nprocessors: %u\n", list->totalMemoryMiB, list->count);
    for (uint32_t i = 0; i < list->count; ++i)
        std::printf("  %u: %u MHz %s\n", i, list->processors[i].mhz, list->processors[i].name);
    SysInfo_FreeProcessors(&list);
    if (rc != HX_OK)  // the list came, but a name in it did not convert
        failed("processor names", rc);
}

void declareSysinfo(HostArgs&) {}

int runSysinfo(HostContext&)
{
    char os[256];
    HxResult rc = SysInfo_GetOsName(os, sizeof os);
    if (rc == HX_OK)
        std::printf("os: %s\n", os);
    else
        failed("os", rc);
    printProcessors();
    uint32_t memLoad = 0;
    rc = SysInfo_GetMemoryLoad(&memLoad);
    if (rc == HX_OK)
        std::printf("memory load: %u%%\n", memLoad);
    else
        failed("memory load", rc);
    SysInfoLoadSampler sampler;
    double load = 0;
    rc = SysInfo_OpenLoadSampler(&sampler);
    if (rc == HX_OK) {
        usleep(500 * 1000);
        rc = SysInfo_GetCpuLoad(&sampler, &load);
    }
    if (rc == HX_OK)
        std::printf("processor load: %.1f%% (over 0.5 s)\n", load);
    else
        failed("processor load", rc);
    const uint32_t adapters = printAdapters();
    char mac[HX_SYSINFO_MAC_SIZE];
    rc = SysInfo_GetFirstMac(mac);
    if (rc == HX_OK)
        std::printf("first mac: %s\n", mac);
    else if (rc == HX_E_FAIL && adapters == 0)  // nothing to find: no failure
        std::printf("first mac: none (no network adapter)\n");
    else
        failed("first mac", rc);
    std::printf("byte order: %s\n", Sys_IsLittleEndian() ? "little-endian" : "big-endian");
    return g_status;
}

}  // namespace

HOST_COMMAND(sysinfo, "sysinfo", "print the machine's facts: OS, processors, memory, load, adapters", "",
             "  (no argument)     exits 1 when a fact cannot be read (each is reported with its code)\n",
             declareSysinfo, runSysinfo);
