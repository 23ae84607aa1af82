// Log channels: every message of the library goes out through one of four channels, each
// registered with the host by Halvexa_LogInit. The library's own channel, "Halvexa", is here, for
// every floor to write to; each of the others is declared by the code that owns it. A log site
// names the channel and the level:
//
//     HX_LOG(g_logHalvexa, HX_LOG_FAILURE, "curl_easy_init() failed:%x", rc);
//
// The host's filter is asked first, with this source file and line; only when it answers 0 is
// the format handed to the host's writer, unformatted, with its arguments.
#pragma once

#include <halvexa/host.h>

#include <cstdint>

struct LogChannel {
    const HostServiceTable* table;  // null until Halvexa_LogInit
    uint32_t moduleId;              // written by the host during registration
    const char* name;
};

enum LogLevel {
    HX_LOG_FAILURE = 2,  // failed calls, missing settings, invalid arguments, values out of range
    HX_LOG_STATE = 3,    // state changes and settings
    HX_LOG_NOTICE = 4,   // notices
    HX_LOG_TRACE = 5,    // per-pass traces of worker threads
};

extern LogChannel g_logHalvexa;

// Registers the channel with the host (kind 19) when the slot exists and keeps the table.
void LogChannel_Init(LogChannel* channel, const HostServiceTable* table);

// Filter, then write. Use HX_LOG so that the site's own file and line reach the filter.
void LogChannel_Log(const LogChannel* channel, int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

#define HX_LOG(channel, level, ...) LogChannel_Log(&(channel), (level), __FILE__, __LINE__, __VA_ARGS__)
