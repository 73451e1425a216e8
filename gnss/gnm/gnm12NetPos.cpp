// Network-assisted positioning sessions: LSIM's MS-assisted and MS-based requests, their chip
// start, results, confirms and abort, and the unsolicited positions for LSIM.
#include "gnm12NetPos.h"

#include <cstring>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm02Sessions.h"
#include "gnm04Timers.h"
#include "gnm05AccCodes.h"
#include "gnm05GadConvert.h"
#include "gnm05GnssMeas.h"
#include "gnm05TimeUtils.h"
#include "gnm12AidStatus.h"
#include "gnm20Triggered.h"
#include "gnm24TestLog.h"

GnmUnsolicitedState g_UnSolicitedLsimPos;

namespace {

// Past a session's next expected update, the time its deadline waits for the report.
constexpr uint32_t k_RecoveryMarginMs = 300;
// What the early-response test adds to the elapsed time.
constexpr uint32_t k_EarlyRespSafetyMs = 1000;
// The chip answers this much before the network's response time.
constexpr uint32_t k_ChipResponseLeadMs = 50;
// Interval of the reports in early-response mode.
constexpr uint32_t k_EarlyRespIntervalMs = 1000;
// Ages beyond a day are no limit to the chip.
constexpr uint32_t k_MaxAgeLimitMs = 86400000;
// Confirm statuses.
constexpr uint32_t k_CnfAccepted = 0;
constexpr uint32_t k_CnfRefused = 1;
constexpr uint32_t k_CnfMaxStatus = 12;
// Position outputs of the chip start.
constexpr uint8_t k_OutputMeasurements = 8;
constexpr uint8_t k_OutputGad = 2;
constexpr uint8_t k_OutputOther = 128;

bool Final(uint8_t respStat) {
    return respStat == GNM_RESP_VALID_FINAL || respStat == GNM_RESP_INVALID_FINAL;
}

GnmAssistRecord* AssistOf(const GnmInstance* p) {
    return p != nullptr && p->u32_Kind == GNM_INSTN_KIND_ASSIST
               ? static_cast<GnmAssistRecord*>(p->p_Record)
               : nullptr;
}

uint32_t Seconds(uint32_t ms) {
    return uint32_t((uint64_t(ms) + 500u) / 1000u);
}

uint16_t Metres16(uint32_t metres) {
    return metres > 0xFFFFu ? uint16_t(0xFFFFu) : uint16_t(metres);
}

void ArmRecovery(const GnmInstance* p_Instn, const GnmAssistRecord* p_Params) {
    const uint64_t ms = uint64_t(Gnm02_56DetermineAssistUpdateEvent(p_Params)) + k_RecoveryMarginMs;
    Gnm04_22StartRecoveryTimer(p_Instn->u16_InstanceId,
                               ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms));
}

// Ends a network session: its chip positioning and its instance.
void EndSession(GnmInstance* p_Instn) {
    Gnm02_58StopPositioning(p_Instn);
    Gnm02_21DeleteInstn(p_Instn);
}

void Post(uint32_t msgId, void* p_Payload) {
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_LSIM_MODULE_ID, msgId, p_Payload) != 1) return;
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->LSIM : %s", GnmMsgName(msgId));
}

// A network positioning request in Idle or Active: the session is started, or refused.
const AgpsFsmStateRow* ServiceRequest(AgpsFsmObject* p_Obj, const char* name, uint32_t type) {
    const LsimGnmPosnStartReq* req =
        static_cast<const LsimGnmPosnStartReq*>(Gnm01_HandlerEntry(p_Obj, name));
    if (req == nullptr) return nullptr;
    uint8_t modify = 0;
    GnmInstance* instn = Gnm02_12ReqAssistInstn(req->v_SessionId, name, 0, &modify);
    if (instn == nullptr) {
        Gnm02_31SendGnssReqCnf(k_CnfRefused, req->v_SessionId, type);
        return nullptr;
    }
    GnmAssistRecord* params = static_cast<GnmAssistRecord*>(instn->p_Record);
    if (modify)
        Gnm02_58StopPositioning(instn);
    else if (req->v_Emergency == 1)
        instn->u8_Emergency = 1;
    if (!Gnm12_02FillGnssReqParams(params, &req->locInfo)) {
        Gnm02_21DeleteInstn(instn);
        Gnm02_31SendGnssReqCnf(k_CnfRefused, req->v_SessionId, type);
        return nullptr;
    }
    Gnm02_05SendAssistPosStart(params, instn->u16_InstanceId);
    ArmRecovery(instn, params);
    if (!modify) Gnm05_53HandleIntlAssistStatusReq(instn);
    Gnm02_31SendGnssReqCnf(k_CnfAccepted, req->v_SessionId, type);
    return a_GnmActiveState;
}

// A network positioning request in Init or Reset.
const AgpsFsmStateRow* RejectRequest(AgpsFsmObject* p_Obj, const char* name, uint32_t type) {
    const LsimGnmPosnStartReq* req =
        static_cast<const LsimGnmPosnStartReq*>(Gnm01_HandlerEntry(p_Obj, name));
    if (req != nullptr) Gnm02_31SendGnssReqCnf(k_CnfRefused, req->v_SessionId, type);
    return nullptr;
}

}  // namespace

uint8_t Gnm12_02FillGnssReqParams(GnmAssistRecord* p_Params, const LocInfoRequest* p_Req) {
    if (p_Params == nullptr || p_Req == nullptr) return 0;
    GnmAssistRecord& a = *p_Params;
    const LocInfoRequest& q = *p_Req;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_02 v_GnssID=%d AsstAvail=%d", int(q.v_Gnss),
              int(q.v_AsstAvailable));
    if (q.v_Gnss == 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_02 GnssID not set. Rejecting session");
        return 0;
    }
    if (q.v_LocationType > 1) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_02 LocType not valid. Rejecting session");
        return 0;
    }
    a.u8_AllowedGnss = q.v_Gnss;
    a.u8_AssistAllowed = q.v_AsstAvailable ? 0 : 1;
    a.u32_VelocityTypes = q.v_VelocityTypes;
    a.u32_ShapeTypes = q.v_ShapeTypes;
    const bool msBased = q.v_LocationType == 1;
    a.u8_RequestType =
        uint8_t(GNM_ASSIST_REQ_REPORTS | (msBased ? GNM_ASSIST_REQ_MSB : GNM_ASSIST_REQ_MSA));
    a.u8_HorAcc = q.v_HorAcc;
    a.u8_VerAcc = q.v_VerAcc;
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm12_01 : Qos:PosRepType=%d RespTime=%d EarlyRespTime=%d AgeLimit=%d "
              "HorAcc=%d,VertAcc=%d",
              int(q.v_ReportingType), int(q.v_ResponseTime), int(q.v_EarlyResponseTime),
              int(q.v_AgeLimit), int(q.v_HorAcc), int(q.v_VerAcc));
    a.u32_SessionStartTick = Gnm05_00GetClockTicks();
    const bool inRange = q.v_ResponseTime >= 1 && q.v_ResponseTime <= GNM_ASSIST_MAX_RESPONSE_MS;
    switch (q.v_ReportingType) {
        case 1:
            a.u32_ResponseTime = q.v_ResponseTime;
            a.u16_NumReports = 1;
            if (q.v_EarlyResponseTime != 0 && q.v_EarlyResponseTime < q.v_ResponseTime) {
                a.u8_ReportingMode = GNM_ASSIST_MODE_EARLY;
                a.u32_Interval = k_EarlyRespIntervalMs;
                a.u32_EarlyResponseTime = q.v_EarlyResponseTime;
            } else {
                a.u8_ReportingMode = GNM_ASSIST_MODE_ONE;
                a.u32_Interval = 0;
                a.u32_EarlyResponseTime = 0;
            }
            a.u32_MaxAge = q.v_AgeLimit;
            // An MS-based request may take any stored position within its age limit.
            if (!inRange && !(msBased && q.v_AgeLimit != 0)) {
                GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_01 : Response Time out of range");
                return 0;
            }
            return 1;
        case 2:
            a.u8_ReportingMode = GNM_ASSIST_MODE_PERIODIC;
            a.u32_Interval = q.v_ResponseTime;
            a.u16_NumReports = q.v_ReportAmount;
            a.u32_ResponseTime = 0;
            a.u32_EarlyResponseTime = 0;
            a.u32_MaxAge = 0;
            if (!inRange) {
                GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_01 : Response Time out of range");
                return 0;
            }
            return 1;
        case 0:
            a.u8_ReportingMode = GNM_ASSIST_MODE_NONE;
            a.u32_StartTime = 0;
            a.u32_StopTime = 0;
            a.u32_Interval = 0;
            a.u32_ResponseTime = 0;
            a.u32_EarlyResponseTime = 0;
            a.u32_MaxAge = 0;
            return 1;
        default:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm12_01 : Unhandled Position Reporting received %u",
                      unsigned(q.v_ReportingType));
            return 0;
    }
}

bool Gnm05_15EarlyRespCriteriaMet(const GnmAssistRecord* p_Params) {
    if (p_Params == nullptr || p_Params->u8_ReportingMode != GNM_ASSIST_MODE_EARLY ||
        p_Params->u32_EarlyResponseTime == 0)
        return false;
    const uint32_t elapsed =
        Gnm05_02GetTimeDiffMs(p_Params->u32_SessionStartTick, Gnm05_00GetClockTicks());
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm05_15 : ElapsedTime:%u ms, EarlyRespTime:%u ms, SafetyMargin:%u ms",
              unsigned(elapsed), unsigned(p_Params->u32_EarlyResponseTime),
              unsigned(k_EarlyRespSafetyMs));
    return uint64_t(elapsed) + k_EarlyRespSafetyMs > p_Params->u32_EarlyResponseTime;
}

void Gnm02_05FillAssistPosStart(const GnmAssistRecord* p_Params, uint16_t instanceId,
                                GnmNavStartBody* p_Body) {
    const GnmAssistRecord& a = *p_Params;
    GnmNavStartBody& b = *p_Body;
    memset(&b, 0, sizeof b);
    b.u16_SessionId = instanceId;
    switch (a.u8_ReportingMode) {
        case GNM_ASSIST_MODE_PERIODIC:
            b.u8_Mode = GNM_NAV_MODE_PERIODIC;
            break;
        case GNM_ASSIST_MODE_EARLY:
            b.u8_Mode = GNM_NAV_MODE_SINGLE_THEN_PERIODIC;
            break;
        case GNM_ASSIST_MODE_ONE:
        case GNM_ASSIST_MODE_AREA:
            b.u8_Mode = GNM_NAV_MODE_SINGLE;
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_57 : Wrong Session Type ");
            b.u8_Mode = GNM_NAV_MODE_PERIODIC;
            break;
    }
    b.u32_StartTime = Seconds(a.u32_StartTime);
    b.u32_StopTime = Seconds(a.u32_StopTime);
    if (a.u8_ReportingMode == GNM_ASSIST_MODE_PERIODIC) b.u16_NumRep = a.u16_NumReports;
    b.u32_FixInterval = a.u32_Interval;
    if (a.u8_ReportingMode == GNM_ASSIST_MODE_AREA)
        b.u32_ResponseTime = a.u32_Interval;
    else if (a.u32_ResponseTime >= k_ChipResponseLeadMs)
        b.u32_ResponseTime = a.u32_ResponseTime - k_ChipResponseLeadMs;
    b.u32_AgeLimit = a.u32_MaxAge <= k_MaxAgeLimitMs ? a.u32_MaxAge : 0;
    b.u16_HorAcc = Metres16(Gnm05_14ConvertHorAccKtoMts(a.u8_HorAcc));
    b.u16_VerAcc = Metres16(Gnm05_15ConvertVerAccKtoMts(a.u8_VerAcc));
    if (a.u8_RequestType & GNM_ASSIST_REQ_MSA)
        b.u8_PosOutput = k_OutputMeasurements;
    else if (a.u8_RequestType & GNM_ASSIST_REQ_MSB)
        b.u8_PosOutput = k_OutputGad;
    else
        b.u8_PosOutput = k_OutputOther;
    b.u16_ConstMask = a.u8_AllowedGnss;
}

void Gnm02_05SendAssistPosStart(const GnmAssistRecord* p_Params, uint16_t instanceId) {
    GnmNavStartBody b;
    Gnm02_05FillAssistPosStart(p_Params, instanceId, &b);
    Gnm14_01SendPStart(&b);
}

void Gnm02_31SendGnssReqCnf(uint32_t status, uint32_t sessionId, uint32_t type) {
    if (status > k_CnfMaxStatus) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm02_31 : Unknown Status Code");
        return;
    }
    uint32_t msgId;
    if (type == GNM_ASSIST_CNF_MSB) {
        msgId = LSIM_GNM_POSN_START_MSB_GNSS_CNF;
    } else if (type == GNM_ASSIST_CNF_MSA) {
        msgId = LSIM_GNM_POSN_START_MSA_GNSS_CNF;
    } else {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm02_31 : Unhandled request type");
        return;
    }
    GnmLsimStartCnf* msg = static_cast<GnmLsimStartCnf*>(PORTICO_CALLOC(1, sizeof *msg));
    if (msg == nullptr) return;
    msg->v_SessionId = sessionId;
    msg->v_Status = status;
    Post(msgId, msg);
}

void Gnm02_33SendAbortCnf(uint32_t sessionId) {
    GnmLsimSessionMsg* msg = static_cast<GnmLsimSessionMsg*>(PORTICO_CALLOC(1, sizeof *msg));
    if (msg == nullptr) return;
    msg->v_SessionId = sessionId;
    Post(LSIM_GNM_POSN_ABORT_CNF, msg);
}

void Gnm02_34SendMsaGnssResp(const GnmAssistRecord* p_Params, const GnmMeasRec* p_Meas,
                             uint8_t respStat) {
    GnmLsimMsrResultInd* msg = static_cast<GnmLsimMsrResultInd*>(PORTICO_CALLOC(1, sizeof *msg));
    if (msg == nullptr) return;
    if (p_Meas != nullptr) {
        Gnm05_42ConvertGnssMeas(&msg->result, p_Meas, p_Params->u32_PrevReportTick);
    } else {
        msg->result.v_NoGpsMeas = 1;
        msg->result.v_NoGnssMeas = 1;
    }
    msg->result.v_FinalReport = Final(respStat) ? 1 : 0;
    msg->v_SessionId = p_Params->u32_AssistId;
    Post(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND, msg);
}

void Gnm02_35SendMsbGnssResp(const GnmAssistRecord* p_Params, const GnmGadFix* p_Gad,
                             uint8_t respStat) {
    GnmLsimGnssPosInd* msg = static_cast<GnmLsimGnssPosInd*>(PORTICO_CALLOC(1, sizeof *msg));
    if (msg == nullptr) return;
    Gnm05_46ConvertGnssGadData(&msg->result, p_Gad, p_Params->u32_ShapeTypes,
                               p_Params->u32_VelocityTypes);
    msg->result.v_FinalReport = Final(respStat) ? 1 : 0;
    msg->v_SessionId = p_Params->u32_AssistId;
    Post(GNM_LSIM_POSN_GNSS_POS_IND, msg);
}

const AgpsFsmStateRow* Gnm12_11RejectGnssMsaReq(AgpsFsmObject* p_Obj) {
    return RejectRequest(p_Obj, "LSIM_GNM_POSN_START_MSA_GNSS_REQ", GNM_ASSIST_CNF_MSA);
}

const AgpsFsmStateRow* Gnm12_12ServiceGnssMsaReq(AgpsFsmObject* p_Obj) {
    return ServiceRequest(p_Obj, "LSIM_GNM_POSN_START_MSA_GNSS_REQ", GNM_ASSIST_CNF_MSA);
}

const AgpsFsmStateRow* Gnm12_13RejectGnssMsbReq(AgpsFsmObject* p_Obj) {
    return RejectRequest(p_Obj, "LSIM_GNM_POSN_START_MSB_GNSS_REQ", GNM_ASSIST_CNF_MSB);
}

const AgpsFsmStateRow* Gnm12_14ServiceGnssMsbReq(AgpsFsmObject* p_Obj) {
    return ServiceRequest(p_Obj, "LSIM_GNM_POSN_START_MSB_GNSS_REQ", GNM_ASSIST_CNF_MSB);
}

namespace {

// The network session an abort request names, or null (traced) when it names none.
GnmInstance* AbortedSession(AgpsFsmObject* p_Obj, uint32_t* p_SessionId) {
    const GnmLsimSessionMsg* req =
        static_cast<const GnmLsimSessionMsg*>(Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_POSN_ABORT_REQ"));
    if (req == nullptr) return nullptr;
    GnmInstance* instn = Gnm02_33GetInstnFromAssistId(req->v_SessionId, 0);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Wrong session ID in LSIM_GNM_POSN_ABORT_REQ");
        return nullptr;
    }
    *p_SessionId = req->v_SessionId;
    return instn;
}

}  // namespace

const AgpsFsmStateRow* Gnm12_15AbortReq(AgpsFsmObject* p_Obj) {
    uint32_t sessionId = 0;
    GnmInstance* instn = AbortedSession(p_Obj, &sessionId);
    if (instn == nullptr) return nullptr;
    const uint16_t before = Gnm02_41GetInstnCount();
    EndSession(instn);
    if (Gnm02_41GetInstnCount() < before) Gnm02_33SendAbortCnf(sessionId);
    return Gnm02_41GetInstnCount() == 0 ? a_GnmIdleState : nullptr;
}

const AgpsFsmStateRow* Gnm12_23AbortReqInReset(AgpsFsmObject* p_Obj) {
    uint32_t sessionId = 0;
    GnmInstance* instn = AbortedSession(p_Obj, &sessionId);
    if (instn == nullptr) return nullptr;
    // The chip being restarted runs no session: nothing is stopped there, and GNM waits in Reset
    // for the chip.
    const uint16_t before = Gnm02_41GetInstnCount();
    Gnm02_21DeleteInstn(instn);
    if (Gnm02_41GetInstnCount() < before) Gnm02_33SendAbortCnf(sessionId);
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_41RegUnsolPosReq(AgpsFsmObject* p_Obj) {
    const LsimGnmUnsolRegInd* req = static_cast<const LsimGnmUnsolRegInd*>(
        Gnm01_HandlerEntry(p_Obj, "LSIM_GNM_UNSOL_UPDT_REG_IND"));
    if (req == nullptr) return nullptr;
    g_UnSolicitedLsimPos.u8_Registered = req->v_Register == 1 ? 1 : 0;
    g_UnSolicitedLsimPos.u32_IntervalMs = uint32_t(req->v_MinIntervalS) * 1000u;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm12_41: g_UnSolicitedLsimPosUpdtReq=%d, Interval=%d",
              int(g_UnSolicitedLsimPos.u8_Registered), int(g_UnSolicitedLsimPos.u32_IntervalMs));
    return nullptr;
}

void Gnm05_55StopPosResp(const void* p_Record) {
    GnmNavStartResp resp;
    memcpy(&resp, p_Record, sizeof resp);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_55: Pos request Response for Session %d",
              int(resp.u16_SessionId));
    if (resp.u8_Result != 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_55: Stop Pos request Failed");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_55: Stop Pos request Accepted");
    // A session that ended with its stop has no instance left to log.
    for (const GnmInstance* p : g_GnmInstances.ap_Instances)
        if (p != nullptr && p->u16_InstanceId == resp.u16_SessionId) {
            Gnm24_08CmccLogGpsStop(p);
            break;
        }
}

void Gnm12_SendFinalNoResult(GnmInstance* p_Instn) {
    const GnmAssistRecord* a = AssistOf(p_Instn);
    if (a == nullptr) return;
    if (a->u8_RequestType & GNM_ASSIST_REQ_MSB)
        Gnm05_28SendAsstGadData(p_Instn->u16_InstanceId, nullptr, GNM_RESP_INVALID_FINAL);
    else if (a->u8_RequestType & GNM_ASSIST_REQ_MSA)
        Gnm05_33SendAsstGnssMeas(p_Instn->u16_InstanceId, nullptr, GNM_RESP_INVALID_FINAL);
}

void Gnm05_28SendAsstGadData(uint16_t instanceId, const GnmGadFix* p_Gad, uint8_t respStat) {
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(instanceId);
    GnmAssistRecord* found = AssistOf(instn);
    if (instn != nullptr && (instn->u32_Kind == GNM_INSTN_KIND_NAF ||
                             (found != nullptr && found->u32_SessionType == 1))) {
        Gnm20_32HandleTriggeredReporting(instanceId, p_Gad, respStat);
        return;
    }
    if (found == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_28 : Provided session id is not valid ");
        return;
    }
    GnmAssistRecord& a = *found;
    const bool final = Final(respStat);
    if (!(a.u8_RequestType & GNM_ASSIST_REQ_REPORTS)) {
        if (final)
            EndSession(instn);
        else
            GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_28 : Provided session id is not valid ");
        return;
    }
    if (a.u8_ReportingMode == GNM_ASSIST_MODE_EARLY) {
        if (!final && !Gnm05_15EarlyRespCriteriaMet(&a)) return;
        a.u32_EarlyResponseTime = 0;
    }
    Gnm02_35SendMsbGnssResp(&a, p_Gad, respStat);
    a.u32_PrevReportTick = Gnm05_00GetClockTicks();
    if (final) EndSession(instn);
}

void Gnm05_33SendAsstGnssMeas(uint16_t instanceId, const GnmMeasRec* p_Meas, uint8_t respStat) {
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(instanceId);
    GnmAssistRecord* a = AssistOf(instn);
    if (a == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_33 : GNSS Measurements Not sent ");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_33 : v_ReqType=%d,v_AllwdGnss=%d ", int(a->u8_RequestType),
              int(a->u8_AllowedGnss));
    const bool final = Final(respStat);
    if (a->u8_ReportingMode == GNM_ASSIST_MODE_EARLY && !final) {
        if (!Gnm05_15EarlyRespCriteriaMet(a)) return;
        a->u32_EarlyResponseTime = 0;
    }
    Gnm02_34SendMsaGnssResp(a, p_Meas, respStat);
    a->u32_PrevReportTick = Gnm05_00GetClockTicks();
    if (final)
        EndSession(instn);
    else if (respStat == GNM_RESP_VALID_MORE && a->u8_ReportingMode == GNM_ASSIST_MODE_PERIODIC)
        ArmRecovery(instn, a);
}

void Gnm02_74SendUnSolicitedPosToLsim(const GnssRefPosition* p_Pos) {
    GnmUnsolicitedState& s = g_UnSolicitedLsimPos;
    if (p_Pos == nullptr || !s.u8_Registered) return;
    const uint32_t now = Gnm05_00GetClockTicks();
    if (s.u8_Sent) {
        const uint32_t since = Gnm05_02GetTimeDiffMs(s.u32_LastTick, now);
        if (since <= s.u32_IntervalMs) {
            GNM_TRACE(LBS_OSA_SEV_DEBUG,
                      "Gnm02_74: v_CurrentOSTick %d - LastUpdtSent %d < g_UnSolLsimUpdateInterval "
                      "%d",
                      int(now), int(s.u32_LastTick), int(s.u32_IntervalMs));
            return;
        }
    }
    GnmLsimUnsolPosInd* msg = static_cast<GnmLsimUnsolPosInd*>(PORTICO_CALLOC(1, sizeof *msg));
    if (msg == nullptr) return;
    msg->position = *p_Pos;
    Post(GNM_LSIM_UNSOL_POS_UPDT_IND, msg);
    s.u8_Sent = 1;
    s.u32_LastTick = now;
}
