// Positioning requests of application sessions, the chip start they lead to and the chip's
// answer to it.
#include "gnm01PosReq.h"

#include <stdlib.h>
#include <string.h>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm02Sessions.h"
#include "gnm04Timers.h"
#include "gnm05TimeUtils.h"
#include "gnm12AidStatus.h"
#include "gnm12NetPos.h"
#include "gnm19AssistRefresh.h"
#include "gnm19MoLoc.h"
#include "gnm20Triggered.h"
#include "gnm24TestLog.h"
#include "gnm31UserCfg.h"

namespace {

// Response deadline after the next expected update.
constexpr uint32_t k_RecoveryMarginMs = 300;

bool TriggeredServiceRuns(const GnmNafRecord& naf) {
    return naf.u32_TrigState == 3 || naf.u32_TrigState == 4;
}

bool MoRequestOpen(const GnmNafRecord& naf) {
    return naf.u32_TrigState == 1 || naf.u32_TrigState == 2;
}

// A new request on a positioning session replaces the running one, stopped as what it is (a
// geofence or a position cache is no positioning on the chip).
void StopRunningRequest(GnmInstance* p_Instn, GnmNafRecord* p_Naf) {
    Gnm02_27StopByPosType(p_Instn);
    if (TriggeredServiceRuns(*p_Naf)) {
        Gnm20_24SendTriggeredStopReq(p_Instn->u16_InstanceId, 1, 1);
        Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
    } else if (MoRequestOpen(*p_Naf)) {
        Gnm19_02SendMOStopInd(p_Naf->u32_NafId, &p_Naf->u32_TrigState);
    }
    Gnm02_22ClearNafPosParams(p_Instn);
}

// A long periodic request goes to a network triggered service when the configuration asks for
// one and LSIM took the start request.
bool HandToTriggeredService(const GnmNafRecord& naf) {
    if (naf.u8_PosType != GNM_REQ_KIND_PERIODIC || TriggeredServiceRuns(naf)) return false;
    uint32_t minInterval = 0, maxInterval = 0;
    if (Gnm30_21GetMinMaxReportingIntvl(&minInterval, &maxInterval) == 0) return false;
    if (uint64_t(naf.u32_FixInterval) < uint64_t(minInterval) * 1000u) return false;
    if (Gnm30_22UseSuplMoTrigService() == 0) return false;
    return Gnm20_26SendMoPtStartReq(&naf) != 0;
}

// A replaced navigation session may have been the last one the assistance refresh served. The
// check comes once the new request is in place, so that a new periodic request keeps the refresh.
void CheckRefreshAfterReplace(bool navReplaced, const GnmNafRecord* p_Naf) {
    if (navReplaced && !Gnm02_53IsValidNavSession(p_Naf)) Gnm19_15CheckStopNarInstance(p_Naf);
}

uint32_t Seconds(uint64_t ms) {
    const uint64_t s = (ms + 500) / 1000;
    return s > UINT32_MAX ? UINT32_MAX : uint32_t(s);
}

}  // namespace

void Gnm01_12StorePosReq(GnmNafRecord* p_Naf, const GnmRegPosReq* p_Req, uint32_t now) {
    GnmNafRecord& n = *p_Naf;
    n.u8_PosType = p_Req->u8_ReqKind;
    n.u16_NmeaMask = p_Req->u16_NmeaMask;
    n.u8_OutputBits = p_Req->u8_OutputBits;
    n.u32_RequestTick = now;
    n.u32_FirstFixTick = now;
    n.u32_LastUpdateTick = now;
    n.u64_StartTimeMs = uint64_t(p_Req->u32_StartTime) * 1000u;
    n.u64_StopTimeMs = uint64_t(p_Req->u32_StopTime) * 1000u;
    n.u32_FixInterval = p_Req->u32_FixInterval;
    n.u32_Timeout = p_Req->u32_Timeout;
    n.u32_AgeLimit = p_Req->u32_AgeLimit;
    n.u16_NumFixes = p_Req->u16_NumFixes;
    n.u32_FixesDelivered = 0;
    n.u16_HorAcc = p_Req->u16_HorAcc;
    n.u16_VerAcc = p_Req->u16_VerAcc;
    n.callback = p_Req->callback;
    n.u32_CallbackKind = p_Req->u32_CallbackKind;
    n.u8_ElementCount = 0;
    n.p_Elements = nullptr;
}

void Gnm05_56FillPosStart(const GnmInstance* p_Instn, GnmNavStartBody* p_Body) {
    const GnmNafRecord& n = *static_cast<const GnmNafRecord*>(p_Instn->p_Record);
    GnmNavStartBody& b = *p_Body;
    memset(&b, 0, sizeof b);
    b.u16_SessionId = p_Instn->u16_InstanceId;
    const bool geofence = n.u8_PosType == GNM_POS_TYPE_GEOFENCE;
    if (n.u8_PosType & GNM_POS_TYPE_PERIODIC) {
        b.u8_Mode = GNM_NAV_MODE_PERIODIC;
        b.u16_NumRep = n.u16_NumFixes;
    } else if (n.u8_PosType == GNM_POS_TYPE_SINGLE || geofence) {
        b.u8_Mode = GNM_NAV_MODE_SINGLE;
    } else if (n.u8_PosType == GNM_POS_TYPE_SINGLE_THEN_PERIODIC) {
        b.u8_Mode = GNM_NAV_MODE_SINGLE_THEN_PERIODIC;
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_05 : Wrong Session Type ");
    }
    if (n.u8_PosType == GNM_POS_TYPE_SINGLE || n.u8_PosType == GNM_POS_TYPE_SINGLE_THEN_PERIODIC) {
        b.u32_ResponseTime = n.u32_Timeout > 50 ? n.u32_Timeout - 50 : 0;
        b.u32_AgeLimit = n.u32_AgeLimit;
    }
    b.u32_StartTime = Seconds(n.u64_StartTimeMs);
    b.u32_StopTime = Seconds(n.u64_StopTimeMs);
    b.u32_FixInterval = n.u32_FixInterval;
    b.u16_HorAcc = n.u16_HorAcc;
    b.u16_VerAcc = n.u16_VerAcc;
    if (geofence) {
        b.u8_PosOutput = 2;
    } else {
        b.u8_PosOutput = uint8_t(n.u8_OutputBits & 0x3Fu);
        // NMEA text is built from the navigation solution and the satellite status.
        if (n.u8_OutputBits & 0x40u) b.u8_PosOutput |= 0x05u;
    }
    b.u16_ConstMask = GNM_NAV_CONSTELLATIONS;
}

uint32_t Gnm05_57SendPosStart(const GnmInstance* p_Instn) {
    GnmNavStartBody b;
    Gnm05_56FillPosStart(p_Instn, &b);
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm05_57SendPosStart v_SessionId=%d v_StartTime=%d v_StopTime=%d v_NoOfRep=%d "
              "v_FixInt=%d v_RespTime=%d v_HorAcc=%d v_VerAcc=%d v_PosOutput=%d v_ConstRep=%d",
              int(b.u16_SessionId), int(b.u32_StartTime), int(b.u32_StopTime), int(b.u16_NumRep),
              int(b.u32_FixInterval), int(b.u32_ResponseTime), int(b.u16_HorAcc), int(b.u16_VerAcc),
              int(b.u8_PosOutput), int(b.u16_ConstMask));
    switch (Gnm14_01SendPStart(&b)) {
        case GNM_SEND_OK:
            return GNM_STATUS_SUCCESS;
        case GNM_SEND_NOT_ENCODED:
            return GNM_STATUS_INVALID_PARAMETER;
        default:
            return GNM_STATUS_NO_RESOURCE;
    }
}

const AgpsFsmStateRow* Gnm01_04PositioningReq(AgpsFsmObject* p_Obj) {
    GnmRegPosReq* req = static_cast<GnmRegPosReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_REG_POS_REQ"));
    if (req == nullptr) {
        // The caller waits all the same; its status stays as it preset it.
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    free(req->p_Elements);
    req->p_Elements = nullptr;
    if (!Gnm30_20GetConfigEle(GNM_USR_CFG_GNSS_ENABLED)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Reject Pos request - GNSS Disabled by user");
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_GNSS_DISABLED);
        return nullptr;
    }
    GnmInstance* instn = Gnm02_32GetInstnFromNafId(req->u32_Handle);
    GnmNafRecord* naf = instn != nullptr ? static_cast<GnmNafRecord*>(instn->p_Record) : nullptr;
    if (naf == nullptr || naf->u32_State == 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  "Handle not registered / Instance not created with handle provided");
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_INVALID_HANDLE);
        return nullptr;
    }
    const bool navReplaced =
        naf->u32_State == GNM_NAF_STATE_POSITIONING && Gnm02_53IsValidNavSession(naf);
    if (naf->u32_State == GNM_NAF_STATE_POSITIONING)
        StopRunningRequest(instn, naf);
    else
        Gnm02_22ClearNafPosParams(instn);  // what a geofence the chip ended still holds
    Gnm01_12StorePosReq(naf, req, Gnm05_00GetClockTicks());

    if (HandToTriggeredService(*naf)) {
        naf->u32_TrigState = 3;
        naf->u8_MoAllowed = 0;
        naf->u8_ReportFlag = 0;
        naf->u32_State = GNM_NAF_STATE_POSITIONING;
        CheckRefreshAfterReplace(navReplaced, naf);
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
        return a_GnmActiveState;
    }

    naf->u8_PosStarted = 1;
    const uint32_t started = Gnm05_57SendPosStart(instn);
    if (started != GNM_STATUS_SUCCESS) {
        // Nothing reached the chip: the session stays registered, without a deadline.
        Gnm02_22ClearNafPosParams(instn);
        naf->u8_PosStarted = 0;
        CheckRefreshAfterReplace(navReplaced, naf);
        Gnm00_ReleaseCaller(req->p_Status, started);
        return nullptr;
    }
    naf->u32_State = GNM_NAF_STATE_POSITIONING;
    const uint64_t deadline = uint64_t(Gnm02_55DetermineNafUpdateEvent(naf)) + k_RecoveryMarginMs;
    Gnm04_22StartRecoveryTimer(instn->u16_InstanceId,
                               deadline > UINT32_MAX ? UINT32_MAX : uint32_t(deadline));
    if (naf->u64_StartTimeMs == 0) Gnm05_53HandleIntlAssistStatusReq(instn);
    CheckRefreshAfterReplace(navReplaced, naf);
    Gnm19_13CheckStartNarInstance(naf);
    Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
    return a_GnmActiveState;
}

void Gnm05_54StartPosResp(const GnmNavStartResp* p_Resp) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_54: Pos request Response for Session %d",
              int(p_Resp->u16_SessionId));
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(p_Resp->u16_SessionId);
    if (p_Resp->u8_Result == 0) {
        if (instn != nullptr) Gnm24_07CmccLogGpsStart(instn);
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_54: Pos request Accepted");
        return;
    }
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_54: Pos request Failed,Instance is NULL");
        return;
    }
    if (instn->u32_Kind == GNM_INSTN_KIND_NAF && instn->p_Record != nullptr) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_54: Clearing NAF Session Instance");
        const GnmNafRecord& n = *static_cast<const GnmNafRecord*>(instn->p_Record);
        const bool fixSession = n.u8_PosType == GNM_POS_TYPE_SINGLE ||
                                n.u8_PosType == GNM_POS_TYPE_PERIODIC ||
                                n.u8_PosType == GNM_POS_TYPE_SINGLE_THEN_PERIODIC;
        if (fixSession) {
            if (n.u32_CallbackKind == GNM_CB_KIND_UPDATE && n.callback.p_Update != nullptr)
                n.callback.p_Update(n.u32_NafId, GNM_STATUS_NO_FIX, 0, nullptr, 2);
            else if (n.u32_CallbackKind == GNM_CB_KIND_FIX && n.callback.p_Fix != nullptr)
                n.callback.p_Fix(GNM_STATUS_NO_FIX, n.u32_NafId, GnmFixData{nullptr, 0, 0, 0});
        }
        Gnm02_23RemoveNafSession(instn);
    } else if (instn->u32_Kind == GNM_INSTN_KIND_ASSIST && instn->p_Record != nullptr) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_54: Clearing Assist Session Instance");
        const uint8_t type = static_cast<const GnmAssistRecord*>(instn->p_Record)->u8_RequestType;
        if (type & 0x06u)
            Gnm12_SendFinalNoResult(instn);
        else
            GNM_TRACE(LBS_OSA_SEV_WARNING, "%s: Unknown/Unsupported Request Type %d", "Gnm05_54",
                      int(type));
    }
}
