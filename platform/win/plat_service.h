/* The service control manager over services.conf in HALVEXA_ETC: each "[service name]" section
   is one installed service (names compare without regard to case). Status reports are kept in
   the process, per status handle, since no control manager watches a Linux process. */
#ifndef HALVEXA_PLAT_SERVICE_H
#define HALVEXA_PLAT_SERVICE_H

#include <stdint.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLAT_SERVICE_WIN32_OWN_PROCESS 0x10u

typedef struct PlatServiceHandle PlatServiceHandle;

typedef struct PlatServiceStatus {
    uint32_t serviceType;
    uint32_t currentState;
    uint32_t controlsAccepted;
    uint32_t win32ExitCode;
    uint32_t serviceSpecificExitCode;
    uint32_t checkPoint;
    uint32_t waitHint;
} PlatServiceStatus;

/* Access rights are accepted and not checked. */
uint32_t Plat_ServiceOpenManager(uint32_t access, PlatServiceHandle** manager);
/* PLAT_ERROR_SERVICE_DOES_NOT_EXIST when services.conf has no section of that name. */
uint32_t Plat_ServiceOpen(PlatServiceHandle* manager, const char* name, uint32_t access,
                          PlatServiceHandle** service);
void Plat_ServiceClose(PlatServiceHandle* handle);

/* Records the status reported for statusHandle: 0, PLAT_ERROR_INVALID_HANDLE for a null handle,
   PLAT_ERROR_INVALID_PARAMETER for a null status. */
uint32_t Plat_ServiceSetStatus(void* statusHandle, const PlatServiceStatus* status);
/* The last status reported for statusHandle: 1, or 0 when none was. */
int Plat_ServiceLastStatus(void* statusHandle, PlatServiceStatus* status);

#ifdef __cplusplus
}
#endif

#endif
