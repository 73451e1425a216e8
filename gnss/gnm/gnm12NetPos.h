#pragma once
// Network positioning sessions that LSIM asks for (MS-assisted measurements, MS-based
// positions), their results and the unsolicited positions that feed LSIM's cell database. GNM's
// thread only.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"
#include "gnm02Instance.h"
#include "gnm14NavMsgs.h"

// Request flags of a network session record.
enum {
    GNM_ASSIST_REQ_MSA = 0x02,
    GNM_ASSIST_REQ_MSB = 0x04,
    GNM_ASSIST_REQ_REPORTS = 0x10,  // the session reports through the positioning results
};

// Reporting modes of a network session record.
enum {
    GNM_ASSIST_MODE_NONE = 0,
    GNM_ASSIST_MODE_ONE = 1,
    GNM_ASSIST_MODE_PERIODIC = 2,
    GNM_ASSIST_MODE_EARLY = 4,
    GNM_ASSIST_MODE_AREA = 8,
};

// Request types of the start confirm.
enum {
    GNM_ASSIST_CNF_MSA = 2,
    GNM_ASSIST_CNF_MSB = 4,
};

// The longest response time or interval a network request may ask for.
#define GNM_ASSIST_MAX_RESPONSE_MS 7200000u

// Fills the session record from the network's quality of service; 1 when the request can be
// served, 0 when it is refused (the fields filled up to the refusal stay as they are).
uint8_t Gnm12_02FillGnssReqParams(GnmAssistRecord* p_Params, const LocInfoRequest* p_Req);

// True in early-response mode once the time since the session start, plus a safety margin,
// has passed the early response time.
bool Gnm05_15EarlyRespCriteriaMet(const GnmAssistRecord* p_Params);

// The chip's positioning start for a network session.
void Gnm02_05FillAssistPosStart(const GnmAssistRecord* p_Params, uint16_t instanceId,
                                GnmNavStartBody* p_Body);
void Gnm02_05SendAssistPosStart(const GnmAssistRecord* p_Params, uint16_t instanceId);

// Senders to LSIM.
void Gnm02_31SendGnssReqCnf(uint32_t status, uint32_t sessionId, uint32_t type);
void Gnm02_33SendAbortCnf(uint32_t sessionId);
void Gnm02_34SendMsaGnssResp(const GnmAssistRecord* p_Params, const GnmMeasRec* p_Meas,
                             uint8_t respStat);
void Gnm02_35SendMsbGnssResp(const GnmAssistRecord* p_Params, const GnmGadFix* p_Gad,
                             uint8_t respStat);

// The chip's answer to a positioning stop ('N' 'T').
void Gnm05_55StopPosResp(const void* p_Record);
// Tells LSIM that the network session of the instance ends without a result: a final invalid
// position (MS-based) or measurement (MS-assisted). The instance is deleted.
void Gnm12_SendFinalNoResult(GnmInstance* p_Instn);
// Results of a network session from the chip's reports, each with its response status: the
// position (null for an empty result) and the measurements (null for an empty result). A final
// report ends the session and deletes its instance.
void Gnm05_28SendAsstGadData(uint16_t instanceId, const GnmGadFix* p_Gad, uint8_t respStat);
void Gnm05_33SendAsstGnssMeas(uint16_t instanceId, const GnmMeasRec* p_Meas, uint8_t respStat);

// A position for LSIM's cell database, sent when LSIM registered for them and its minimum
// interval has passed since the last one.
void Gnm02_74SendUnSolicitedPosToLsim(const GnssRefPosition* p_Pos);

// Module-wide registration of the unsolicited positions; off at start.
typedef struct GnmUnsolicitedState {
    uint8_t u8_Registered;
    uint32_t u32_IntervalMs;  // 32 bits: LSIM may ask for more than 65 s
    uint8_t u8_Sent;          // an update was sent since GNM started
    uint32_t u32_LastTick;
} GnmUnsolicitedState;

extern GnmUnsolicitedState g_UnSolicitedLsimPos;
