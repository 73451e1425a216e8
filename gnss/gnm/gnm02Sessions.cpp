// Ending sessions, their next expected update and their response deadline.
#include "gnm02Sessions.h"

#include <stdlib.h>

#include "GnmTrace.h"
#include "gnm04Timers.h"
#include "gnm05NextUpdate.h"
#include "gnm12NetPos.h"
#include "gnm14NavMsgs.h"
#include "gnm19AssistRefresh.h"
#include "gnm19MoLoc.h"
#include "gnm20Triggered.h"
#include "gnm24TestLog.h"
#include "gnm41GeoFence.h"
#include "gnm43PosCache.h"

namespace {

// Stop cause of a triggered service whose client session ends.
constexpr uint32_t k_TriggerStopSessionEnded = 9;
// MO request types that need no closing towards LSIM, and the chip-geofence route.
constexpr uint32_t k_MoTypeNoClose = 4;
constexpr uint32_t k_MoRouteChipGeofence = 16;

bool IsFixType(uint8_t type) {
    return type == GNM_POS_TYPE_SINGLE || type == GNM_POS_TYPE_PERIODIC ||
           type == GNM_POS_TYPE_SINGLE_THEN_PERIODIC;
}

void ClearPosFields(GnmNafRecord& n) {
    n.u8_OutputBits = 0;
    n.u16_NmeaMask = 0;
    n.u32_RequestTick = 0;
    n.u64_StartTimeMs = 0;
    n.u64_StopTimeMs = 0;
    n.u32_FixInterval = 0;
    n.u32_Timeout = 0;
    n.u32_AgeLimit = 0;
    n.u32_FirstFixTick = 0;
    n.u32_LastUpdateTick = 0;
    n.u16_NumFixes = 0;
    n.u32_FixesDelivered = 0;
    n.u16_HorAcc = 0;
    n.u16_VerAcc = 0;
    n.callback.p_Fix = nullptr;
    n.u32_CallbackKind = 0;
    free(n.p_Elements);
    n.p_Elements = nullptr;
    n.u8_ElementCount = 0;
}

}  // namespace

void Gnm02_22ClearNafPosParams(GnmInstance* p_Instn) {
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    // A fix request that follows a geofence or a position cache on the session keeps nothing of
    // theirs: not the area, not their callbacks, not the chip-geofence route.
    if (n->u8_PosType == GNM_POS_TYPE_GEOFENCE) {
        free(n->p_GeofenceArea);
        n->p_GeofenceArea = nullptr;
        n->p_GeoEventCb = nullptr;
        n->p_GeoStatusCb = nullptr;
    } else if (n->u8_PosType == GNM_POS_TYPE_POS_CACHE) {
        n->p_PosCacheRegCb = nullptr;
        n->p_PosCacheRecordsCb = nullptr;
        n->u8_RetrievalPending = 0;
    } else if (!IsFixType(n->u8_PosType)) {
        return;
    }
    ClearPosFields(*n);
    n->u8_PosType = GNM_POS_TYPE_NONE;
    n->u32_State = GNM_NAF_STATE_REGISTERED;
    n->u8_AssistNeeded = 0;
    n->u32_MoReqType = 0;
    n->u32_TrigState = 0;
    n->u8_PosStarted = 0;
}

void Gnm02_23RemoveNafSession(GnmInstance* p_Instn) {
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_23: Clearing Instance NafID=%d, PosnType=%d",
              int(n->u32_NafId), int(n->u8_PosType));
    if (n->u8_PosType == GNM_POS_TYPE_PERIODIC) Gnm19_15CheckStopNarInstance(n);
    Gnm02_27StopByPosType(p_Instn);
    if (n->u32_TrigState == 3 || n->u32_TrigState == 4) {
        Gnm20_24SendTriggeredStopReq(p_Instn->u16_InstanceId, 1, k_TriggerStopSessionEnded);
        Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
    } else if ((n->u32_TrigState == 1 || n->u32_TrigState == 2) &&
               n->u32_MoReqType != k_MoTypeNoClose) {
        Gnm19_02SendMOStopInd(n->u32_NafId, &n->u32_TrigState);
    }
    n->u32_TrigState = 0;
    Gnm04_33StopRecoveryTimer(p_Instn->u16_InstanceId);

    Gnm04_13StopGeneralTimer(&p_Instn->u8_TimerHandle);
    free(n->p_ClientTexts);
    n->p_ClientTexts = nullptr;
    if (IsFixType(n->u8_PosType)) {
        ClearPosFields(*n);
    } else if (n->u8_PosType == GNM_POS_TYPE_GEOFENCE) {
        free(n->p_GeofenceArea);
        n->p_GeofenceArea = nullptr;
    }
    n->u8_PosType = GNM_POS_TYPE_NONE;
    n->u32_State = GNM_NAF_STATE_REGISTERED;
}

void Gnm02_27StopByPosType(GnmInstance* p_Instn) {
    GnmNafRecord* n = NafOf(p_Instn);
    if (n == nullptr) return;
    switch (n->u8_PosType) {
        case GNM_POS_TYPE_PERIODIC:
        case GNM_POS_TYPE_SINGLE:
        case GNM_POS_TYPE_SINGLE_THEN_PERIODIC:
        case 0x11:
        case 0x12:
            Gnm02_58StopPositioning(p_Instn);
            break;
        case GNM_POS_TYPE_GEOFENCE:
            if (n->u32_MoReqType != k_MoRouteChipGeofence)
                Gnm02_58StopPositioning(p_Instn);
            else if (n->u8_PosStarted)
                Gnm40_12SendRemoveGeofence(p_Instn->u16_InstanceId);
            break;
        case GNM_POS_TYPE_POS_CACHE:
            Gnm07_17SendPStopPosCache();
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_23 : Invalid PosnType=%d", int(n->u8_PosType));
            break;
    }
}

void Gnm02_24AbortAllNafSessions(uint32_t status) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_24 Aborting all NAF sessions");
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        GnmNafRecord* n = NafOf(p);
        if (n == nullptr) continue;
        if (IsFixType(n->u8_PosType)) {
            if (n->u32_CallbackKind == GNM_CB_KIND_UPDATE && n->callback.p_Update != nullptr)
                n->callback.p_Update(n->u32_NafId, status, 0, nullptr, 2);
            else if (n->u32_CallbackKind == GNM_CB_KIND_FIX && n->callback.p_Fix != nullptr)
                n->callback.p_Fix(status, n->u32_NafId, GnmFixData{nullptr, 0, 0, 1});
        } else if (n->u8_PosType == GNM_POS_TYPE_GEOFENCE) {
            Gnm41_ReportGeofenceAbort(n, 8);
        } else if (n->u8_PosType == GNM_POS_TYPE_POS_CACHE) {
            Gnm43_ReportPosCacheAbort(n, 8);
        }
        Gnm02_23RemoveNafSession(p);
    }
}

void Gnm02_25AbortNarSession(void) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_25 Aborting NAR session");
    for (GnmInstance* p : g_GnmInstances.ap_Instances)
        if (p != nullptr && p->u32_Kind == GNM_INSTN_KIND_NAR) Gnm19_14StopNarInstance();
}

void Gnm02_26AbortAllAssistSessions(void) {
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm02_26: Aborting all assist sessions");
    for (GnmInstance*& p : g_GnmInstances.ap_Instances) {
        if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_ASSIST || p->p_Record == nullptr)
            continue;
        const GnmAssistRecord* a = static_cast<const GnmAssistRecord*>(p->p_Record);
        if (a->u32_SessionType == 1) {
            Gnm20_24SendTriggeredStopReq(a->u32_AssistId, 2, k_TriggerStopSessionEnded);
            Gnm04_13StopGeneralTimer(&p->u8_TimerHandle);
            Gnm04_33StopRecoveryTimer(p->u16_InstanceId);
            Gnm02_58StopPositioning(p);
            Gnm02_21DeleteInstn(p);
            continue;
        }
        if (a->u32_SessionType != 0) continue;
        if (a->u8_RequestType & 0x06u)
            Gnm12_SendFinalNoResult(p);
        else
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm02_26: Unknown/Unsupported Request Type %d",
                      int(a->u8_RequestType));
    }
}

uint32_t Gnm02_55DetermineNafUpdateEvent(const GnmNafRecord* p_Naf) {
    const uint64_t start = p_Naf->u64_StartTimeMs;
    return Gnm05_08DetermineNextUpdateEvent(p_Naf->u8_PosType, p_Naf->u32_FixInterval,
                                            start > UINT32_MAX ? UINT32_MAX : uint32_t(start),
                                            p_Naf->u32_LastUpdateTick, p_Naf->u32_Timeout,
                                            p_Naf->u32_RequestTick);
}

uint32_t Gnm02_56DetermineAssistUpdateEvent(const GnmAssistRecord* p_Assist) {
    return Gnm05_08DetermineNextUpdateEvent(
        p_Assist->u8_ReportingMode, p_Assist->u32_Interval, p_Assist->u32_StartTime,
        p_Assist->u32_PrevReportTick, p_Assist->u32_ResponseTime, p_Assist->u32_SessionStartTick);
}

void Gnm02_57HandleRecovery(uint16_t instanceId) {
    if (Gnm02_31GetInstnFromInstnId(instanceId) == nullptr) return;
    GNM_TRACE(LBS_OSA_SEV_WARNING,
              "Gnm05_31 : Response timeout, Recovery may be required. InstnId =%d",
              int(instanceId));
}

void Gnm02_58StopPositioning(GnmInstance* p_Instn) {
    if (p_Instn == nullptr) return;
    Gnm14_02SendPStop(p_Instn->u16_InstanceId);
    Gnm24_08CmccLogGpsStop(p_Instn);
    Gnm04_33StopRecoveryTimer(p_Instn->u16_InstanceId);
}
