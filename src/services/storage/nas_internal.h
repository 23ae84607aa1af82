// What the network-share manager's source files share: its log sites and its limits.
#pragma once

#include "services/storage/nas_log.h"

// The manager's messages name it as their source, whichever file they come from.
#define NAS_LOG(level, ...) LogChannel_Log(&g_logNASConnManager, (level), "CNASConnManager", __LINE__, __VA_ARGS__)

namespace nas {

constexpr size_t kPathItemSize = 385;          // one listed path: 384 characters and the terminator
constexpr uint32_t kOfflineRetryMs = 30000;    // from the end of one retry pass to the next
constexpr uint32_t kOnlineTestMs = 60000;      // from the end of one access test to the next
constexpr int kAgentMode = 1;                  // scheduler agent running its timers on one thread
constexpr int kRemoveByContext = 1;            // timer removal keyed by the token's context word

}  // namespace nas
