#pragma once

#include <cstdint>

// Sets up the "QX" logger: level 0 turns it off; 1 (fatal) to 6 (trace) select its threshold and
// any higher number keeps it off while still configuring the rolling file. A null path logs to
// "Log/QX.log"; an empty one names no file: nothing is written and the logger is off.
void configureLogging(uint32_t level, const char* path);
