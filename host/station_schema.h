// The suite's table schema (schema/*.sql), built into the host by CMake.
#pragma once

extern const char kMainSchema[];
extern const char kLogSchema[];
