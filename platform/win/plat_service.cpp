// Installed services from services.conf; status reports kept per status handle.
#include "plat_service.h"

#include <map>
#include <mutex>
#include <new>
#include <string>

#include "plat.h"
#include "plat_conf.h"

struct PlatServiceHandle {
    bool manager;
    std::string name;
};

static uint32_t status(uint32_t code)
{
    Plat_SetLastError(code);
    return code;
}

static std::mutex g_statusLock;
static std::map<void*, PlatServiceStatus> g_statuses;

extern "C" {

uint32_t Plat_ServiceOpenManager(uint32_t, PlatServiceHandle** manager)
{
    if (!manager)
        return status(PLAT_ERROR_INVALID_PARAMETER);
    auto* h = new (std::nothrow) PlatServiceHandle{true, std::string()};
    if (!h)
        return status(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    *manager = h;
    return status(PLAT_ERROR_SUCCESS);
}

uint32_t Plat_ServiceOpen(PlatServiceHandle* manager, const char* name, uint32_t, PlatServiceHandle** service)
{
    if (!manager || !manager->manager)
        return status(PLAT_ERROR_INVALID_HANDLE);
    if (!name || !service)
        return status(PLAT_ERROR_INVALID_PARAMETER);
    if (!PlatConf_Get("services.conf")->Section(name))
        return status(PLAT_ERROR_SERVICE_DOES_NOT_EXIST);
    auto* h = new (std::nothrow) PlatServiceHandle{false, name};
    if (!h)
        return status(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    *service = h;
    return status(PLAT_ERROR_SUCCESS);
}

void Plat_ServiceClose(PlatServiceHandle* handle)
{
    delete handle;
}

uint32_t Plat_ServiceSetStatus(void* statusHandle, const PlatServiceStatus* s)
{
    if (!statusHandle)
        return status(PLAT_ERROR_INVALID_HANDLE);
    if (!s)
        return status(PLAT_ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(g_statusLock);
    g_statuses[statusHandle] = *s;
    return status(PLAT_ERROR_SUCCESS);
}

int Plat_ServiceLastStatus(void* statusHandle, PlatServiceStatus* s)
{
    std::lock_guard<std::mutex> guard(g_statusLock);
    auto it = g_statuses.find(statusHandle);
    if (it == g_statuses.end())
        return 0;
    if (s)
        *s = it->second;
    return 1;
}

}  // extern "C"
