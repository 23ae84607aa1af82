/* The suite's services as the service control manager knows them. */
#ifndef HALVEXA_SERVICE_H
#define HALVEXA_SERVICE_H

#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

#define HX_FAILOVER_SERVICE_NAME "ORLA Failover Server"

/* Service states, numbered as Windows numbers them. */
#define HX_SERVICE_STOPPED       1u
#define HX_SERVICE_START_PENDING 2u
#define HX_SERVICE_STOP_PENDING  3u
#define HX_SERVICE_RUNNING       4u

/* 1 when the failover server is installed (the control manager can open it), else 0. */
HALVEXA_API int Service_IsFailoverInstalled(void);

/* Reports the state of a service that runs in its own process: nonzero on success, 0 on failure
   (the reason is the thread's last Windows error). */
HALVEXA_API int Service_SetStatus(void* statusHandle, uint32_t currentState, uint32_t acceptedControls);

HALVEXA_END_C

#endif
