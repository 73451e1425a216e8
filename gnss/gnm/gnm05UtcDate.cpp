// UTC milliseconds and calendar dates.
#include "gnm05UtcDate.h"

#include <cstring>

namespace {

constexpr uint64_t kSecondsPerDay = 86400;
constexpr uint64_t kMsPerDay = kSecondsPerDay * 1000;

// Cumulative days at the end of each month.
constexpr uint16_t kMonthEnd[2][12] = {{31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                       {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

}  // namespace

const uint16_t g_GnmDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Gnm05_IsLeapYear(uint32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint64_t Gnm05_03ConvertToUtcTimeMs(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                                    uint16_t minute, uint16_t second, uint16_t millisecond) {
    if (month < 1 || month > 12) return 0;
    int64_t seconds = 0;
    for (uint32_t y = 1970; y < year; ++y) {
        seconds += Gnm05_IsLeapYear(y) ? 366 * kSecondsPerDay : 365 * kSecondsPerDay;
    }
    int64_t days = int64_t(g_GnmDaysBeforeMonth[month - 1]) + day - 1;
    if (month > 2 && Gnm05_IsLeapYear(year)) ++days;
    seconds +=
        days * int64_t(kSecondsPerDay) + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
    // Day 0 of January, up to 1970, lies before the epoch: it counts from the epoch.
    if (seconds < 0) seconds = 0;
    return uint64_t(seconds) * 1000 + millisecond;
}

void Gnm05_04GetUtcDateTime(uint64_t utcMs, AgpsLinuxUtcTime* p_Date) {
    if (p_Date == nullptr) return;
    std::memset(p_Date, 0, sizeof(*p_Date));
    if (utcMs > GNM_UTC_MS_MAX) return;

    uint32_t year = 1970;
    for (;;) {
        const uint64_t yearMs = (Gnm05_IsLeapYear(year) ? 366 : 365) * kMsPerDay;
        if (utcMs < yearMs) break;
        utcMs -= yearMs;
        ++year;
    }
    const uint32_t dayOfYear = static_cast<uint32_t>(utcMs / kMsPerDay);
    uint32_t msOfDay = static_cast<uint32_t>(utcMs % kMsPerDay);
    const uint16_t* ends = kMonthEnd[Gnm05_IsLeapYear(year) ? 1 : 0];
    uint32_t month = 0;
    while (month < 11 && ends[month] <= dayOfYear) ++month;
    const uint32_t before = month == 0 ? 0 : ends[month - 1];

    p_Date->year = static_cast<uint16_t>(year);
    p_Date->month = static_cast<uint8_t>(month + 1);
    p_Date->day = static_cast<uint8_t>(dayOfYear - before + 1);
    p_Date->hour = static_cast<uint8_t>(msOfDay / 3600000);
    msOfDay %= 3600000;
    p_Date->minute = static_cast<uint8_t>(msOfDay / 60000);
    msOfDay %= 60000;
    p_Date->second = static_cast<uint8_t>(msOfDay / 1000);
    p_Date->millisecond = static_cast<uint16_t>(msOfDay % 1000);
}
