#include "Timer.h"

#include <cstdint>

int toMillisecondTimeoutDelay(nsecs_t referenceTime, nsecs_t timeoutTime) {
    if (timeoutTime <= referenceTime) return 0;
    // The difference of two arbitrary values may not fit; compare before subtracting.
    const nsecs_t limit = (2147483647LL - 1) * 1000000LL;
    if (referenceTime < 0 && timeoutTime > referenceTime + INT64_MAX) return -1;
    const nsecs_t delta = timeoutTime - referenceTime;
    if (delta > limit) return -1;
    return int((delta + 999999) / 1000000);
}
