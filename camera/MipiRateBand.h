#pragma once

#include <cstdint>

// The band [lo, hi) of MIPI data rates (Mbit/s) whose set-up routine serves the rate. False, with
// lo = hi = 0, for rates of 80 and below, which no set-up routine supports.
bool mipiRateBand(int32_t rate, int32_t& lo, int32_t& hi);
