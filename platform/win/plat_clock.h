/* The machine's wall clock. Setting it goes through one setter, clock_settime on CLOCK_REALTIME
   unless replaced (tests replace it, so that no test ever moves the machine's clock). */
#ifndef HALVEXA_PLAT_CLOCK_H
#define HALVEXA_PLAT_CLOCK_H

#include <stdint.h>
#include <time.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the clock was set to *when (seconds since the epoch, UTC), else -1 with errno set. */
typedef int (*Plat_ClockSetter)(const struct timespec* when);

/* Installs setter (null: the default) and returns the one it replaces. */
Plat_ClockSetter Plat_SetClockSetter(Plat_ClockSetter setter);

/* Sets the wall clock to a local date and time of the machine's zone. 1 on success; 0 on
   failure, with the last error PLAT_ERROR_INVALID_PARAMETER for a date that cannot be
   represented and PLAT_ERROR_PRIVILEGE_NOT_HELD when the process may not set the clock. */
int Plat_SetLocalTime(int year, int month, int day, int hour, int minute, int second);

#ifdef __cplusplus
}
#endif

#endif
