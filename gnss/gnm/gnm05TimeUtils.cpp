// Clock ticks and elapsed time.
#include "gnm05TimeUtils.h"

#include "GnmTrace.h"
#include "PorticoClock.h"

std::atomic<GnmClockFn> g_GnmClockTicks{AgpsLinuxGetClockTicks};

uint32_t Gnm05_00GetClockTicks(void) {
    return g_GnmClockTicks.load()();
}

uint8_t Gnm05_01GetElapsedTime(uint32_t startTick, uint32_t* elapsed) {
    if (elapsed == nullptr) return 0;
    const uint32_t now = Gnm05_00GetClockTicks();
    if (now == 0) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "GetElapsedTime: Could not get OS Ms Count");
        return 0;
    }
    *elapsed = Gnm05_02GetTimeDiffMs(startTick, now);
    if (now < startTick)
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "GetElapsedTime: Elapsed Time:%u(ms). RollOver Accounted For",
                  *elapsed);
    else
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "GetElapsedTime: Elapsed Time:%u(ms).", *elapsed);
    return 1;
}

uint32_t Gnm05_02GetTimeDiffMs(uint32_t a, uint32_t b) {
    return b - a;
}
