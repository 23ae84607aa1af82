// Priority levels. The scale is that of the platform this layer was first written for, where a
// thread's priority is relative to its process's class; here a level is an offset from the
// process's nice value, and the two ends go to the ends of the nice range.
#include "common/os/os_priority.h"

#include <algorithm>

int OSPriority_Level(uint32_t priority)
{
    uint32_t p = (priority + 4) / 8;
    if (priority > 255 || p >= 24)
        return 15;
    if (p <= 6)
        return -15;
    if (p <= 13)
        return -2;
    if (p == 14)
        return -1;
    if (p == 15)
        return 0;
    if (p == 16)
        return 1;
    return 2;
}

int OSPriority_NiceOffset(int level)
{
    switch (level) {
    case -15: return 39;   // idle: the weakest nice value whatever the process's
    case -2: return 10;
    case -1: return 5;
    case 0: return 0;
    case 1: return -5;
    case 2: return -10;
    default: return -39;   // time critical: the strongest
    }
}

int OSPriority_Nice(uint32_t priority, int processNice)
{
    return std::clamp(processNice + OSPriority_NiceOffset(OSPriority_Level(priority)), -20, 19);
}
