// Assistance refresh: its instance, timer, flow, MO request, failure count and the cell change.
#include "gnm19AssistRefresh.h"

#include <cstdlib>

#include "GnmChipNavRecords.h"
#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm04Timers.h"
#include "gnm05AidRequest.h"
#include "gnm05Random.h"
#include "gnm05TimeUtils.h"
#include "gnm12AidStatus.h"
#include "gnm19MoLoc.h"
#include "gnm30Config.h"
#include "gnm31UserCfg.h"

uint8_t g_GnmNarFailureCount;

namespace {

// The timer expiry polls only once this much has passed since the last MO request.
constexpr uint32_t k_RefreshPeriodMs = 1800000;
constexpr uint32_t k_RefreshEarlyMs = 270000;
// Fixes missing this long restart the flow.
constexpr uint32_t k_NoFixMs = 300000;

bool Resting() {
    return g_GnmNarFailureCount > GNM_NAR_MAX_FAILURES;
}

// User plane allowed and preferred, and MO sessions allowed.
bool ConfigAllows() {
    return Gnm30_20GetConfigEle(GNM_USR_CFG_UP) && Gnm30_20GetConfigEle(GNM_USR_CFG_UP_PREFERRED) &&
           Gnm30_20GetConfigEle(GNM_USR_CFG_MO);
}

GnmNarRecord* NarOf(GnmInstance* p) {
    return p != nullptr && p->u32_Kind == GNM_INSTN_KIND_NAR
               ? static_cast<GnmNarRecord*>(p->p_Record)
               : nullptr;
}

uint32_t NewDuration() {
    return Gnm05_54GetRandomNumber(GNM_NAR_MIN_DURATION_MS, GNM_NAR_MAX_DURATION_MS);
}

void CountFailure() {
    ++g_GnmNarFailureCount;
}

// Starts the refresh timer anew; its slot is kept by the instance.
void Rearm(GnmInstance* p_Instn, uint32_t duration, const char* what) {
    Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
    p_Instn->u8_TimerHandle = Gnm04_12StartGeneralTimer(duration, Gnm19_12HandleNarTimerExpiry);
    GNM_TRACE(LBS_OSA_SEV_INFO, "NAR: %s Re-triggered TimerId:%u,Duration:%u", what,
              unsigned(p_Instn->u8_TimerHandle), unsigned(duration));
}

}  // namespace

uint8_t Gnm19_06ElapsedTimeCriteriaMet(uint32_t startTick, uint32_t limit, uint32_t delta) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "NAR: StartTime:%u, Limit:%u, Delta:%u", startTick, limit, delta);
    if (delta >= limit) {
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "NAR: Delta > Limit");
        return 0;
    }
    uint32_t elapsed = 0;
    if (!Gnm05_01GetElapsedTime(startTick, &elapsed)) {
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "NAR: Could not get Elapsed Time");
        return 0;
    }
    const uint32_t corrLimit = limit - delta;
    if (elapsed < corrLimit) return 0;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "NAR: Elapsed Time Criteria Met. ElapsedTime:%u CorrLimit:%u",
              elapsed, corrLimit);
    return 1;
}

void Gnm19_13CheckStartNarInstance(const GnmNafRecord* p_Naf) {
    if (!ConfigAllows() || !Gnm02_53IsValidNavSession(p_Naf) || Gnm02_36GetNarInstn() != nullptr)
        return;
    GnmInstance* instn = Gnm02_11ReqNewInstn();
    if (instn == nullptr) return;
    if (!Gnm02_14AddNarParams(instn)) {
        Gnm02_21DeleteInstn(instn);
        return;
    }
    const uint32_t duration = NewDuration();
    instn->u8_TimerHandle = Gnm04_12StartGeneralTimer(duration, Gnm19_12HandleNarTimerExpiry);
    GNM_TRACE(LBS_OSA_SEV_INFO, "NAR: Instantiated, TimerId:%u,Duration:%u",
              unsigned(instn->u8_TimerHandle), unsigned(duration));
}

void Gnm19_12HandleNarTimerExpiry(uint8_t slot) {
    GnmInstance* instn = Gnm02_36GetNarInstn();
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NAR: Timer Expired but not active");
        return;
    }
    if (slot != instn->u8_TimerHandle) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NAR: Invalid Timer Id");
        return;
    }
    // The slot was freed by its expiry.
    instn->u8_TimerHandle = GNM_TIMER_NONE;
    if (Resting()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "NAR: TimerExpiry --> Max Retries count within Cell reached.");
        return;
    }
    const uint32_t duration = NewDuration();
    const GnmNarRecord* nar = NarOf(instn);
    if (Gnm19_06ElapsedTimeCriteriaMet(nar->u32_CreationTick, k_RefreshPeriodMs,
                                       k_RefreshEarlyMs)) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "NAR: %s --> Entering NarFlowHandling", "TimerExpiry");
        Gnm19_11HandleNarFlow();
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING,
                  "NAR: Elapsed Time Criteria Not Met -NoFixCriteria Interruption.");
    }
    Rearm(instn, duration, "Nav Update");
}

void Gnm19_11HandleNarFlow(void) {
    GnmInstance* instn = Gnm02_36GetNarInstn();
    GnmNarRecord* nar = NarOf(instn);
    if (nar == nullptr || !ConfigAllows()) return;
    if (Resting()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NAR: Max Retries count within Cell reached.");
        return;
    }
    // A network session brings its own assistance.
    if (Gnm02_42GetAssistPosSessionCount() != 0) return;
    nar->u32_Active = GNM_NAR_STATE_REQUESTED;
    Gnm05_53HandleIntlAssistStatusReq(instn);
}

void Gnm19_16NarHandleAssistStatus(GnmInstance* p_Instn, const GnmAsstStatus* p_Status) {
    GnmNarRecord* nar = NarOf(p_Instn);
    if (nar == nullptr || nar->u32_Active != GNM_NAR_STATE_REQUESTED) return;
    if (Gnm19_03SendNarMoStartReq(nar, p_Status)) {
        nar->u32_MoState = GNM_MO_STATE_REQUESTED;
        nar->u32_CreationTick = Gnm05_00GetClockTicks();
    } else {
        CountFailure();
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NAR: Unable to send MO START, FaiureCount:%d",
                  int(g_GnmNarFailureCount));
        // No request is open: the refresh waits again, so that missing fixes can restart it.
        nar->u32_Active = GNM_NAR_STATE_WAITING;
    }
}

uint8_t Gnm19_03SendNarMoStartReq(const GnmNarRecord* p_Nar, const GnmAsstStatus* p_Status) {
    if (p_Nar == nullptr || p_Status == nullptr) return 0;
    GnmLsimMoStartReq* req =
        static_cast<GnmLsimMoStartReq*>(PORTICO_CALLOC(1, sizeof(GnmLsimMoStartReq)));
    if (req == nullptr) return 0;
    req->v_SessionId = p_Nar->u32_RefreshId;
    req->v_MoType = 0;
    if (!Gnm05_25PopulateGnssAidReq(p_Status, &req->aidReq, GNM_ALLOW_ALL_GNSS)) {
        GnmLsim_FreeAidRequest(req->aidReq);
        free(req);
        return 0;
    }
    req->v_Flags = GNM_LSIM_MO_ASSIST;
    AidRequest blocks = req->aidReq;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, GNM_LSIM_MO_START_REQ, req) != 1) {
        GnmLsim_FreeAidRequest(blocks);
        return 0;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(GNM_LSIM_MO_START_REQ));
    Gnm02_38SendExtPosAidReq(p_Status, GNM_ALLOW_ALL_GNSS);
    return 1;
}

void Gnm19_17HandleNarMoSessionFailure(GnmInstance* p_Instn) {
    const GnmNarRecord* nar = NarOf(p_Instn);
    if (nar == nullptr || nar->u32_Active != GNM_NAR_STATE_REQUESTED) return;
    CountFailure();
    GNM_TRACE(LBS_OSA_SEV_WARNING, "NAR: MO Session failed. FailureCount:%d",
              int(g_GnmNarFailureCount));
}

void Gnm19_18HandleNarNavUpdate(const GnmNafRecord* p_Naf, const GnmNavSolution* p_Soln) {
    GnmInstance* instn = Gnm02_36GetNarInstn();
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NAR: NavUpdate received, but NAR not active");
        Gnm19_13CheckStartNarInstance(p_Naf);
        return;
    }
    if (p_Soln == nullptr || p_Soln->nav.v_RespStat >= GNM_RESP_INVALID_MORE) return;
    GnmNarRecord* nar = NarOf(instn);
    const GnmNavFix& fix = p_Soln->nav.fix;
    if (fix.v_FixValid != 0 && fix.v_PosValid != 0) {
        nar->u32_LastTick = Gnm05_00GetClockTicks();
        return;
    }
    if (Resting()) {
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "NAR: NavUpdate --> Max Retries count within Cell reached.");
        return;
    }
    if (!Gnm19_06ElapsedTimeCriteriaMet(nar->u32_LastTick, k_NoFixMs, 0) ||
        nar->u32_Active == GNM_NAR_STATE_REQUESTED)
        return;
    Rearm(instn, NewDuration(), "Nav Update");
    Gnm19_11HandleNarFlow();
}

void Gnm19_15CheckStopNarInstance(const GnmNafRecord* p_Naf) {
    const uint32_t count = Gnm02_43GetNavSessionCount();
    if (count == 0 || (count == 1 && Gnm02_53IsValidNavSession(p_Naf))) {
        Gnm19_14StopNarInstance();
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "NAR: Stop Criteria Not Met. Nav Session Count:%u",
              unsigned(count));
}

void Gnm19_14StopNarInstance(void) {
    GnmInstance* instn = Gnm02_36GetNarInstn();
    GnmNarRecord* nar = NarOf(instn);
    if (nar == nullptr) return;
    Gnm19_02SendMOStopInd(nar->u32_RefreshId, &nar->u32_MoState);
    Gnm02_21DeleteInstn(instn);
    g_GnmNarFailureCount = 0;
    GNM_TRACE(LBS_OSA_SEV_INFO, "NAR: Destroyed");
}

void Gnm19_19HandleNarEphAsstInjection(void) {
    GnmInstance* instn = Gnm02_36GetNarInstn();
    if (instn == nullptr) return;
    Rearm(instn, NewDuration(), "Asst Injection");
}

const AgpsFsmStateRow* Gnm19_20HandleNarCellChange(AgpsFsmObject* p_Obj) {
    // The message carries nothing but its header; the count is reset whatever it holds.
    Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_CELL_CHANGE_IND");
    if (p_Obj == nullptr) return nullptr;
    g_GnmNarFailureCount = 0;
    GNM_TRACE(LBS_OSA_SEV_INFO, "NAR: Reset Failure Count due to Cell Change");
    return nullptr;
}
