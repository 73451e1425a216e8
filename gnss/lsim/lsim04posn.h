#pragma once
// Network positioning requests: the checks on the client's thread, the session start and abort
// on LSIM's thread, and the events that carry GNM's answers back to the requesting client.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"

// Requesting clients.
enum {
    LSIM_SOURCE_CP = 0,    // control plane
    LSIM_SOURCE_POSP = 1,  // positioning protocol
};

// Every client event travels in a zeroed block of the largest event's size.
#define LSIM_EVENT_BLOCK_SIZE 165184u

typedef struct GnsLsimLocInfoReq {  // GNS_LSIM_LOC_INFO_REQ
    AgpsFsmMsgHdr hdr;
    int32_t v_NativeId;
    LocInfoRequest req;
    uint32_t v_Source;
    uint8_t v_Emergency;
} GnsLsimLocInfoReq;

typedef struct GnsLsimAbortInd {  // GNS_LSIM_ABORT_IND
    AgpsFsmMsgHdr hdr;
    int32_t v_NativeId;
    uint8_t v_Source;
} GnsLsimAbortInd;

// Client's thread: checks the request and posts it; a refusal is traced and posts nothing.
void lsim4_38SendLocInfoReq(uint32_t nativeId, const LocInfoRequest* p_Req, uint8_t source,
                            uint8_t emergency);
// Client's thread: posts the abort of a request, unchecked.
void lsim4_39SendAbortInd(uint32_t nativeId, uint8_t source);
// Clearing stored GNSS data on network request is not supported: only traced.
void lsim4_18SendResetGpsDataReq(void);

// LSIM's thread.
void lsim4_32LocInfoReqInd(int32_t nativeId, const LocInfoRequest* p_Req, uint32_t source,
                           uint8_t emergency);
// 1 when GNM was asked to abort the session (it then owes a confirm).
uint8_t lsim4_14AbortInd(int32_t nativeId, uint32_t source);
void lsim4_15AbortCnf(int32_t nativeId, uint32_t source);
// A null result sends the failure result.
void lsim4_33GnssMeasResultInd(int32_t nativeId, const GnssMeasurementResult* p_Result,
                               uint32_t source);
void lsim4_34GnssPosnResultInd(int32_t nativeId, const GnssPositionResult* p_Result,
                               uint32_t source);
void lsim4_35GnssAidRequest(int32_t nativeId, const AidRequest* p_Req, uint32_t source);
// The answer to a control-plane notification (event 1: native id, answer).
void lsim4_17SendLocNotifyRsp(int32_t nativeId, uint32_t answer);
