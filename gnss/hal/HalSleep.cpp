// Millisecond pause used by the chip link's steps.
#include "HalSleep.h"

#include <errno.h>
#include <time.h>

#include "AgpsFsm.h"
#include "LbsOsaTrace.h"

void Hal_SleepMs(uint32_t ms) {
    // What this thread holds back must not wait for the pause.
    LbsOsaTrace_FlushBatch();
    AgpsFsm_WakeHeld();
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
