/* Facts about the host machine for diagnostics and identifiers: network adapters, processors,
   memory, processor load, the operating system's name, and the byte-order test.

   On Linux the adapters are the interfaces with a 6-byte hardware address other than loopback,
   and the operating system's name is the kernel's followed by the distribution's. */
#ifndef HALVEXA_SYSINFO_H
#define HALVEXA_SYSINFO_H

#include <stddef.h>
#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_SYSINFO_TEXT_SIZE     128 /* adapter name, gateway, address and mask */
#define HX_SYSINFO_MAC_SIZE      13  /* twelve upper-case hexadecimal digits and the terminator */
#define HX_SYSINFO_CPU_NAME_SIZE 64

typedef struct SysInfoAdapter {
    char name[HX_SYSINFO_TEXT_SIZE];    /* UTF-8 */
    char gateway[HX_SYSINFO_TEXT_SIZE]; /* dotted quad; "0.0.0.0" when there is none */
    uint8_t reserved;
    uint32_t speed;                     /* link speed: bits per second divided by 2^20 */
    char mac[HX_SYSINFO_MAC_SIZE];
    char ip[HX_SYSINFO_TEXT_SIZE];      /* first IPv4 address; "0.0.0.0" when there is none */
    char mask[HX_SYSINFO_TEXT_SIZE];
} SysInfoAdapter;

typedef struct SysInfoAdapterList {
    uint32_t count;
    SysInfoAdapter* adapters;
} SysInfoAdapterList;

typedef struct SysInfoProcessor {
    uint32_t mhz;
    char name[HX_SYSINFO_CPU_NAME_SIZE]; /* UTF-8 */
} SysInfoProcessor;

typedef struct SysInfoProcessorList {
    uint32_t count;
    SysInfoProcessor* processors;
    uint32_t totalMemoryMiB;
} SysInfoProcessorList;

/* Classes of the sampler's query: the processors' idle time summed over all processors, and
   the system's time, both in seconds. */
#define HX_SYSINFO_CLASS_PERFORMANCE 2u
#define HX_SYSINFO_CLASS_TIME_OF_DAY 3u
/* Stores the value of the class: 0, or -1 when it cannot be read. */
typedef HxResult (*SysInfoQueryFn)(uint32_t infoClass, double* value);

/* Caller-owned; filled by SysInfo_OpenLoadSampler, which sets query to the system's own. */
typedef struct SysInfoLoadSampler {
    uint32_t is64Bit;        /* 1 for a 64-bit processor architecture */
    uint32_t processorCount;
    double lastIdle;
    double lastSystem;
    SysInfoQueryFn query;
} SysInfoLoadSampler;

/* *list gets a new adapter list (count 0 and no array when the system lists none or cannot list
   them). -1 when out of memory, 0x80000003 for a null address. */
HALVEXA_API HxResult SysInfo_GetAdapters(SysInfoAdapterList** list);
/* Frees the list and nulls *list; 0x80000003 for a null address or list. */
HALVEXA_API HxResult SysInfo_FreeAdapters(SysInfoAdapterList** list);

/* The first adapter's MAC address into a buffer of at least HX_SYSINFO_MAC_SIZE bytes. -1 when
   there is no adapter, 0x80000002 when out of memory, 0x80000003 for a null buffer. */
HALVEXA_API HxResult SysInfo_GetFirstMac(char* mac);

/* Total physical memory, the processor count and each processor's clock and name.
   0x80001117 when a name cannot be converted to UTF-8 (the list is still delivered, that name
   left empty), -1 when out of memory, 0x80000003 for a null address. */
HALVEXA_API HxResult SysInfo_GetProcessors(SysInfoProcessorList** list);
HALVEXA_API HxResult SysInfo_FreeProcessors(SysInfoProcessorList** list);

/* Percentage of physical memory in use. 0x80000003 for a null address, -1 when unknown. */
HALVEXA_API HxResult SysInfo_GetMemoryLoad(uint32_t* percent);

/* Fills the sampler and takes its first sample. -1 when the sample cannot be taken. */
HALVEXA_API HxResult SysInfo_OpenLoadSampler(SysInfoLoadSampler* sampler);
/* Processor load in percent (0..100) since the previous sample, which the new one replaces.
   When no time has passed since it the load is 0 and the previous sample is kept. -1 when a
   sample cannot be taken, 0x80000003 for a null argument or a sampler that was not opened. */
HALVEXA_API HxResult SysInfo_GetCpuLoad(SysInfoLoadSampler* sampler, double* load);

/* "<kernel> <release>, <distribution>", e.g. "Linux 6.1.0-18-amd64, Debian GNU/Linux 12
   (bookworm)", or the kernel part alone when the distribution does not name itself; cut to
   size - 1 characters. -1 when the kernel cannot be asked, 0x80000003 for a null buffer or a
   size of 0. */
HALVEXA_API HxResult SysInfo_GetOsName(char* buffer, size_t size);

/* 1 on a little-endian machine, else 0. */
HALVEXA_API int Sys_IsLittleEndian(void);

HALVEXA_END_C

#endif
