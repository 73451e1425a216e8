// Triggered services requested by GNM. Network-side triggered sessions need SUPL version 2, which
// is not supported: a start is refused at once (so that GNM never waits for it), triggers, reports
// and stops are dropped; the blocks each message carries are freed.
#include "PorticoMem.h"
#include "lsim01main.h"

namespace {
constexpr uint32_t k_TrigStartRefused = 3u;
}  // namespace

const AgpsFsmStateRow* lsim19_21TriggeredStartReq(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_TRIGGERED_START_REQ --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnmLsimTrigStartReq* p_Req = static_cast<GnmLsimTrigStartReq*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "+%s: SessionID %d, v_Num3rdPartyClients %d", __func__,
               int(p_Req->v_SessionId), int(p_Req->v_NumThirdParties));
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: SUPL v2.0 Not supported", __func__);
    GnmLsim_FreeTrigStartReq(p_Req);
    LsimGnmTrigStartCnf* p_Cnf =
        static_cast<LsimGnmTrigStartCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmTrigStartCnf)));
    if (p_Cnf == nullptr) return nullptr;
    p_Cnf->v_SessionId = p_Req->v_SessionId;
    p_Cnf->v_Result = k_TrigStartRefused;
    lsim0_07SendToGnm(GNM_LSIM_TRIGGERED_START_CNF, "GNM_LSIM_TRIGGERED_START_CNF", p_Cnf);
    return nullptr;
}

const AgpsFsmStateRow* lsim19_22TriggerInd(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_TRIGGER_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnmLsimTriggerInd* p_Ind = static_cast<GnmLsimTriggerInd*>(p_Obj->p_MsgData);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "SessionId:%d, Type:%d, AidRequired:%d, ReportNum:%d",
               int(p_Ind->v_SessionId), int(p_Ind->v_SessionType), int(p_Ind->v_AsstRequired),
               int(p_Ind->v_ReportNum));
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "-%s: SUPL v2.0 Not supported", __func__);
    GnmLsim_FreeAidRequest(p_Ind->aidReq);
    return nullptr;
}

const AgpsFsmStateRow* lsim19_23TriggerReportInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_TRIGGER_REPORT_IND --> LSIM");
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: SUPL v2.0 Not supported", __func__);
    return nullptr;
}

const AgpsFsmStateRow* lsim19_25TriggeredStopReq(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_TRIGGERED_STOP_REQ --> LSIM");
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: SUPL v2.0 Not supported", __func__);
    return nullptr;
}
