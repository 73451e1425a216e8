#include "FrameRateFromName.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t frameRateFromName(const char* text) {
    if (!text) return -1;
    int32_t last = -1;
    for (const char* p = std::strchr(text, '_'); p; p = std::strchr(p + 1, '_')) {
        // The number as "_%d" reads it (blanks and a sign allowed), refused when out of range.
        char* end;
        errno = 0;
        const long v = std::strtol(p + 1, &end, 10);
        if (end == p + 1 || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) continue;
        last = int32_t(v);
        if (std::strncmp(end, "fps", 3) == 0) return last;
    }
    if (last >= 0) return last;
    std::printf("Failed to find framerate! from '%s'\n", text);
    return last;
}
