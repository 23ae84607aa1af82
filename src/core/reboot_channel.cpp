// Log channel of the scheduled reboot, shared with the worker-thread object.
#include "core/reboot_channel.h"

LogChannel g_logScheduleReboot = {nullptr, 0, "ScheduleReboot"};

int32_t ScheduleReboot_LogInit(const HostServiceTable* table)
{
    LogChannel_Init(&g_logScheduleReboot, table);
    return 0;
}
