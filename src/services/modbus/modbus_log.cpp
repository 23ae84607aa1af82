// Log channel of the Modbus device manager.
#include "services/modbus/modbus_log.h"

LogChannel g_logModbusManager = {nullptr, 0, "ModbusManager"};

int32_t ModbusManager_LogInit(const HostServiceTable* table)
{
    LogChannel_Init(&g_logModbusManager, table);
    return 0;
}
