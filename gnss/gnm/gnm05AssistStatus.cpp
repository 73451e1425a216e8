// The chip's assistance status reaching the session that asked for it.
#include "GnmTrace.h"
#include "gnm05AidRequest.h"
#include "gnm12AidStatus.h"
#include "gnm19AssistRefresh.h"
#include "gnm19MoLoc.h"
#include "gnm20Triggered.h"
#include "gnm22ClockCalib.h"
#include "gnm30Config.h"
#include "gnm31UserCfg.h"

namespace {

constexpr uint8_t k_ReportsThroughNetPos = 0x10;
constexpr uint32_t k_MoTypeNone = 16;

// A client or network session whose trigger fired gets the trigger indication in place of its
// own aid request.
bool TakeTrigger(GnmInstance* p_Instn, const GnmAsstStatus* p_Status) {
    if (!p_Instn->u8_TriggerMark) return false;
    p_Instn->u8_TriggerMark = 0;
    Gnm20_28SendTriggerInd(p_Instn, p_Status);
    return true;
}

}  // namespace

void Gnm05_52HandleAssistStatus(const GnmAsstStatus* p_Status) {
    GnmAidPending& r = g_GnmAidPending;
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm05_52 : AssistStatus: v_ExternalRequest=%d,v_InternalRequest=%d",
              int(r.u8_ExternalRequest), int(r.u8_InternalRequest));
    if (!r.u8_InternalRequest) return;
    r.u8_InternalRequest = 0;
    if (p_Status == nullptr) return;
    Gnm12_20StopAssistStatusTimer();
    GnmInstance* instn = Gnm02_36GetInstnAssistReq();
    if (instn == nullptr) return;
    switch (instn->u32_Kind) {
        case GNM_INSTN_KIND_ASSIST: {
            GnmAssistRecord* rec = static_cast<GnmAssistRecord*>(instn->p_Record);
            rec->u8_AssistNeeded = 0;
            if (!TakeTrigger(instn, p_Status)) Gnm05_51AssistHandleAssistStatus(instn, p_Status);
            Gnm02_38SendExtPosAidReq(p_Status, rec->u8_AllowedGnss);
            break;
        }
        case GNM_INSTN_KIND_NAR:
            static_cast<GnmNarRecord*>(instn->p_Record)->u8_AssistNeeded = 0;
            Gnm19_16NarHandleAssistStatus(instn, p_Status);
            Gnm02_38SendExtPosAidReq(p_Status, GNM_ALLOW_ALL_GNSS);
            return;
        case GNM_INSTN_KIND_NAF:
            static_cast<GnmNafRecord*>(instn->p_Record)->u8_AssistNeeded = 0;
            if (!TakeTrigger(instn, p_Status)) Gnm05_50NafHandleAssistStatus(instn, p_Status);
            Gnm02_38SendExtPosAidReq(p_Status, GNM_ALLOW_ALL_GNSS);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_52: Unsupported Instance Type %d",
                      int(instn->u32_Kind));
            return;
    }
    if (Gnm30_20GetConfigEle(GNM_USR_CFG_FREQ_AIDING)) Gnm22_10ActivateClockCalib();
}

void Gnm05_51AssistHandleAssistStatus(const GnmInstance* p_Instn, const GnmAsstStatus* p_Status) {
    const GnmAssistRecord* rec = static_cast<const GnmAssistRecord*>(p_Instn->p_Record);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_51: v_ReqType= %d,v_AssistAllwd=%d",
              int(rec->u8_RequestType), int(rec->u8_AssistAllowed));
    if (rec->u8_AssistAllowed && (rec->u8_RequestType & k_ReportsThroughNetPos))
        Gnm02_36SendGnssPosAidReq(rec->u32_AssistId, p_Status, rec->u8_AllowedGnss);
}

void Gnm05_50NafHandleAssistStatus(GnmInstance* p_Instn, const GnmAsstStatus* p_Status) {
    GnmNafRecord* naf = NafOf(p_Instn);
    if (naf == nullptr || naf->u32_TrigState != 0 || !naf->u8_MoAllowed) return;
    const uint8_t kind = naf->u8_PosType;
    const bool once = (kind & (GNM_POS_TYPE_SINGLE | GNM_POS_TYPE_SINGLE_THEN_PERIODIC)) != 0;
    const bool repeating = (kind & GNM_POS_TYPE_PERIODIC) != 0 || kind == GNM_POS_TYPE_GEOFENCE;
    if (!once && !(repeating && naf->u8_MoRepeatAllowed)) return;
    naf->u32_MoReqType = k_MoTypeNone;
    if (Gnm19_01SendMOStartReq(naf, p_Status)) {
        naf->u32_TrigState = 1;
        naf->u8_MoAllowed = 0;
    }
}
