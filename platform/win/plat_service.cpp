// Installed services from services.conf; status reports kept per status handle.
#include "plat_service.h"

#include <map>
#include <mutex>
#include <new>
#include <string>

#include "plat.h"
#include "plat_conf.h"
#include "plat_errno.h"

struct PlatServiceHandle {
    bool manager;
    std::string name;
};

static std::mutex g_statusLock;
static std::map<void*, PlatServiceStatus> g_statuses;

extern "C" {

uint32_t Plat_ServiceOpenManager(uint32_t, PlatServiceHandle** manager)
{
    if (!manager)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    auto* h = new (std::nothrow) PlatServiceHandle{true, std::string()};
    if (!h)
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    *manager = h;
    return Plat_Succeed();
}

uint32_t Plat_ServiceOpen(PlatServiceHandle* manager, const char* name, uint32_t, PlatServiceHandle** service)
{
    if (!manager || !manager->manager)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    if (!name || !service)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    if (!PlatConf_Get("services.conf")->Section(name))
        return Plat_FailCode(PLAT_ERROR_SERVICE_DOES_NOT_EXIST);
    auto* h = new (std::nothrow) PlatServiceHandle{false, name};
    if (!h)
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    *service = h;
    return Plat_Succeed();
}

void Plat_ServiceClose(PlatServiceHandle* handle)
{
    delete handle;
}

uint32_t Plat_ServiceSetStatus(void* statusHandle, const PlatServiceStatus* s)
{
    if (!statusHandle)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    if (!s)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(g_statusLock);
    g_statuses[statusHandle] = *s;
    return Plat_Succeed();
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
