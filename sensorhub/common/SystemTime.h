#pragma once

#include <cstdint>

typedef int64_t nsecs_t;

// CLOCK_MONOTONIC now, in nanoseconds: the clock of the driver's host time stamps.
nsecs_t systemTime();
