// Thread priorities 0..255 of the OS layer, their level names and the nice values they become.
#pragma once

#include <cstdint>

// The level of a priority 0..255 (larger is more urgent), as (priority + 4) / 8 picks it:
// -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest, 15 time critical.
int OSPriority_Level(uint32_t priority);

// The offset from the process's nice value that stands for a level.
int OSPriority_NiceOffset(int level);

// The nice value for a priority in a process whose nice value is processNice, within -20..19.
int OSPriority_Nice(uint32_t priority, int processNice);
