// Millisecond tick and UTC time, used by GNM, HAL, LSIM and the trace service.
#include "PorticoClock.h"

#include <ctime>

uint32_t AgpsLinuxGetClockTicks(void) {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    uint32_t ticks = static_cast<uint32_t>(ms);
    return ticks == 0 ? 1 : ticks;
}

bool AgpsLinuxGetUtcTime(AgpsLinuxUtcTime* out) {
    if (out == nullptr) return false;
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    tm parts;
    time_t seconds = now.tv_sec;
    if (gmtime_r(&seconds, &parts) == nullptr) return false;
    out->millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000L);
    out->second = static_cast<uint8_t>(parts.tm_sec);
    out->minute = static_cast<uint8_t>(parts.tm_min);
    out->hour = static_cast<uint8_t>(parts.tm_hour);
    out->day = static_cast<uint8_t>(parts.tm_mday);
    out->month = static_cast<uint8_t>(parts.tm_mon + 1);
    out->weekDay = static_cast<uint8_t>(parts.tm_wday);
    out->year = static_cast<uint16_t>(parts.tm_year + 1900);
    return true;
}
