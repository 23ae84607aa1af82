/* OS layer: critical sections, threads, events and waits, and the clock.

   Unlike the handle-based libraries these functions return small codes: OS_OK (0) on success,
   OS_FAIL (-1) on failure, OS_E_NOMEM (2) when out of memory and OS_E_INVALIDARG (3) for a null
   address or a null object. Functions documented otherwise say so.

   A service that uses threads and the clock calls OSThread_InitTls, OSTime_InitCounter and
   OSTime_Initial once before its first thread. */
#ifndef HALVEXA_OS_H
#define HALVEXA_OS_H

#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

#define OS_OK            0
#define OS_FAIL          (-1)
#define OS_E_NOMEM       2
#define OS_E_INVALIDARG  3

/* Wait without bound; result of OS_WaitMultiple on time-out. */
#define OS_INFINITE      0xFFFFFFFFu
#define OS_WAIT_TIMEOUT  258u
#define OS_WAIT_FAILED   0xFFFFFFFFu

/* ---- Critical sections: recursive, as the owning thread may enter again. ---- */

typedef struct OSCritSec OSCritSec;

/* Allocates and initialises *cs; 3 for a null address, 2 when out of memory. */
HALVEXA_API int OSCritSec_Initial(OSCritSec** cs);
/* Always 0. */
HALVEXA_API int OSCritSec_Enter(OSCritSec* cs);
HALVEXA_API int OSCritSec_Leave(OSCritSec* cs);
/* 0 when entered (also again by the holder), -1 when another thread holds it. */
HALVEXA_API int OSCritSec_TryEnter(OSCritSec* cs);
/* 3 when cs or *cs is null; else deletes it, frees it and nulls *cs. */
HALVEXA_API int OSCritSec_Release(OSCritSec** cs);

/* ---- Threads ---- */

typedef uint32_t (*OSThreadProc)(void* param);

/* The creation record of OSThread_Initial. */
typedef struct OSThreadAttr {
    uint32_t stackSize;  /* 0 for the default */
    void* param;         /* handed to proc */
    uint32_t priority;   /* 0..255, larger is more urgent; clamped to 255 */
    void* reserved;
    OSThreadProc proc;
} OSThreadAttr;

typedef struct OSThread OSThread;

/* Once per process: allocates the thread-local slot and stores in it, for the calling thread, a
   record of that thread. Nothing when the slot exists. Every thread started afterwards finds
   its own thread object in the slot. */
HALVEXA_API void OSThread_InitTls(void);
HALVEXA_API void OSThread_FreeTls(void);

/* Allocates the thread object; no thread is created yet. The object is shared by its owner and
   its running thread: whichever lets go last frees it. 3 for a null address, record or
   procedure, 2 when out of memory. */
HALVEXA_API int OSThread_Initial(OSThread** thread, const OSThreadAttr* attr);
/* Creates the thread held back, applies the priority, then lets it run. -1 when the object
   already has a thread or the thread cannot be created. */
HALVEXA_API int OSThread_Start(OSThread* thread);
/* -1 without a thread; lets a held-back thread run; 0. */
HALVEXA_API int OSThread_Resume(OSThread* thread);
/* Always -1: a POSIX thread cannot be stopped where it stands without a signal handler that
   parks it, and parking it inside a lock it holds (the heap's included) would stall the whole
   process. Nothing in the system suspends a running thread. */
HALVEXA_API int OSThread_Suspend(OSThread* thread);
/* Stores the priority (0..255) and, for a running thread, applies it as the thread's nice value
   relative to the process's: 0..51 idle, 52..107 lowest, 108..115 below normal, 116..123
   normal, 124..131 above normal, 132..187 highest, 188 and more time critical. 0, or -1 when
   the system refuses the nice value. */
HALVEXA_API int OSThread_SetPriority(OSThread* thread, uint32_t priority);
/* The stored priority; 0 for a null object. */
HALVEXA_API uint32_t OSThread_GetPriority(const OSThread* thread);
/* Waits up to timeoutMs (OS_INFINITE: without bound) for the procedure to return. 0 without a
   thread; -1 on time-out; else stores the procedure's result in *result (when not null), 0. */
HALVEXA_API int OSThread_Wait(OSThread* thread, uint32_t timeoutMs, uint32_t* result);
/* Stops the thread and drops the owner's reference; nulls *thread. A thread whose procedure
   has not returned after 3000 ms is ended: in its next wait or sleep of this layer, else at its
   next cancellation point (pthread_cancel); either way its stack unwinds, so C++ destructors and
   cleanup handlers run. Called from the thread's own procedure it does not wait. 3 for a null
   address or object. */
HALVEXA_API int OSThread_Release(OSThread** thread);
/* As OSThread_Release, but waits for the procedure without bound. */
HALVEXA_API int OSThread_ReleaseUnbounded(OSThread** thread);
/* Gives up the time slice; 0. */
HALVEXA_API int OSThread_Yield(void);

/* ---- Events, waits and sleeps ---- */

/* Auto-reset, unnamed event: a wait that sees it signalled resets it. */
typedef struct OSEvent OSEvent;

/* Creates *event, signalled when initialState is not 0; -1 when creation fails. */
HALVEXA_API int OSEvent_Initial(OSEvent** event, int initialState);
HALVEXA_API int OSEvent_Set(OSEvent* event);
HALVEXA_API int OSEvent_Reset(OSEvent* event);
/* 0 when the event was signalled within timeoutMs (OS_INFINITE: without bound), -1 on time-out
   or for a null event. */
HALVEXA_API int OSEvent_Wait(OSEvent* event, uint32_t timeoutMs);
/* Closes *event and nulls it; 0, also for a null address. */
HALVEXA_API int OSEvent_Release(OSEvent** event);

HALVEXA_API void OS_Sleep(uint32_t ms);
/* Polls the events every 20 ms for up to timeoutMs; a null entry counts as signalled. Waiting for
   any: the index of the first signalled event. Waiting for all: 0 once every one was seen
   signalled (each seen one is reset). OS_WAIT_TIMEOUT on time-out (at once for timeout 0),
   OS_WAIT_FAILED for a null array or when out of memory. */
HALVEXA_API uint32_t OS_WaitMultiple(uint32_t count, OSEvent* const* events, int waitAll, uint32_t timeoutMs);

/* ---- Clock ---- */

/* A local date and time. */
typedef struct OSDateTime {
    uint16_t year;
    uint16_t month;     /* 1..12 */
    uint16_t day;       /* 1..31 */
    uint16_t dayOfWeek; /* 0 = Sunday */
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
} OSDateTime;

/* Reads the counter frequency. */
HALVEXA_API void OSTime_InitCounter(void);
/* Once per process: ties the counter to the local wall clock. */
HALVEXA_API void OSTime_Initial(void);
/* Local wall-clock seconds since 1970 from the counter, and the milliseconds past them; either
   address may be null. Initialises the clock on first use. 0. */
HALVEXA_API int OSTime_GetSeconds(uint32_t* seconds, uint32_t* milliseconds);
/* 3 for a null record. */
HALVEXA_API int OSTime_GetLocalTime(OSDateTime* date);
/* Sets the machine's local time from the record (year clamped as by OSTime_ToSeconds) and moves
   the clock's base by the difference. Returns 1 when the machine's clock was set, 0 when it was
   refused (the clock's base is then left alone). */
HALVEXA_API int OSTime_SetLocalTime(OSDateTime* date);
/* Seconds since 1970-01-01 00:00:00 of the same wall clock. The year is clamped into 1970..2035
   and the month into 1..12, both written back; 0 for a null record. */
HALVEXA_API uint32_t OSTime_ToSeconds(OSDateTime* date);
/* The date of seconds, clamped to at most 2082758399 (2035-12-31 23:59:59); 3 for a null record. */
HALVEXA_API int OSTime_FromSeconds(uint32_t seconds, OSDateTime* date);
/* Milliseconds of the counter (of the system tick count before OSTime_InitCounter); 3 for null. */
HALVEXA_API int OSTime_GetTickMs(uint32_t* ms);

HALVEXA_END_C

#endif
