#pragma once
// UTC milliseconds (from 1970-01-01 00:00:00, no leap seconds) and calendar dates, Gregorian.
#include <cstdint>

#include "PorticoClock.h"

// Dates above this (2369-09-26 00:00:00) are not converted.
#define GNM_UTC_MS_MAX 12614400000000ull

// Days before each month of a common year.
extern const uint16_t g_GnmDaysBeforeMonth[12];

bool Gnm05_IsLeapYear(uint32_t year);

// UTC milliseconds of a date and time. Years before 1970 count from 1970; a month outside 1 to
// 12 cannot be placed and gives 0.
uint64_t Gnm05_03ConvertToUtcTimeMs(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                                    uint16_t minute, uint16_t second, uint16_t millisecond);

// Calendar date and time of UTC milliseconds into *p_Date (week day 0); above GNM_UTC_MS_MAX an
// all-zero date. Nothing when p_Date is null.
void Gnm05_04GetUtcDateTime(uint64_t utcMs, AgpsLinuxUtcTime* p_Date);
