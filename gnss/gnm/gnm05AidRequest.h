#pragma once
// The assistance requests that GNM sends LSIM, built from the chip's assistance status or, when
// the chip gave none, by default. GNM's thread only.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"

#define GNM_ALLOW_ALL_GNSS 255u   // allowed-GNSS value that allows every constellation
#define GNM_DEFAULT_AID_GNSS 33u  // GPS and GLONASS

// One constellation from its status entry: 1 when it needs assistance.
uint8_t Gnm05_24PopulateGnssAssistData(GnssAidRequest* p_Out, uint32_t gnsBit,
                                       const GnmAsstGnss* p_Entry, uint8_t navThreshold,
                                       uint8_t almThreshold, uint8_t refMeasThreshold);
// The whole request from the status, with the constellations of allowedGnss (GNS bits):
// 1 when assistance is required. The request's blocks are allocated here and belong to the
// caller, whatever the result; on an allocation failure none are left and 0 is returned.
uint8_t Gnm05_25PopulateGnssAidReq(const GnmAsstStatus* p_Status, AidRequest* p_Req,
                                   uint8_t allowedGnss);
// A default block requesting every item but the grid model.
void Gnm05_26PopulateDefaultAssistData(GnssAidRequest* p_Out, uint32_t gnsBit);
// The default request for the constellations given: 1 when built; 0 on an allocation failure,
// with no block left.
uint8_t Gnm05_27PopulateDefaultGnssAidReq(AidRequest* p_Req, uint8_t constellations);
