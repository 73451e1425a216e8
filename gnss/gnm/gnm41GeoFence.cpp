// Geofence requests on GNM's thread: registration, update and removal.
#include "gnm41GeoFence.h"

#include <stdlib.h>

#include "GnmHandlers.h"
#include "GnmNestedBuffers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm02Sessions.h"
#include "gnm03HwStatus.h"
#include "gnm04Timers.h"
#include "gnm05TimeUtils.h"
#include "gnm20Triggered.h"
#include "gnm31UserCfg.h"

namespace {

constexpr uint32_t k_LatencyOffset = 500u;
constexpr uint32_t k_TriggerStopGeofenceEnded = 9u;

// The handle's first session that matches; a handle may hold several.
GnmInstance* FindSession(uint32_t handle, bool (*p_Match)(const GnmNafRecord&)) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        const GnmNafRecord* n = NafOf(p);
        if (n != nullptr && n->u32_NafId == handle && p_Match(*n)) return p;
    }
    return nullptr;
}

bool IsRegistered(const GnmNafRecord& n) {
    return n.u32_State == GNM_NAF_STATE_REGISTERED;
}
bool IsGeofence(const GnmNafRecord& n) {
    return n.u8_PosType == GNM_POS_TYPE_GEOFENCE;
}
bool AnySession(const GnmNafRecord&) {
    return true;
}

// The network could watch the area for us: a minimum reporting interval is configured and the
// fix interval is not shorter.
bool NetworkRoutePossible(uint32_t fixInterval) {
    uint32_t minInterval = 0, maxInterval = 0;
    if (Gnm30_21GetMinMaxReportingIntvl(&minInterval, &maxInterval) == 0) return false;
    return uint64_t(fixInterval) >= uint64_t(minInterval) * 1000u;
}

void StoreGeofence(GnmNafRecord& n, GnmRegGeoFenceReq& r) {
    n.u8_PosType = GNM_POS_TYPE_GEOFENCE;
    n.p_GeoEventCb = r.p_EventCb;
    n.p_GeoStatusCb = r.p_StatusCb;
    n.u32_FixInterval = r.v_FixInterval;
    n.u64_StartTimeMs = uint64_t(r.v_StartTime) * 1000u;
    n.u64_StopTimeMs = uint64_t(r.v_StopTime) * 1000u;
    n.u16_NumFixes = r.v_NumberOfFixes;
    n.u16_HorAcc = r.v_HorizAccuracy;
    n.u16_VerAcc = r.v_VertAccuracy;
    n.u8_AreaEventType = r.u8_AreaEventType;
    n.u32_NotificationLatency = r.u32_NotificationLatency > k_LatencyOffset
                                    ? r.u32_NotificationLatency - k_LatencyOffset
                                    : r.u32_NotificationLatency;
    n.u32_UnknownTimerLimit = r.u32_UnknownTimerLimit;
    n.u8_DwellTime = r.u8_DwellTime;
    n.u32_InitialState = r.u32_InitialState;
    n.u32_RequestTick = Gnm05_00GetClockTicks();
    switch (r.u32_InitialState) {
        case 0:
            n.u8_PrevPosStatus = 0;
            break;
        case 1:
            n.u8_PrevPosStatus = 1;
            break;
        case 2:
        case 3:
            n.u8_PrevPosStatus = 3;
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Wrong Geofence Initial State");
            break;
    }
    n.u32_GeoEventCount = 0;
    n.u32_FixesDelivered = 0;
    n.u32_TrigState = 0;
    n.u8_AreaInfoMapping = 0;
    n.u8_PendingAreaEvent = 0;
    // The session takes over the request's copy of the area.
    free(n.p_GeofenceArea);
    n.p_GeofenceArea = r.p_Area;
    r.p_Area = nullptr;
    n.u32_State = GNM_NAF_STATE_POSITIONING;
}

const AgpsFsmStateRow* Release(void* p_Payload, uint32_t msgId, uint32_t* p_Status, uint32_t status,
                               const AgpsFsmStateRow* p_Next) {
    Gnm01_FreeNestedBuffers(msgId, p_Payload);
    Gnm00_ReleaseCaller(p_Status, status);
    return p_Next;
}

}  // namespace

const AgpsFsmStateRow* Gnm41_01DiscardGeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm00_RefuseChipNotStarted(p_Obj, "GNM_REG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_02GeoFencePosnReq(AgpsFsmObject* p_Obj) {
    GnmRegGeoFenceReq* req =
        static_cast<GnmRegGeoFenceReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_REG_GEO_FENCE_POS_REQ"));
    if (req == nullptr) {
        // The caller waits all the same; its status stays as it preset it.
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    const uint32_t id = GNM_REG_GEO_FENCE_POS_REQ;
    if (!Gnm30_20GetConfigEle(GNM_USR_CFG_GNSS_ENABLED)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Reject Geofence request - GNSS disabled by user");
        return Release(req, id, req->p_Status, GNM_STATUS_GNSS_DISABLED, nullptr);
    }
    if (req->p_Area == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "NULL MSG Data contents - Target Area");
        return Release(req, id, req->p_Status, GNM_STATUS_NO_RESOURCE, nullptr);
    }
    GnmInstance* instn = FindSession(req->u32_Handle, IsRegistered);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  "Handle not registered / Instance not created with handle provided");
        return Release(req, id, req->p_Status, GNM_STATUS_INVALID_HANDLE, nullptr);
    }
    if (!NetworkRoutePossible(req->v_FixInterval) && Gnm03_24IsFenrix30()) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Feature not supported");
        return Release(req, id, req->p_Status, GNM_STATUS_UNSUPPORTED, nullptr);
    }
    GnmNafRecord& naf = *NafOf(instn);
    StoreGeofence(naf, *req);
    uint32_t status = GNM_STATUS_SUCCESS;
    if (NetworkRoutePossible(naf.u32_FixInterval) && Gnm20_27SendMoAetStartReq(&naf) != 0) {
        // The network watches the area; its refusal hands the area to the chip.
        naf.u32_MoReqType = 0;
        naf.u32_TrigState = 3;
        naf.u8_MoAllowed = 0;
        return Release(req, id, req->p_Status, status, a_GnmActiveState);
    }
    naf.u32_MoReqType = GNM_GEOF_ROUTE_CHIP;
    if (Gnm20_02CreateNafGeoInstance(instn) != 0) {
        naf.u8_PosStarted = 1;
    } else {
        // Nothing watches the area: the session is registered again.
        naf.u32_State = GNM_NAF_STATE_REGISTERED;
        status = GNM_STATUS_NO_RESOURCE;
    }
    return Release(req, id, req->p_Status, status, a_GnmActiveState);
}

const AgpsFsmStateRow* Gnm41_03DiscardStopGeoFencePosnReq(AgpsFsmObject* p_Obj) {
    Gnm00_RefuseChipNotStarted(p_Obj, "GNM_DEREG_GEO_FENCE_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm41_04StopGeoFencePosn(AgpsFsmObject* p_Obj) {
    GnmDeregGeoFenceReq* req =
        static_cast<GnmDeregGeoFenceReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_DEREG_GEO_FENCE_POS_REQ"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    GnmInstance* instn = FindSession(req->u32_Handle, IsGeofence);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  "Handle not registered / Instance not created with handle provided");
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_INVALID_HANDLE);
        return nullptr;
    }
    GnmNafRecord& naf = *NafOf(instn);
    if (naf.u32_TrigState == 3 || naf.u32_TrigState == 4) {
        Gnm20_24SendTriggeredStopReq(instn->u16_InstanceId, 1, k_TriggerStopGeofenceEnded);
        Gnm04_13StopGeneralTimer(&instn->u8_TimerHandle);
        naf.u32_TrigState = 0;
    }
    if (naf.u32_MoReqType == GNM_GEOF_ROUTE_CHIP && naf.u32_State == GNM_NAF_STATE_POSITIONING) {
        // The chip's status 1 ends it.
        Gnm40_12SendRemoveGeofence(instn->u16_InstanceId);
    } else {
        Gnm02_58StopPositioning(instn);
        if (naf.p_GeoStatusCb != nullptr) naf.p_GeoStatusCb(naf.u32_NafId, GNM_GEOF_STATUS_STOPPED);
        naf.u32_State = GNM_NAF_STATE_REGISTERED;
    }
    Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
    return Gnm02_41GetInstnCount() == 0 ? a_GnmIdleState : nullptr;
}

const AgpsFsmStateRow* Gnm41_05GeoFenceUpdateReq(AgpsFsmObject* p_Obj) {
    GnmUpdateGeoFenceReq* req = static_cast<GnmUpdateGeoFenceReq*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_UPDATE_GEO_FENCE_POS_REQ"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    GnmInstance* instn = FindSession(req->u32_Handle, AnySession);
    if (instn == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR,
                  "Handle not registered / Instance not created with handle provided");
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_INVALID_HANDLE);
        return nullptr;
    }
    const GnmGeoFenceUpdate& u = req->update;
    if ((u.u8_Flags & 1u) != 0) NafOf(instn)->u8_AreaEventType = u.u8_AreaEventType;
    if ((u.u8_Flags & 2u) != 0) Gnm40_13SendUpdateGeofence(instn->u16_InstanceId, &u);
    Gnm00_ReleaseCaller(req->p_Status,
                        (u.u8_Flags & 3u) != 0 ? GNM_STATUS_SUCCESS : GNM_STATUS_UNSUPPORTED);
    return nullptr;
}

void Gnm41_ReportGeofenceAbort(const GnmNafRecord* p_Naf, uint32_t status) {
    if (p_Naf != nullptr && p_Naf->p_GeoStatusCb != nullptr)
        p_Naf->p_GeoStatusCb(p_Naf->u32_NafId, status);
}
