// Assistance status: LSIM's requests, the sessions' requests, the time-out and the dispatch of
// the chip's class A answers.
#include "gnm12AidStatus.h"

#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmMsgList.h"
#include "GnmTrace.h"
#include "gnm14NavMsgs.h"
#include "gnm19AssistSend.h"
#include "gnm22ClockCalib.h"

GnmAidPending g_GnmAidPending;

namespace {

void StartAssistStatusTimer(uint32_t ms) {
    if (AgpsFsmStartTimer(GNM_ASSIST_STATUS_TIMER_EXPIRY, ms) == 1)
        g_GnmAidPending.u8_TimerRunning = 1;
}

}  // namespace

void Gnm12_20StopAssistStatusTimer(void) {
    if (!g_GnmAidPending.u8_TimerRunning) return;
    AgpsFsmStopTimer(GNM_ASSIST_STATUS_TIMER_EXPIRY);
    g_GnmAidPending.u8_TimerRunning = 0;
}

void Gnm12_21EndAssistStatusRequests(void) {
    Gnm12_20StopAssistStatusTimer();
    Gnm02_25SendErrAssistStatus();
    g_GnmAidPending.u8_InternalRequest = 0;
}

const AgpsFsmStateRow* Gnm12_16RejectAidStatusReq(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_AID_STATUS_REQ") == nullptr) return nullptr;
    Gnm02_25SendErrAssistStatus();
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_17HandleAidStatusReq(AgpsFsmObject* p_Obj) {
    const LsimGnmAidStatusReq* msg = static_cast<const LsimGnmAidStatusReq*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_AID_STATUS_REQ"));
    if (msg == nullptr) return nullptr;
    if (msg->v_WaitTime != 0) {
        const uint32_t s = msg->v_WaitTime < GNM_ASSIST_STATUS_MAX_WAIT_S
                               ? msg->v_WaitTime
                               : GNM_ASSIST_STATUS_MAX_WAIT_S;
        StartAssistStatusTimer(s * 1000u);
    }
    g_GnmAidPending.u8_ExternalRequest = 1;
    g_GnmAidPending.s32_RequestId = int32_t(msg->v_RequestId);
    Gnm14_03SendPosEstimateReq();
    Gnm19_13SendPollAssistStatus();
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_18HandleAssistTimeout(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_ASSIST_STATUS_TIMER_EXPIRY") == nullptr) return nullptr;
    GnmAidPending& r = g_GnmAidPending;
    r.u8_TimerRunning = 0;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_18 v_InternalRequest=%d,v_ExternalRequest=%d",
              int(r.u8_InternalRequest), int(r.u8_ExternalRequest));
    if (r.u8_ExternalRequest) Gnm02_24SendAidStatusCnf(nullptr);
    r.u8_InternalRequest = 0;
    return nullptr;
}

void Gnm19_30HandleAMessages(const void* p_Record, const uint8_t* p_Hdr) {
    if (p_Record == nullptr || p_Hdr == nullptr) return;
    switch (p_Hdr[1]) {
        case 'A': {
            const GnmAsstStatus* status = static_cast<const GnmAsstStatus*>(p_Record);
            Gnm02_24SendAidStatusCnf(status);
            Gnm05_52HandleAssistStatus(status);
            break;
        }
        case 'F':
            Gnm22_12HandleCCHwResp(p_Record);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm19_30 : Unsupported message received");
            break;
    }
}

void Gnm05_53HandleIntlAssistStatusReq(GnmInstance* p_Instn) {
    if (p_Instn == nullptr || p_Instn->p_Record == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_53: No Instance Info");
        return;
    }
    switch (p_Instn->u32_Kind) {
        case GNM_INSTN_KIND_NAF:
            static_cast<GnmNafRecord*>(p_Instn->p_Record)->u8_AssistNeeded = 1;
            break;
        case GNM_INSTN_KIND_ASSIST:
            static_cast<GnmAssistRecord*>(p_Instn->p_Record)->u8_AssistNeeded = 1;
            break;
        case GNM_INSTN_KIND_NAR:
            static_cast<GnmNarRecord*>(p_Instn->p_Record)->u8_AssistNeeded = 1;
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_53: Unsupported Instance Type %d",
                      int(p_Instn->u32_Kind));
            return;
    }
    // A poll whose answer is still awaited (its timer runs) is not repeated. Without a running
    // timer a poll is sent, so that one unanswered request never stops later ones.
    if (!g_GnmAidPending.u8_TimerRunning) {
        StartAssistStatusTimer(GNM_ASSIST_STATUS_WAIT_MS);
        Gnm19_13SendPollAssistStatus();
    }
    g_GnmAidPending.u8_InternalRequest = 1;
}
