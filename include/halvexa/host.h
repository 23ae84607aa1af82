/* The host's service table and the module entry points the host calls first. */
#ifndef HALVEXA_HOST_H
#define HALVEXA_HOST_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

/* Registers a log channel; the host writes the channel's module id through moduleId. */
typedef int (*HostRegisterLogModuleFn)(void* context, int kind, const char* moduleName, uint32_t* moduleId);
/* Filter: 0 means the message is to be written, any other value drops it.
   code is the module id shifted left by 8, or-ed with the level. */
typedef int32_t (*HostIsLogEnabledFn)(void* context, uint32_t code, int reserved, const char* sourceFile, int line);
/* Writes one printf-style message (no trailing newline). */
typedef void (*HostWriteLogFn)(void* context, const char* format, va_list args);

/* Owned and filled by the host. Only the four named members are used; the offsets of those
   members are fixed by the host's interface. */
typedef struct HostServiceTable {
    unsigned char reserved0[24];
    void* loggerContext;                       /* offset 24 */
    unsigned char reserved1[40];
    HostRegisterLogModuleFn RegisterLogModule; /* offset 72 */
    unsigned char reserved2[32];
    HostIsLogEnabledFn IsLogEnabled;           /* offset 112 */
    HostWriteLogFn WriteLog;                   /* offset 120 */
} HostServiceTable;

HALVEXA_STATIC_ASSERT(offsetof(HostServiceTable, loggerContext) == 24, "logger context at 24");
HALVEXA_STATIC_ASSERT(offsetof(HostServiceTable, RegisterLogModule) == 72, "RegisterLogModule at 72");
HALVEXA_STATIC_ASSERT(offsetof(HostServiceTable, IsLogEnabled) == 112, "IsLogEnabled at 112");
HALVEXA_STATIC_ASSERT(offsetof(HostServiceTable, WriteLog) == 120, "WriteLog at 120");

/* The kind passed with every channel registration. */
#define HALVEXA_LOG_MODULE_KIND 19

/* Keeps the table and registers the channels "Halvexa", "NASConnManager", "ScheduleReboot" and
   "ModbusManager", in that order. Always returns 0; a second call registers them again. */
HALVEXA_API int32_t Halvexa_LogInit(HostServiceTable* table);

/* Returns 0. */
HALVEXA_API int32_t Halvexa_Main(void);

HALVEXA_END_C

#endif
