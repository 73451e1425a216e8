#pragma once
// Triggered services run by the network for client sessions. GNM's thread only.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "gnm02Instance.h"

// Hands a periodic client request to a network triggered service; 1 when the start request went
// to LSIM.
uint8_t Gnm20_26SendMoPtStartReq(const GnmNafRecord* p_Naf);
// Stops a triggered service towards LSIM (session type 1 for a client session).
void Gnm20_24SendTriggeredStopReq(uint32_t sessionId, uint32_t sessionType, uint32_t cause);
// Stops a triggered session whose reports or duration are used up; 1 when it was stopped.
uint8_t Gnm20_14CheckForStopTrigger(GnmInstance* p_Instn);
// The chip's assistance status (or null) for a session whose trigger fired: GNM_LSIM_TRIGGER_IND.
struct GnmAsstStatus;
void Gnm20_28SendTriggerInd(GnmInstance* p_Instn, const GnmAsstStatus* p_Status);
// A chip position for a client session or a network-triggered session (null: no position).
void Gnm20_32HandleTriggeredReporting(uint16_t instanceId, const GnmGadFix* p_Gad,
                                      uint8_t respStat);
