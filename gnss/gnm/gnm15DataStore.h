#pragma once
// GNSS data store: the chip's class N reports kept for the sessions, the merge of one epoch's
// reports into a navigation solution and its hand-over to the session. Each update gets its own
// copy of the decoded record. GNM's thread only.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"
#include "gnm05AppMeas.h"

// The navigation store: [0] the last delivered solution, [1] the solution being collected.
extern GnmNavSolution g_NavUpdateList[2];
static_assert(sizeof(GnmNavSolution) == 2792, "solution image");

typedef struct GnmGadStore {
    GnmGadFix gad;
    uint32_t v_Tick;
    uint16_t v_InstanceId;
} GnmGadStore;
extern GnmGadStore g_GadSoln;

typedef struct GnmMeasStore {
    uint32_t v_Tick;
    GnmMeasRec meas;
} GnmMeasStore;
extern GnmMeasStore g_GnssMeasList;

typedef struct GnmDetailMeasStore {
    uint32_t v_Tick;
    GnmDetailMeas meas;
    GnmAppMeasHeader appHeader;
    GnmAppMeasList appList;  // entries belong to the store until the next report replaces them
} GnmDetailMeasStore;
extern GnmDetailMeasStore g_DetailMeasList;

extern GnmPosEstimateRec g_PosEstimate;

// Clears the navigation store, the GAD position and the measurements.
void Gnm15_00InitializeGNSSData(void);

void Gnm15_05UpdateNavData(const void* p_NavData);            // 'N' 'N', 120 bytes
void Gnm15_06UpdateSvStatus(const void* p_SvStatus);          // 'N' 'V', 784 bytes
void Gnm15_07UpdateAssistStatus(const void* p_AssistStatus);  // 'N' 'A', 1880 bytes
void Gnm15_23UpdateGadData(const void* p_Gad);                // 'N' 'G', 80 bytes
void Gnm15_46UpdateMeas(const void* p_Meas);                  // 'N' 'M', 1516 bytes
void Gnm15_52UpdateDetailedMeas(const void* p_Meas);          // 'N' 'R', 2456 bytes
void Gnm02_26UpdatePosEstimate(const void* p_Estimate);       // 'N' 'E', 904 bytes

// Merges the collected navigation data and satellite status of one time tag and delivers the
// solution to the session, once per session and time tag.
void Gnm15_04UpdatePrevNavSoln(void);
// Hands a solution to its client session and ends or re-arms the session by the response status.
void Gnm15_11NavSolutionUpdate(uint16_t instanceId, const GnmNavSolution* p_Soln, uint8_t respStat);
// Sends a valid solution to LSIM as an unsolicited position.
void Gnm15_14UpdtUnsolicitedNavPos(const GnmNavSolution* p_Soln);
// The GAD coding of a solution's fix (shape not yet chosen).
void Gnm15_14EncodeGadPosition(const GnmNavFix* p_Fix, GnssRefPosition* p_Pos);
// The position block of the chip's geofence event report as an unsolicited position for LSIM.
void Gnm15_24UpdtUnsolicitedGeoPos(const uint8_t* p_Pos);
