// Assistance entry points: LSIM does not take assistance items yet, so every item is refused.
#include "lsim04asst.h"

uint8_t GNS_AsstUtcRefTime(uint32_t, const GnssUtcTime*) {
    return 0;
}

uint8_t GNS_AsstRefPos(int32_t, uint32_t, const GnssRefPosition*, uint8_t) {
    return 0;
}
