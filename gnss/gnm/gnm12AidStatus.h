#pragma once
// Assistance status of the chip: who waits for the chip's answer to "POLL ASSIST STATUS", its
// time-out, and what the answer is turned into. GNM's thread only.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "gnm02Instance.h"

#define GNM_ASSIST_STATUS_WAIT_MS 5000u
#define GNM_ASSIST_STATUS_MAX_WAIT_S 5u

// Requests waiting for the chip's assistance status; zero at start.
typedef struct GnmAidPending {
    uint8_t u8_ExternalRequest;  // 1 while LSIM waits for LSIM_GNM_AID_STATUS_CNF
    uint8_t u8_InternalRequest;  // 1 while a GNM session waits
    int32_t s32_RequestId;       // LSIM's id of the external request; -1 once answered
    uint8_t u8_TimerRunning;     // the assistance-status timer runs
} GnmAidPending;

extern GnmAidPending g_GnmAidPending;

// A session asks for the chip's assistance status.
void Gnm05_53HandleIntlAssistStatusReq(GnmInstance* p_Instn);
// Stops the assistance-status timer when it runs.
void Gnm12_20StopAssistStatusTimer(void);
// GNM leaves Idle or Active: no answer of the chip is awaited any longer. The timer stops (its
// expiry would find no row), LSIM gets the empty answer when it waits, and no session waits.
void Gnm12_21EndAssistStatusRequests(void);

// Answers to LSIM. With the chip's status (or, without one, by default) while LSIM waits.
void Gnm02_24SendAidStatusCnf(const GnmAsstStatus* p_Status);
// The empty answer, while LSIM waits.
void Gnm02_25SendErrAssistStatus(void);
// Aid requests to LSIM: for a network session, and the external request. Posted only when
// assistance is required.
void Gnm02_36SendGnssPosAidReq(uint32_t lsimSessionId, const GnmAsstStatus* p_Status,
                               uint8_t allowedGnss);
void Gnm02_38SendExtPosAidReq(const GnmAsstStatus* p_Status, uint8_t allowedGnss);

// The chip's answer (or null at the time-out) for the session that asked.
void Gnm05_52HandleAssistStatus(const GnmAsstStatus* p_Status);
// The aid request of a network session.
void Gnm05_51AssistHandleAssistStatus(const GnmInstance* p_Instn, const GnmAsstStatus* p_Status);
// MO assistance of a client session.
void Gnm05_50NafHandleAssistStatus(GnmInstance* p_Instn, const GnmAsstStatus* p_Status);
