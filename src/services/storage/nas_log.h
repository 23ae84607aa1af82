// Log channel of the network-share manager ("NASConnManager").
#pragma once

#include "common/log/log_channel.h"

extern LogChannel g_logNASConnManager;

// Registers the channel with the host; run by Halvexa_LogInit.
int32_t NASConnManager_LogInit(const HostServiceTable* table);
