// Mobile-originated location requests. GNM's MO starts and other-party requests are refused at
// once (neither control-plane nor SUPL MO sessions are offered), so that GNM never waits for
// them; the modem's answers and GNM's stops work on the MO-LR session table, which only a
// control-plane MO-LR implementation would fill.
#include "lsim20molr.h"

#include <cstdlib>
#include <cstring>

#include "PorticoMem.h"
#include "lsim01gnsapi.h"
#include "lsim01main.h"
#include "lsim04cp.h"
#include "lsim04posn.h"
#include "lsim16cbrp.h"
#include "lsim17siminfo.h"

// Free also before LSIM's first start.
LsimCpMoSession vs_Lsimsm_CpMo[LSIM_NUM_CPMO_SESSIONS] = {
    {LSIM_CPMO_FREE_TYPE, LSIM_CPMO_FREE_HANDLE, 0},
    {LSIM_CPMO_FREE_TYPE, LSIM_CPMO_FREE_HANDLE, 0},
    {LSIM_CPMO_FREE_TYPE, LSIM_CPMO_FREE_HANDLE, 0},
    {LSIM_CPMO_FREE_TYPE, LSIM_CPMO_FREE_HANDLE, 0},
    {LSIM_CPMO_FREE_TYPE, LSIM_CPMO_FREE_HANDLE, 0}};

namespace {

constexpr uint32_t k_MoStartRefused = 1u;
constexpr uint32_t k_TplocRefused = 3u;
constexpr uint32_t k_StopFinished = 0u;
constexpr uint32_t k_StopClosed = 1u;
constexpr uint32_t k_MoStopLength = 16u;
constexpr uint32_t k_CbrpSourceNetwork = 4u;
constexpr uint32_t k_LatitudeMask = 0x007FFFFFu;
constexpr uint32_t k_LongitudeSign = 0x00800000u;
constexpr uint32_t k_LongitudeHigh = 0xFF000000u;

bool Used(const LsimCpMoSession& s) {
    return s.v_MoType != LSIM_CPMO_FREE_TYPE || s.v_Handle != LSIM_CPMO_FREE_HANDLE;
}

bool ValidType(int32_t moType) {
    return moType >= 0 && uint32_t(moType) <= LSIM_CPMO_MAX_TYPE;
}

void Free(LsimCpMoSession& s) {
    s.v_MoType = LSIM_CPMO_FREE_TYPE;
    s.v_Handle = LSIM_CPMO_FREE_HANDLE;
    s.v_SimId = 0;
}

LsimCpMoSession* Find(uint32_t handle) {
    for (LsimCpMoSession& s : vs_Lsimsm_CpMo)
        if (Used(s) && s.v_Handle == int32_t(handle)) return &s;
    return nullptr;
}

template <typename T>
T* NewToGnm() {
    return static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The modem client's calls

void GNS_CpMoResp(uint32_t handle, const GadPosition* p_Position, uint8_t simId) {
    if (p_Position == nullptr) return;
    LsimGnsCall call{};
    GnsLsimMolrRspInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimMolrRspInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Handle = handle;
        p_Msg->position = *p_Position;
        p_Msg->v_SimId = simId;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_MOLR_RSP_IND);
}

void GNS_CpMoAbort(uint32_t handle, uint32_t reason, uint32_t moType, uint8_t simId) {
    if (moType > LSIM_CPMO_MAX_TYPE) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s: Unsupported MoType %d", __func__, int(moType));
        return;
    }
    if (reason > LSIM_CPMO_MAX_REASON) {
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "%s: Unsupported Error Reason %d", __func__, int(reason));
        return;
    }
    LsimGnsCall call{};
    GnsLsimMolrAbortInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimMolrAbortInd, 1);
    if (p_Msg != nullptr) {
        p_Msg->v_Handle = handle;
        p_Msg->v_Reason = reason;
        p_Msg->v_MoType = moType;
        p_Msg->v_SimId = simId;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_MOLR_ABORT_IND);
}

// ---------------------------------------------------------------------------------------------
// The session table

void lsim20_07InitCpMo(void) {
    for (LsimCpMoSession& s : vs_Lsimsm_CpMo) Free(s);
}

int32_t lsim20_02CpMoGetSessionType(uint32_t handle) {
    const LsimCpMoSession* p_Session = Find(handle);
    if (p_Session != nullptr) return p_Session->v_MoType;
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Session[%d] Not Found", __func__, int(handle));
    return LSIM_CPMO_FREE_TYPE;
}

bool lsim20_06CpMoGetSessionInfoById(uint32_t handle, LsimCpMoSession* p_Out) {
    if (p_Out == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s:Invalid Input", __func__);
        return false;
    }
    const LsimCpMoSession* p_Session = Find(handle);
    if (p_Session == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: Session[%d] Not Found", __func__, int(handle));
        return false;
    }
    *p_Out = *p_Session;
    return true;
}

void lsim20_03CpMoResetSession(uint32_t handle) {
    LsimCpMoSession* p_Session = Find(handle);
    if (p_Session != nullptr) Free(*p_Session);
}

void lsim20_09SendMolrStopInd(uint32_t handle, uint32_t moType, uint32_t stopFlag, uint8_t simId) {
    uint8_t* p_Block = static_cast<uint8_t*>(PORTICO_CALLOC(1, LSIM_EVENT_BLOCK_SIZE));
    if (p_Block == nullptr) return;
    const uint32_t words[] = {handle, stopFlag, moType};
    memcpy(p_Block, words, sizeof words);
    p_Block[sizeof words] = simId;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsCP_MOSTOP_IND --> GNS");
    GNS_ExecuteCpCb(E_gnsCP_MOSTOP_IND, k_MoStopLength, p_Block);
    free(p_Block);
}

void lsim20_11SendMolrAbortReq(uint32_t handle, uint32_t reason, uint32_t moType) {
    if (reason == 0u && moType == 0u) {
        LsimGnmMoCompleteInd* p_Msg = NewToGnm<LsimGnmMoCompleteInd>();
        if (p_Msg == nullptr) return;
        p_Msg->v_SessionId = handle;
        p_Msg->position.v_NoPosition = 1;
        lsim0_07SendToGnm(LSIM_GNM_MO_COMPLETE_IND, "LSIM_GNM_MO_COMPLETE_IND", p_Msg);
        return;
    }
    LsimGnmMoAbortInd* p_Msg = NewToGnm<LsimGnmMoAbortInd>();
    if (p_Msg == nullptr) return;
    p_Msg->v_SessionId = handle;
    p_Msg->v_Reason = reason;
    lsim0_07SendToGnm(LSIM_GNM_MO_ABORT_IND, "LSIM_GNM_MO_ABORT_IND", p_Msg);
}

void lsim20_13CloseCpMoSessions(void) {
    for (LsimCpMoSession& s : vs_Lsimsm_CpMo) {
        if (!Used(s)) continue;
        if (!ValidType(s.v_MoType)) {
            LSIM_TRACE(LBS_OSA_SEV_WARNING, "Invalid SessionType");
            continue;
        }
        const LsimCpMoSession closed = s;
        lsim20_11SendMolrAbortReq(uint32_t(closed.v_Handle), 1u, uint32_t(closed.v_MoType));
        lsim20_09SendMolrStopInd(uint32_t(closed.v_Handle), uint32_t(closed.v_MoType), k_StopClosed,
                                 closed.v_SimId);
        Free(s);
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers

const AgpsFsmStateRow* lsim20_31HandleMoStartInd(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_MO_START_REQ --> LSIM");
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Control Plane and/or SUPL sessions are not supported",
               __func__);
    const GnmLsimMoStartReq* p_Req = static_cast<const GnmLsimMoStartReq*>(p_Obj->p_MsgData);
    const uint32_t sessionId = p_Req->v_SessionId;
    GnmLsim_FreeNestedBlocks(p_Obj->msgId, p_Obj->p_MsgData);
    LsimGnmMoStartCnf* p_Cnf = NewToGnm<LsimGnmMoStartCnf>();
    if (p_Cnf == nullptr) return nullptr;
    p_Cnf->v_SessionId = sessionId;
    p_Cnf->v_Result = k_MoStartRefused;
    p_Cnf->v_MoType = 0;
    lsim0_07SendToGnm(GNM_LSIM_MO_START_CNF, "GNM_LSIM_MO_START_CNF", p_Cnf);
    return nullptr;
}

const AgpsFsmStateRow* lsim20_21RetriveTpLocReq(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_RETRIVE_TPLOC_REQ --> LSIM");
    if (!lsim17_16IsSimInfoAvailable())
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: SIM Info Not Available", __func__);
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: SUPL v2.0 Not supported", __func__);
    const GnmLsimTplocReq* p_Req = static_cast<const GnmLsimTplocReq*>(p_Obj->p_MsgData);
    const uint32_t sessionId = p_Req->v_SessionId;
    GnmLsim_FreeNestedBlocks(p_Obj->msgId, p_Obj->p_MsgData);
    LsimGnmTplocCnf* p_Cnf = NewToGnm<LsimGnmTplocCnf>();
    if (p_Cnf == nullptr) return nullptr;
    p_Cnf->v_SessionId = sessionId;
    p_Cnf->v_Result = k_TplocRefused;
    lsim0_07SendToGnm(GNM_LSIM_RETRIVE_TPLOC_CNF, "GNM_LSIM_RETRIVE_TPLOC_CNF", p_Cnf);
    return nullptr;
}

const AgpsFsmStateRow* lsim20_12HandleMolrRspInd(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_MOLR_RSP_IND --> LSIM");
    const GnsLsimMolrRspInd* p_Msg = static_cast<const GnsLsimMolrRspInd*>(p_Obj->p_MsgData);
    const GadPosition& in = p_Msg->position;
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP MOLR POS   : Handle:%u, NoPos:%u, Shape:%u, LatSign:%u, Lat:%u, Long:%d, "
               "Alt:%u",
               unsigned(p_Msg->v_Handle), unsigned(in.v_NoPosition), unsigned(in.v_Shape),
               unsigned(in.v_LatSign), unsigned(in.v_Latitude), int(in.v_Longitude),
               unsigned(in.v_Altitude));
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "ASSTDP MOLR POS   : UncMajor:%u, UncMinor:%u, Orient:%u, AltDir:%u, AltUnc:%u, "
               "Conf:%u",
               unsigned(in.v_UncSemiMajor), unsigned(in.v_UncSemiMinor), unsigned(in.v_Orientation),
               unsigned(in.v_AltDirection), unsigned(in.v_AltUnc), unsigned(in.v_Confidence));

    LsimCpMoSession* p_Session = Find(p_Msg->v_Handle);
    if (p_Session == nullptr) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Session Id", __func__);
        return nullptr;
    }
    if (p_Session->v_SimId != p_Msg->v_SimId) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Sim Id", __func__);
        return nullptr;
    }
    if (!ValidType(p_Session->v_MoType)) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid SessionType", __func__);
        return nullptr;
    }
    const LsimCpMoSession session = *p_Session;

    LsimGnmMoCompleteInd* p_Done = NewToGnm<LsimGnmMoCompleteInd>();
    if (p_Done == nullptr) return nullptr;
    p_Done->v_SessionId = p_Msg->v_Handle;
    p_Done->position = in;
    // The modem's words carry a 23-bit magnitude and a 24-bit two's complement value.
    p_Done->position.v_Latitude = in.v_Latitude & k_LatitudeMask;
    const uint32_t lon = uint32_t(in.v_Longitude);
    p_Done->position.v_Longitude =
        int32_t((lon & k_LongitudeSign) != 0u ? (lon | k_LongitudeHigh) : (lon & ~k_LongitudeHigh));
    lsim16_04CbrpUpdateGpsRefPos(k_CbrpSourceNetwork, &p_Done->position);
    lsim0_07SendToGnm(LSIM_GNM_MO_COMPLETE_IND, "LSIM_GNM_MO_COMPLETE_IND", p_Done);

    lsim20_09SendMolrStopInd(p_Msg->v_Handle, uint32_t(session.v_MoType), k_StopFinished,
                             session.v_SimId);
    lsim20_03CpMoResetSession(p_Msg->v_Handle);
    return nullptr;
}

const AgpsFsmStateRow* lsim20_14HandleMolrAbortInd(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_MOLR_ABORT_IND --> LSIM");
    const GnsLsimMolrAbortInd* p_Msg = static_cast<const GnsLsimMolrAbortInd*>(p_Obj->p_MsgData);
    LsimCpMoSession* p_Session = Find(p_Msg->v_Handle);
    if (p_Session == nullptr || !ValidType(p_Session->v_MoType) ||
        p_Session->v_SimId != p_Msg->v_SimId)
        return nullptr;
    lsim20_11SendMolrAbortReq(p_Msg->v_Handle, p_Msg->v_Reason, p_Msg->v_MoType);
    Free(*p_Session);
    return nullptr;
}

const AgpsFsmStateRow* lsim20_32HandleMolrStopInd(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_MO_STOP_IND --> LSIM");
    const uint32_t handle = static_cast<const GnmLsimSessionMsg*>(p_Obj->p_MsgData)->v_SessionId;
    // No SUPL context is ever open here, so no SUPL session can own this id.
    bool anyUsed = false;
    for (const LsimCpMoSession& s : vs_Lsimsm_CpMo) anyUsed = anyUsed || Used(s);
    if (!anyUsed) LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: MO Session not found!!!", __func__);
    const int32_t moType = lsim20_02CpMoGetSessionType(handle);
    if (!ValidType(moType)) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid/Unexpected SessionType", __func__);
        return nullptr;
    }
    LsimCpMoSession session{};
    lsim20_06CpMoGetSessionInfoById(handle, &session);
    lsim20_09SendMolrStopInd(handle, uint32_t(moType), k_StopClosed, session.v_SimId);
    lsim20_03CpMoResetSession(handle);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "-%s: Closed CP Session", __func__);
    return nullptr;
}
