// The two entry points the host calls: log initialisation and the (empty) main. The library's
// top: it ties the channels of the services together.
#include "common/log/log_channel.h"
#include "core/reboot_channel.h"
#include "services/modbus/modbus_log.h"
#include "services/storage/nas_log.h"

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
