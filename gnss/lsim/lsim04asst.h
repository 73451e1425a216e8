#pragma once
// The assistance entry points of the GNS_* interface that the client socket server uses. Each
// runs on its caller's thread, checks its item, copies it into a message of its own and posts it
// to LSIM; it answers 1 when the item was posted, 0 when it was refused or could not be posted.
#include <cstdint>

#include "GnmLsimInterface.h"

#define LSIM_ASST_SOURCE_CLIENT 3u

typedef struct GnssUtcTime {
    int64_t v_RefTimeMs;  // UTC, ms
    uint32_t v_UncertaintyMs;
} GnssUtcTime;
static_assert(sizeof(GnssUtcTime) == 16, "UTC reference time record");

uint8_t GNS_AsstUtcRefTime(uint32_t source, const GnssUtcTime* p_Time);
uint8_t GNS_AsstRefPos(int32_t session, uint32_t source, const GnssRefPosition* p_Pos,
                       uint8_t flag);
