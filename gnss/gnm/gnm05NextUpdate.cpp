// When a session's next result is due; used to set its response deadline.
#include "gnm05NextUpdate.h"

#include "GnmTrace.h"
#include "gnm05TimeUtils.h"

uint32_t Gnm05_08DetermineNextUpdateEvent(uint8_t kindBits, uint32_t interval, uint32_t startDelay,
                                          uint32_t prevUpdateTick, uint32_t timeout,
                                          uint32_t sessionStartTick) {
    if (kindBits & 0x01u) return timeout;
    if (kindBits & 0x0Au) {
        // The first result of a delayed session comes after the delay.
        const uint32_t value =
            prevUpdateTick == sessionStartTick && startDelay != 0 ? startDelay : interval;
        GNM_TRACE(LBS_OSA_SEV_DEBUG,
                  "Gnm05_06: TimeValue=%d, UpdateInt=%d, StartTime=%d, PrevUpdateTime=%d,",
                  int(value), int(interval), int(startDelay), int(prevUpdateTick));
        return value;
    }
    if (kindBits & 0x04u) {
        // Measured from the start tick, so that the test holds across the clock's wrap.
        if (Gnm05_02GetTimeDiffMs(sessionStartTick, prevUpdateTick) >= timeout) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_07: Timeout already expired");
            return 0;
        }
        const uint32_t d = Gnm05_02GetTimeDiffMs(prevUpdateTick, timeout);
        uint32_t value;
        if (interval >= d || interval == 0) {
            value = timeout - prevUpdateTick;
        } else {
            const uint32_t r = prevUpdateTick % interval;
            value = r < interval / 2 ? interval - r : 2 * interval - r;
        }
        GNM_TRACE(LBS_OSA_SEV_DEBUG,
                  "Gnm05_07: TimeValue=%d, UpdateInt=%d, StartTime=%d, PrevUpdateTime=%d, "
                  "Timeout=%d",
                  int(value), int(interval), int(startDelay), int(prevUpdateTick), int(timeout));
        return value;
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_08: Invalid Fix type %d", int(kindBits));
    return 0;
}
