#include "SystemTime.h"

#include <time.h>

nsecs_t systemTime() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return nsecs_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
