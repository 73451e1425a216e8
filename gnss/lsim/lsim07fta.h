#pragma once
// Frequency aiding and fine-time assistance: what reference-time assistance hands over. Hooks
// until fine-time assistance is built: each takes its arguments and keeps nothing.
#include <cstdint>

#include "GnmLsimInterface.h"

// True when the user configuration switches fine-time assistance on.
bool lsim7_00FtaEnabled(void);
void lsim7_09FtaUpdateGpsRefTime(const GpsRefTime* p_Time);
// True when stored.
bool lsim7_15FtaUpdateGnssRefTime(const GnssRefTime* p_Time, uint32_t gnssId);
// The first of the three given is stored.
void lsim7_04FtaStoreCelltime(const CellTime* p_CellTime, const NetworkTime* p_NetworkTime,
                              const uint32_t* p_Sib16Frame);
void lsim7_01HandleFtaPulseReq(uint32_t triggerSource, uint8_t simId);
