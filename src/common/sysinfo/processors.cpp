// Processors (clock and name from the machine's processor keys) and physical memory.
#include <halvexa/registry.h>
#include <halvexa/sysinfo.h>

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/sysinfo/sysinfo_internal.h"

namespace {

// The name as the registry holds it, in the process's code page, into UTF-8.
bool toUtf8(const char* text, std::string* out)
{
    iconv_t cd = iconv_open("UTF-8", nl_langinfo(CODESET));
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char buf[256];
    char* in = const_cast<char*>(text);
    size_t inLeft = std::strlen(text);
    char* o = buf;
    size_t outLeft = sizeof buf;
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG)
        return false;
    out->assign(buf, static_cast<size_t>(o - buf));
    return true;
}

// 0, or HX_E_SYSINFO_CPUNAME when the name does not convert.
HxResult readProcessor(int n, SysInfoProcessor* rec)
{
    char key[HX_REGISTRY_KEY_PATH_SIZE];
    std::snprintf(key, sizeof key, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\%d", n);
    uint32_t mhz = 0;
    uint32_t size = sizeof mhz;
    if (Registry_QueryValue("~MHZ", key, &mhz, &size) == 0 && size == sizeof mhz)
        rec->mhz = mhz;
    char name[256] = {0};
    size = sizeof name - 1;
    if (Registry_QueryValue("ProcessorNameString", key, name, &size) != 0)
        return HX_OK;
    std::string utf8;
    if (!toUtf8(name, &utf8))
        return HX_E_SYSINFO_CPUNAME;
    sysinfo::CopyField(rec->name, sizeof rec->name, utf8);
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult SysInfo_GetProcessors(SysInfoProcessorList** list)
{
    if (!list)
        return HX_E_INVALIDARG;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    if (cpus < 1)
        cpus = 1;
    auto* out = static_cast<SysInfoProcessorList*>(ZeroAlloc(sizeof(SysInfoProcessorList)));
    auto* recs = static_cast<SysInfoProcessor*>(ZeroAlloc(static_cast<size_t>(cpus) * sizeof(SysInfoProcessor)));
    if (!out || !recs) {
        std::free(out);
        std::free(recs);
        return HX_E_FAIL;
    }
    HxResult rc = HX_OK;
    try {
        uint64_t totalKb = 0, availKb = 0;
        if (sysinfo::ParseMeminfo(sysinfo::ReadText("/proc/meminfo"), &totalKb, &availKb))
            out->totalMemoryMiB = static_cast<uint32_t>(totalKb / 1024);
        for (long n = 0; n < cpus; ++n)
            if (readProcessor(static_cast<int>(n), &recs[n]) != HX_OK)
                rc = HX_E_SYSINFO_CPUNAME;
    } catch (const std::bad_alloc&) {
        std::free(out);
        std::free(recs);
        return HX_E_FAIL;
    }
    out->count = static_cast<uint32_t>(cpus);
    out->processors = recs;
    *list = out;
    return rc;
}

HxResult SysInfo_FreeProcessors(SysInfoProcessorList** list)
{
    if (!list || !*list)
        return HX_E_INVALIDARG;
    std::free((*list)->processors);
    std::free(*list);
    *list = nullptr;
    return HX_OK;
}

HxResult SysInfo_GetMemoryLoad(uint32_t* percent)
{
    if (!percent)
        return HX_E_INVALIDARG;
    uint64_t totalKb = 0, availKb = 0;
    try {
        if (!sysinfo::ParseMeminfo(sysinfo::ReadText("/proc/meminfo"), &totalKb, &availKb) || totalKb == 0)
            return HX_E_FAIL;
    } catch (const std::bad_alloc&) {
        return HX_E_FAIL;
    }
    *percent = static_cast<uint32_t>((totalKb - availKb) * 100 / totalKb);
    return HX_OK;
}

}  // extern "C"
