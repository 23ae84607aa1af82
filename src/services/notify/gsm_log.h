// The GSM modem manager's log lines: channel "Halvexa", reported as from "GSMModemManager".
#pragma once

#include "common/log/log_channel.h"

#define GSM_LOG(level, ...) LogChannel_Log(&g_logHalvexa, (level), "GSMModemManager", __LINE__, __VA_ARGS__)
