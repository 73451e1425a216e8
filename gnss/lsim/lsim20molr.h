#pragma once
// Mobile-originated location requests: GNM's MO and other-party requests, the control plane's
// MO-LR answers and aborts, and the table of open MO-LR sessions.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"

#define LSIM_NUM_CPMO_SESSIONS 5u
#define LSIM_CPMO_FREE_TYPE 127
#define LSIM_CPMO_FREE_HANDLE (-1)
#define LSIM_CPMO_MAX_TYPE 2u
#define LSIM_CPMO_MAX_REASON 1u

// One MO-LR session: free when its type is 127 and its handle -1.
typedef struct LsimCpMoSession {
    int32_t v_MoType;  // 0, 1 or 2
    int32_t v_Handle;
    uint8_t v_SimId;
} LsimCpMoSession;

extern LsimCpMoSession vs_Lsimsm_CpMo[LSIM_NUM_CPMO_SESSIONS];

typedef struct GnsLsimMolrRspInd {  // GNS_LSIM_MOLR_RSP_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Handle;
    GadPosition position;
    uint8_t v_SimId;
} GnsLsimMolrRspInd;

typedef struct GnsLsimMolrAbortInd {  // GNS_LSIM_MOLR_ABORT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Handle;
    uint32_t v_Reason;  // 0 or 1
    uint32_t v_MoType;  // 0 to 2
    uint8_t v_SimId;
} GnsLsimMolrAbortInd;

// Modem client's thread: the network's position for an MO-LR session (a null position is
// ignored), and the end of a session.
void GNS_CpMoResp(uint32_t handle, const GadPosition* p_Position, uint8_t simId);
void GNS_CpMoAbort(uint32_t handle, uint32_t reason, uint32_t moType, uint8_t simId);

// LSIM's thread: the table operations.
void lsim20_07InitCpMo(void);
// The MO type of a handle's session; 127 when there is none.
int32_t lsim20_02CpMoGetSessionType(uint32_t handle);
// Copies the handle's session; false when there is none or no output.
bool lsim20_06CpMoGetSessionInfoById(uint32_t handle, LsimCpMoSession* p_Out);
void lsim20_03CpMoResetSession(uint32_t handle);
// Reports every open session's end to GNM and the control-plane client, and frees it.
void lsim20_13CloseCpMoSessions(void);
// E_gnsCP_MOSTOP_IND to the control-plane client.
void lsim20_09SendMolrStopInd(uint32_t handle, uint32_t moType, uint32_t stopFlag, uint8_t simId);
// Tells GNM that a session ended: reason and type both 0 complete it without a position,
// anything else aborts it.
void lsim20_11SendMolrAbortReq(uint32_t handle, uint32_t reason, uint32_t moType);
