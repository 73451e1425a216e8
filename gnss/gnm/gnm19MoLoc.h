#pragma once
// Mobile-originated (MO) location requests towards LSIM for client sessions: the start, its
// confirm, completion and abort, the fall-back to the chip, the stop, and the retrieval of
// another party's location. GNM's thread only.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm02Instance.h"

// MO types of a client session (what the network delivers).
enum {
    GNM_MO_TYPE_ASSIST = 1,
    GNM_MO_TYPE_LOCATION = 2,
    GNM_MO_TYPE_4 = 4,
    GNM_MO_TYPE_8 = 8,
    GNM_MO_TYPE_NONE = 16,  // local positioning
};

// MO states of a client session (its triggered-service state 0 to 2) and of the refresh.
enum {
    GNM_MO_STATE_NONE = 0,
    GNM_MO_STATE_REQUESTED = 1,
    GNM_MO_STATE_CONFIRMED = 2,
};

// Kind bits of a client session beyond its positioning type.
enum {
    GNM_POS_KIND_NETWORK_ENDS = 0x10,  // removed when its MO request completes or aborts
    GNM_POS_KIND_OTHER_PARTY = 0x20,   // retrieval of another party's location
};

#define GNM_OTHER_PARTY_TEXT 64
#define GNM_OTHER_PARTY_NAME 64

// One other party of a client session (an entry of its element list). The texts carry their
// length; what the bytes and texts mean is the network's business, GNM only copies them.
typedef struct GnmOtherParty {
    uint8_t a_Head[4];
    char a_Text1[GNM_OTHER_PARTY_TEXT];
    uint8_t u8_Text1Len;
    char a_Text2[GNM_OTHER_PARTY_TEXT];
    uint8_t u8_Text2Len;
    uint32_t u32_Word;
    char a_Name[GNM_OTHER_PARTY_NAME];
} GnmOtherParty;

// Other-party location request: synchronous (see gnm00SyncCall.h), though no Gnm_* function
// posts it. The callback replaces the session's fix callback.
typedef struct GnmLocRetReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_NafId;
    uint32_t* p_Status;
    GnmFixCb p_Callback;
    uint32_t u32_IdType;  // 1 to 12
    char a_Id[40];
    uint32_t u32_ResponseTime;
    uint32_t u32_MaxAge;  // ms
    uint16_t u16_HorAcc;  // m
    uint16_t u16_VerAcc;  // m
} GnmLocRetReq;

// MO type of a positive confirm: 0, 1, 2, 3 give 1, 2, 4, 8; any other value 16.
uint32_t Gnm18_00MapMoType(uint32_t confirmMoType);

// The MO request of a client session, with the chip's status (or null: by default); 1 when
// posted.
struct GnmAsstStatus;
uint8_t Gnm19_01SendMOStartReq(GnmNafRecord* p_Naf, const GnmAsstStatus* p_Status);
// Closes an open MO request (state 1 or 2) towards LSIM; 1 when posted.
uint8_t Gnm19_02SendMOStopInd(uint32_t moSessionId, uint32_t* p_MoState);

// The session goes on with the chip alone: its times are reduced by what has passed since its
// start, and the chip positioning is started again.
void Gnm05_58HandlePosFallback(GnmInstance* p_Instn);
