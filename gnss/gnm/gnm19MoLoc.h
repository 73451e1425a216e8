#pragma once
// Mobile-originated location requests towards LSIM. GNM's thread only.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"

typedef void (*GnmLocRetCb)(void);

// Other-party location request: synchronous (see gnm00SyncCall.h), though no Gnm_* function
// posts it.
typedef struct GnmLocRetReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_NafId;
    uint32_t* p_Status;
    GnmLocRetCb p_Callback;
    uint32_t u32_IdType;  // 1 to 12
    char a_Id[40];
    uint32_t u32_ResponseTime;
    uint32_t u32_MaxAge;  // ms
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
} GnmLocRetReq;

// Closes an open MO request (state 1 or 2) towards LSIM; 1 when posted.
uint8_t Gnm19_02SendMOStopInd(uint32_t moSessionId, uint32_t* p_MoState);

struct GnmAsstStatus;
// The MO request of a client session, with the chip's status (or null: by default); 1 when
// posted.
uint8_t Gnm19_01SendMOStartReq(struct GnmNafRecord* p_Naf, const GnmAsstStatus* p_Status);
