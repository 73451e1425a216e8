#pragma once
// The chip's measurements as the MS-assisted result for LSIM.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"

// One satellite entry; the carrier-lock flag compares the chip's lock time with the time since
// the reference tick.
void Gnm05_41ConvertOneGnssSvMeas(GnssSvMeas* p_Out, const GnmGnssMeasEntry* p_Meas,
                                  uint32_t refTick);

// Clears and fills the result (session and final flag left 0); a null result only traces.
void Gnm05_42ConvertGnssMeas(GnssMeasurementResult* p_Resp, const GnmMeasRec* p_Meas,
                             uint32_t refTick);
