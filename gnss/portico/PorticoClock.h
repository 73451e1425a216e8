#pragma once
// Millisecond tick and UTC time for locatord.
#include <cstdint>

// Monotonic milliseconds, wrapping at 2^32. 0 means the clock could not be read, so a true 0 is
// reported as 1.
uint32_t AgpsLinuxGetClockTicks(void);

typedef struct AgpsLinuxUtcTime {
    uint16_t millisecond;
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
    uint8_t day;      // 1 to 31
    uint8_t month;    // 1 to 12
    uint8_t weekDay;  // 0 Sunday to 6 Saturday
    uint16_t year;
} AgpsLinuxUtcTime;

// Fills *out with the current UTC time; false when out is null or the clock cannot be read.
bool AgpsLinuxGetUtcTime(AgpsLinuxUtcTime* out);
