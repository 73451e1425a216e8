#pragma once

#include "SystemTime.h"

// Whole milliseconds from referenceTime to timeoutTime, any started millisecond counting as one;
// 0 when the time-out is not after the reference, -1 when it does not fit an int.
int toMillisecondTimeoutDelay(nsecs_t referenceTime, nsecs_t timeoutTime);
