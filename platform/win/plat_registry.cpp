// The registry calls over registry.conf (64-bit view) and registry32.conf (default view).
#include "plat_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "plat.h"
#include "plat_conf.h"
#include "plat_registry_file.h"
#include "plat_errno.h"

struct PlatRegKey {
    int view;
    uint32_t access;
    std::string path;  // normalised
    int cpu;           // processor number when the key comes from the machine, else -1
};

static const char* fileOf(int view)
{
    return view == PLAT_REG_VIEW_64 ? "registry.conf" : "registry32.conf";
}

static bool fileHasKey(int view, const std::string& normal)
{
    auto conf = PlatConf_Get(fileOf(view));
    for (const auto& section : conf->sections)
        if (PlatReg_NormalKey(section.first) == normal)
            return true;
    return false;
}

// The first "name = text" of every section of the key, in the view's file.
static bool fileValue(const PlatRegKey* key, const std::string& name, std::string* text)
{
    auto conf = PlatConf_Get(fileOf(key->view));
    std::string lower = PlatConf_Lower(name);
    for (const auto& section : conf->sections) {
        if (PlatReg_NormalKey(section.first) != key->path)
            continue;
        for (const auto& e : section.second)
            if (PlatConf_Lower(e.key) == lower) {
                *text = e.value;
                return true;
            }
    }
    return false;
}

static std::string readText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ~MHZ where the processor's block names no clock (virtual machines, other architectures): the
// highest clock the frequency driver reports, in kHz.
static bool cpufreqMhz(int cpu, PlatRegValue* out)
{
    char path[96];
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/cpufreq/cpuinfo_max_freq", cpu);
    std::string text = readText(path);
    char* end = nullptr;
    unsigned long khz = std::strtoul(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    uint32_t m = static_cast<uint32_t>((khz + 500) / 1000);
    out->type = PLAT_REG_DWORD;
    out->data = {static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m >> 16),
                 static_cast<uint8_t>(m >> 24)};
    return true;
}

static bool machineValue(int cpu, const std::string& name, PlatRegValue* out)
{
    if (PlatReg_CpuValue(readText("/proc/cpuinfo"), cpu, name, out))
        return true;
    return PlatConf_Lower(name) == "~mhz" && cpufreqMhz(cpu, out);
}

static bool isStringType(uint32_t type)
{
    return type == PLAT_REG_SZ || type == PLAT_REG_EXPAND_SZ || type == PLAT_REG_MULTI_SZ;
}

extern "C" {

uint32_t Plat_RegOpenKey(int view, const char* keyPath, uint32_t access, PlatRegKey** key)
{
    if (!keyPath || !key || (view != PLAT_REG_VIEW_DEFAULT && view != PLAT_REG_VIEW_64))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    std::string normal = PlatReg_NormalKey(keyPath);
    int cpu = -1;
    if (!fileHasKey(view, normal)) {
        cpu = PlatReg_CpuKeyIndex(normal);
        if (cpu < 0 || !PlatReg_CpuExists(readText("/proc/cpuinfo"), cpu))
            return Plat_FailCode(PLAT_ERROR_FILE_NOT_FOUND);
        if (access & PLAT_REG_WRITE)
            return Plat_FailCode(PLAT_ERROR_ACCESS_DENIED);
    }
    auto* k = new (std::nothrow) PlatRegKey{view, access, normal, cpu};
    if (!k)
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    *key = k;
    return Plat_Succeed();
}

uint32_t Plat_RegQueryValue(PlatRegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size)
{
    if (!key)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    if (!name || !size)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    PlatRegValue value;
    std::string text;
    if (fileValue(key, name, &text)) {
        if (!PlatReg_Decode(text, &value))
            return Plat_FailCode(PLAT_ERROR_INVALID_DATA);
    } else if (key->cpu < 0 || !machineValue(key->cpu, name, &value)) {
        return Plat_FailCode(PLAT_ERROR_FILE_NOT_FOUND);
    }
    if (isStringType(value.type) && (value.data.empty() || value.data.back() != 0))
        value.data.push_back(0);
    if (value.data.size() > UINT32_MAX)
        return Plat_FailCode(PLAT_ERROR_INVALID_DATA);
    uint32_t need = static_cast<uint32_t>(value.data.size());
    if (type)
        *type = value.type;
    if (!data) {
        *size = need;
        return Plat_Succeed();
    }
    if (need > *size) {
        *size = need;
        return Plat_FailCode(PLAT_ERROR_MORE_DATA);
    }
    if (need)
        std::memcpy(data, value.data.data(), need);
    if (need < *size)
        static_cast<uint8_t*>(data)[need] = 0;
    *size = need;
    return Plat_Succeed();
}

uint32_t Plat_RegSetValue(PlatRegKey* key, const char* name, uint32_t type, const void* data, uint32_t size)
{
    if (!key)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    if (!(key->access & PLAT_REG_WRITE))
        return Plat_FailCode(PLAT_ERROR_ACCESS_DENIED);
    if (!name || !PlatReg_NameFits(name) || (!data && size))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    std::string encoded = PlatReg_Encode(type, static_cast<const uint8_t*>(data), size);
    std::string path = std::string(Plat_EtcDir()) + "/" + fileOf(key->view);
    // A settings file that links elsewhere is replaced where it lies, keeping the link.
    char* real = realpath(path.c_str(), nullptr);
    if (real) {
        path = real;
        std::free(real);
    }
    return Plat_FailCode(PlatReg_WriteFile(path, key->path, name, encoded));
}

void Plat_RegCloseKey(PlatRegKey* key)
{
    delete key;
}

}  // extern "C"
