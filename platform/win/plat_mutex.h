/* Named mutexes that the OS releases when their holder dies, as it does a Windows mutex: each
   name is an flock on a lock file in a folder that only the process's user can write
   ($TMPDIR or /tmp, then "halvexa-mutex-<uid>", mode 0700; a folder of that name that another
   user owns or others may write is refused). Within a process, handles of the same name share
   one mutex that a thread owns, recursively, until it releases it as often as it waited. */
#ifndef HALVEXA_PLAT_MUTEX_H
#define HALVEXA_PLAT_MUTEX_H

#include <stdint.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLAT_INFINITE 0xFFFFFFFFu
#define PLAT_WAIT_OBJECT_0 0x0u
#define PLAT_WAIT_TIMEOUT 0x102u
#define PLAT_WAIT_FAILED 0xFFFFFFFFu

typedef struct PlatMutex PlatMutex;

/* Opens or creates the mutex of that name (letters, digits, "_", "-" and ".", not beginning with
   "."; at most 200 characters), not owned. 0, PLAT_ERROR_INVALID_PARAMETER for a bad name,
   PLAT_ERROR_ACCESS_DENIED when the lock folder or file cannot be used. */
uint32_t Plat_MutexOpen(const char* name, PlatMutex** mutex);
/* PLAT_WAIT_OBJECT_0 once the calling thread owns it, PLAT_WAIT_TIMEOUT, or PLAT_WAIT_FAILED. */
uint32_t Plat_MutexWait(PlatMutex* mutex, uint32_t timeoutMs);
/* 0, or PLAT_ERROR_NOT_OWNER when the calling thread does not own it. */
uint32_t Plat_MutexRelease(PlatMutex* mutex);
/* Closes the handle; the lock file's descriptor is closed with the name's last handle. */
uint32_t Plat_MutexClose(PlatMutex* mutex);

#ifdef __cplusplus
}
#endif

#endif
