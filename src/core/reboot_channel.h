// The "ScheduleReboot" channel. The scheduled reboot owns it, but the worker-thread object that
// the reboot runs on writes to it too, so it sits here, on the thread object's floor, below both.
#pragma once

#include "common/log/log_channel.h"

extern LogChannel g_logScheduleReboot;

// Registers the channel with the host; run by Halvexa_LogInit.
int32_t ScheduleReboot_LogInit(const HostServiceTable* table);
