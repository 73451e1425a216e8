#pragma once

#include <cstdint>

// Frame rate named in a mode or file name such as "mode_640x480_30fps": the first number after
// an underscore that is followed by "fps", else the last number after an underscore. When there
// is none (or it is negative) the problem is reported and a negative value returned: the number
// read, or -1.
int32_t frameRateFromName(const char* text);
