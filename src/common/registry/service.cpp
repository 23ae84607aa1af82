// The failover server's presence and service status reports.
#include <halvexa/service.h>

#include "plat_service.h"

static const uint32_t kAllAccess = 0xF01FFu;

extern "C" {

int Service_IsFailoverInstalled(void)
{
    PlatServiceHandle* manager = nullptr;
    if (Plat_ServiceOpenManager(kAllAccess, &manager) != 0)
        return 0;
    PlatServiceHandle* service = nullptr;
    int installed = Plat_ServiceOpen(manager, HX_FAILOVER_SERVICE_NAME, kAllAccess, &service) == 0;
    Plat_ServiceClose(service);
    Plat_ServiceClose(manager);
    return installed;
}

int Service_SetStatus(void* statusHandle, uint32_t currentState, uint32_t acceptedControls)
{
    PlatServiceStatus status{};
    status.serviceType = PLAT_SERVICE_WIN32_OWN_PROCESS;
    status.currentState = currentState;
    status.controlsAccepted = acceptedControls;
    return Plat_ServiceSetStatus(statusHandle, &status) == 0;
}

}  // extern "C"
