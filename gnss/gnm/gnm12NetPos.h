#pragma once
// Network positioning sessions: what GNM owes LSIM when a session ends without a result. GNM's
// thread only.
#include <cstdint>

#include "gnm02Instance.h"

// The chip's answer to a positioning stop ('N' 'T').
void Gnm05_55StopPosResp(const void* p_Record);
// Tells LSIM that the network session of the instance ends without a result: a final invalid
// position (request type 4) or measurement (request type 2).
void Gnm12_SendFinalNoResult(const GnmInstance* p_Instn);
// Results of a network session from the chip's reports, each with its response status: the
// position (null for an empty result) and the measurements (null for an empty result).
void Gnm05_28SendAsstGadData(uint16_t instanceId, const void* p_Gad, uint8_t respStat);
void Gnm05_33SendAsstGnssMeas(uint16_t instanceId, const void* p_Meas, uint8_t respStat);
// A client fix as an unsolicited position for LSIM.
struct GnssRefPosition;
void Gnm02_74SendUnSolicitedPosToLsim(const GnssRefPosition* p_Pos);
