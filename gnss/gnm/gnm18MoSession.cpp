// LSIM's answers to MO requests: the confirm, the completion and the abort, for client sessions
// and for the assistance refresh.
#include <cstring>

#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmTrace.h"
#include "gnm02Sessions.h"
#include "gnm04Timers.h"
#include "gnm05FixDelivery.h"
#include "gnm05GadConvert.h"
#include "gnm05TimeUtils.h"
#include "gnm19AssistRefresh.h"
#include "gnm19MoLoc.h"

namespace {

constexpr uint32_t k_RecoveryMarginMs = 300;

bool NetworkEnds(const GnmNafRecord& n) {
    return (n.u8_PosType & GNM_POS_KIND_NETWORK_ENDS) != 0;
}

bool FixWithinTime(const GnmNafRecord& n) {
    return (n.u8_PosType & (GNM_POS_TYPE_SINGLE | GNM_POS_TYPE_SINGLE_THEN_PERIODIC)) != 0;
}

// The session whose MO request ended, for a session that the network ends.
void EndNetworkSession(GnmInstance* p_Instn, GnmNafRecord& n) {
    n.u32_TrigState = GNM_MO_STATE_NONE;
    Gnm02_23RemoveNafSession(p_Instn);
}

// The network's position as the session's final fix.
void DeliverNetworkPosition(GnmInstance* p_Instn, const LsimGnmMoCompleteInd& msg) {
    static GnmNavSolution s_Soln;  // GNM's thread only; too large for its stack
    memset(&s_Soln, 0, sizeof s_Soln);
    if (Gnm05_44ConvertGadToNavData(&s_Soln, &msg.position, &msg.dateTime)) {
        s_Soln.nav.v_RespStat = GNM_RESP_VALID_FINAL;
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm12_22: Invalid Data");
        s_Soln.nav.v_RespStat = GNM_RESP_INVALID_FINAL;
    }
    s_Soln.v_MergeTick = Gnm05_00GetClockTicks();
    s_Soln.sv.v_RespStat = GNM_RESP_INVALID_FINAL;
    s_Soln.asst.v_RespStat = GNM_RESP_INVALID_FINAL;
    Gnm05_23UpdateByOutputType(p_Instn, &s_Soln, GNM_NAV_STATUS_FINAL);
}

void NeverRequested(const char* name) {
    GNM_TRACE(LBS_OSA_SEV_WARNING, "MO assist never requested : %s", name);
}

// The session of an MO answer, or null (traced).
GnmInstance* SessionOf(uint32_t sessionId, const char* name) {
    GnmInstance* p = Gnm02_34GetInstnFromMoSessId(sessionId);
    if (p == nullptr) GNM_TRACE(LBS_OSA_SEV_WARNING, "Wrong session ID in %s", name);
    return p;
}

}  // namespace

const AgpsFsmStateRow* Gnm18_01HandleMoStartCnf(AgpsFsmObject* p_Obj) {
    static const char k_Name[] = "GNM_LSIM_MO_START_CNF";
    const LsimGnmMoStartCnf* msg =
        static_cast<const LsimGnmMoStartCnf*>(Gnm01_HandlerEntry(p_Obj, k_Name));
    if (msg == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM_LSIM_MO_START_CNF: SessionID=%d Result=%d MoType=%d",
              int(msg->v_SessionId), int(msg->v_Result), int(msg->v_MoType));
    GnmInstance* instn = SessionOf(msg->v_SessionId, k_Name);
    if (instn == nullptr) return nullptr;
    if (GnmNafRecord* n = NafOf(instn)) {
        if (n->u32_TrigState != GNM_MO_STATE_REQUESTED) {
            NeverRequested(k_Name);
        } else if (msg->v_Result != 0) {
            // The session goes on with the chip alone.
            n->u32_TrigState = GNM_MO_STATE_NONE;
        } else {
            n->u32_TrigState = GNM_MO_STATE_CONFIRMED;
            n->u32_MoReqType = Gnm18_00MapMoType(msg->v_MoType);
            if (n->u32_MoReqType == GNM_MO_TYPE_LOCATION) Gnm02_58StopPositioning(instn);
        }
    } else if (instn->u32_Kind == GNM_INSTN_KIND_NAR) {
        GnmNarRecord& r = *static_cast<GnmNarRecord*>(instn->p_Record);
        if (r.u32_MoState != GNM_MO_STATE_REQUESTED) {
            NeverRequested(k_Name);
        } else if (msg->v_Result == 0 && msg->v_MoType == 0) {
            r.u32_MoState = GNM_MO_STATE_CONFIRMED;
        } else {
            // Refused, or the network would deliver something else than assistance.
            if (msg->v_Result == 0) Gnm19_02SendMOStopInd(r.u32_RefreshId, &r.u32_MoState);
            r.u32_MoState = GNM_MO_STATE_NONE;
            Gnm19_17HandleNarMoSessionFailure(instn);
            // Nothing else would end the request: the refresh waits again, so that missing
            // fixes can restart it.
            r.u32_Active = GNM_NAR_STATE_WAITING;
        }
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Invalid Instance type : %s", k_Name);
    }
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_02HandleMoCompleteInd(AgpsFsmObject* p_Obj) {
    static const char k_Name[] = "LSIM_GNM_MO_COMPLETE_IND";
    const LsimGnmMoCompleteInd* msg =
        static_cast<const LsimGnmMoCompleteInd*>(Gnm01_HandlerEntry(p_Obj, k_Name));
    if (msg == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_INFO, "LSIM_GNM_MO_COMPLETE_IND : SessionID=%d", int(msg->v_SessionId));
    GnmInstance* instn = SessionOf(msg->v_SessionId, k_Name);
    if (instn == nullptr) return nullptr;
    if (GnmNafRecord* n = NafOf(instn)) {
        if (n->u32_TrigState != GNM_MO_STATE_CONFIRMED) {
            NeverRequested(k_Name);
        } else if (NetworkEnds(*n)) {
            EndNetworkSession(instn, *n);
        } else if (n->u32_MoReqType == GNM_MO_TYPE_LOCATION) {
            n->u32_TrigState = GNM_MO_STATE_NONE;
            if (FixWithinTime(*n)) DeliverNetworkPosition(instn, *msg);
        }
    } else if (instn->u32_Kind == GNM_INSTN_KIND_NAR) {
        GnmNarRecord& r = *static_cast<GnmNarRecord*>(instn->p_Record);
        if (r.u32_MoState != GNM_MO_STATE_CONFIRMED) {
            NeverRequested(k_Name);
        } else {
            r.u32_MoState = GNM_MO_STATE_NONE;
            r.u32_Active = GNM_NAR_STATE_WAITING;
        }
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Invalid Instance type : %s", k_Name);
    }
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_03HandleMoAbortInd(AgpsFsmObject* p_Obj) {
    static const char k_Name[] = "LSIM_GNM_MO_ABORT_IND";
    const LsimGnmMoAbortInd* msg =
        static_cast<const LsimGnmMoAbortInd*>(Gnm01_HandlerEntry(p_Obj, k_Name));
    if (msg == nullptr) return nullptr;
    GnmInstance* instn = SessionOf(msg->v_SessionId, k_Name);
    if (instn == nullptr) return nullptr;
    if (GnmNafRecord* n = NafOf(instn)) {
        if (n->u32_TrigState != GNM_MO_STATE_CONFIRMED) {
            NeverRequested(k_Name);
        } else if (NetworkEnds(*n)) {
            EndNetworkSession(instn, *n);
        } else if (n->u32_MoReqType == GNM_MO_TYPE_LOCATION && FixWithinTime(*n)) {
            n->u32_TrigState = GNM_MO_STATE_NONE;
            n->u32_MoReqType = GNM_MO_TYPE_NONE;
            Gnm05_58HandlePosFallback(instn);
            const uint64_t ms = uint64_t(Gnm02_55DetermineNafUpdateEvent(n)) + k_RecoveryMarginMs;
            Gnm04_22StartRecoveryTimer(instn->u16_InstanceId,
                                       ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms));
            Gnm19_13CheckStartNarInstance(n);
        }
    } else if (instn->u32_Kind == GNM_INSTN_KIND_NAR) {
        GnmNarRecord& r = *static_cast<GnmNarRecord*>(instn->p_Record);
        if (r.u32_MoState != GNM_MO_STATE_CONFIRMED) NeverRequested(k_Name);
        Gnm19_17HandleNarMoSessionFailure(instn);
        r.u32_MoState = GNM_MO_STATE_NONE;
        r.u32_Active = GNM_NAR_STATE_WAITING;
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Invalid Instance type : %s", k_Name);
    }
    return nullptr;
}
