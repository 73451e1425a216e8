#pragma once
// Mobile-originated location requests towards LSIM. GNM's thread only.
#include <cstdint>

// Closes an open MO request (state 1 or 2) towards LSIM; 1 when posted.
uint8_t Gnm19_02SendMOStopInd(uint32_t moSessionId, uint32_t* p_MoState);
