// Log channel of the network-share manager.
#include "services/storage/nas_log.h"

LogChannel g_logNASConnManager = {nullptr, 0, "NASConnManager"};

int32_t NASConnManager_LogInit(const HostServiceTable* table)
{
    LogChannel_Init(&g_logNASConnManager, table);
    return 0;
}
