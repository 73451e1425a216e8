// UTC milliseconds to a calendar date and back: every value up to the limit returns unchanged,
// every value above it gives an all-zero date.
#include <stdint.h>
#include <string.h>

#include "gnm05UtcDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t ms = 0;
    memcpy(&ms, data, size < sizeof(ms) ? size : sizeof(ms));
    if (size > sizeof(ms) && (data[8] & 1)) ms %= GNM_UTC_MS_MAX + 1;  // mostly dates in range
    AgpsLinuxUtcTime d;
    Gnm05_04GetUtcDateTime(ms, &d);
    if (ms > GNM_UTC_MS_MAX) {
        const AgpsLinuxUtcTime zero = {};
        if (memcmp(&d, &zero, sizeof(d)) != 0) __builtin_trap();
        return 0;
    }
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
        d.second > 59 || d.millisecond > 999) {
        __builtin_trap();
    }
    const uint64_t back = Gnm05_03ConvertToUtcTimeMs(d.year, d.month, d.day, d.hour, d.minute,
                                                     d.second, d.millisecond);
    if (back != ms) __builtin_trap();
    return 0;
}
