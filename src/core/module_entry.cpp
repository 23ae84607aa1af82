// The two entry points the host calls: log initialisation and the (empty) main.
#include "core/log_channel.h"

extern "C" {

int32_t Halvexa_LogInit(HostServiceTable* table)
{
    // The host always passes a table; without one there is nothing to register with.
    if (!table)
        return 0;
    LogChannel_Init(&g_logHalvexa, table);
    NASConnManager_LogInit(table);
    ScheduleReboot_LogInit(table);
    ModbusManager_LogInit(table);
    return 0;
}

int32_t Halvexa_Main(void)
{
    return 0;
}

}  // extern "C"
