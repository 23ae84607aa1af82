// Log channel of the Modbus device manager ("ModbusManager").
#pragma once

#include "common/log/log_channel.h"

extern LogChannel g_logModbusManager;

// Registers the channel with the host; run by Halvexa_LogInit.
int32_t ModbusManager_LogInit(const HostServiceTable* table);
