// The scheduled reboot's log lines: channel "ScheduleReboot", reported as from "ScheduleReboot".
#pragma once

#include "core/reboot_channel.h"

namespace QNTR {
constexpr const char* kScheduleRebootSource = "ScheduleReboot";
}

#define SR_LOG(level, ...) \
    LogChannel_Log(&g_logScheduleReboot, (level), QNTR::kScheduleRebootSource, __LINE__, __VA_ARGS__)
