// Reads and writes of the machine-wide registry, 64-bit view first.
#include <halvexa/registry.h>
#include <halvexa/result.h>

#include <cstdio>

#include "plat_registry.h"

static int32_t queryView(int view, const char* valueName, const char* keyPath, void* buffer, uint32_t* size,
                         bool* opened)
{
    PlatRegKey* key = nullptr;
    uint32_t rc = Plat_RegOpenKey(view, keyPath, PLAT_REG_READ, &key);
    *opened = rc == 0;
    if (rc != 0)
        return static_cast<int32_t>(rc);
    rc = Plat_RegQueryValue(key, valueName, nullptr, buffer, size);
    Plat_RegCloseKey(key);
    return static_cast<int32_t>(rc);
}

static bool setView(int view, const char* valueName, const char* keyPath, uint32_t type, const void* data,
                    uint32_t size)
{
    PlatRegKey* key = nullptr;
    if (Plat_RegOpenKey(view, keyPath, PLAT_REG_WRITE, &key) != 0)
        return false;
    uint32_t rc = Plat_RegSetValue(key, valueName, type, data, size);
    Plat_RegCloseKey(key);
    return rc == 0;
}

extern "C" {

int32_t Registry_QueryValue(const char* valueName, const char* keyPath, void* buffer, uint32_t* size)
{
    bool opened = false;
    int32_t rc = queryView(PLAT_REG_VIEW_64, valueName, keyPath, buffer, size, &opened);
    if (opened)
        return rc;
    return queryView(PLAT_REG_VIEW_DEFAULT, valueName, keyPath, buffer, size, &opened);
}

int32_t Registry_SetValue(const char* valueName, const char* keyPath, uint32_t type, const void* data,
                          uint32_t size)
{
    bool wide = setView(PLAT_REG_VIEW_64, valueName, keyPath, type, data, size);
    bool narrow = setView(PLAT_REG_VIEW_DEFAULT, valueName, keyPath, type, data, size);
    return wide && narrow ? HX_OK : HX_E_FAIL;
}

int32_t Registry_QueryProductValue(char* buffer, uint32_t size, const char* product, const char* valueName)
{
    if (!product || !valueName)
        return HX_E_INVALIDARG;
    char keyPath[HX_REGISTRY_KEY_PATH_SIZE];
    int n = std::snprintf(keyPath, sizeof keyPath, "%s%s", HX_REGISTRY_MAKER_KEY, product);
    // A cut path would name another key.
    if (n < 0 || static_cast<size_t>(n) >= sizeof keyPath)
        return HX_E_INVALIDARG;
    return Registry_QueryValue(valueName, keyPath, buffer, &size);
}

}  // extern "C"
