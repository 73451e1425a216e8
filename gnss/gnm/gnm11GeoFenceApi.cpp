// Geofence calls on the client's thread: the checks, the request and the synchronous call.
#include <cstdlib>
#include <cstring>

#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm41GeoFence.h"

namespace {

constexpr uint32_t k_FixIntervalMax = 604800000u;
constexpr uint32_t k_StartTimeMax = 2678400u;
constexpr uint32_t k_StopTimeMax = 11318399u;
constexpr uint32_t k_RunTimeMax = 8639999u;
constexpr uint32_t k_LatMax = 8388607u;
constexpr int32_t k_LonMin = -8388608;
constexpr int32_t k_LonMax = 8388607;
constexpr uint32_t k_SizeMin = 1u;
constexpr uint32_t k_SizeMax = 1000000u;
constexpr uint32_t k_AngleMax = 179u;
constexpr uint32_t k_LatencyMax = 1000u;
constexpr uint32_t k_LatencyOffset = 500u;
// What the chip's add and update frames can carry.
constexpr uint32_t k_ChipLatencyMin = 50u;
constexpr uint32_t k_ChipEventTypeMax = 63u;
constexpr uint32_t k_ChipInitialStateMax = 3u;
constexpr uint32_t k_ChipUpdateFlagsMax = 2u;
constexpr uint32_t k_ChipFirstValueMax = 1u;
constexpr uint32_t k_ChipSecondValueMax = 3u;
constexpr uint32_t k_UnknownTimerMax = 30000u;
constexpr uint32_t k_DwellTimeMax = 30u;

bool Fail(const char* text) {
    GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", text);
    return false;
}

// One point: sign, latitude and longitude, traced before they are tested.
bool PointValid(const GnmGeoFenceArea& a, unsigned i) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Lat %i, Lat Sign %i, Long %i", int(a.a_Lat[i]),
              int(a.a_LatSign[i]), int(a.a_Lon[i]));
    if (a.a_LatSign[i] > 1) return Fail("Latitude sign not correct");
    if (a.a_Lat[i] > k_LatMax) return Fail("Latitude value not correct");
    if (a.a_Lon[i] < k_LonMin || a.a_Lon[i] > k_LonMax) return Fail("Longitude value not correct");
    return true;
}

bool SizeValid(uint32_t v, const char* text) {
    return (v >= k_SizeMin && v <= k_SizeMax) || Fail(text);
}

uint32_t Finish(uint32_t status) {
    if (status == GNM_STATUS_SUCCESS)
        GNM_TRACE(LBS_OSA_SEV_INFO, "Return Success");
    else
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Return Failure, Err %u", status);
    return status;
}

uint32_t PostAndWait(uint32_t msgId, void* p_Payload, uint32_t* p_Status) {
    *p_Status = GNM_STATUS_NO_RESOURCE;
    if (!Gnm00_PostAndWait(msgId, p_Payload)) return GNM_STATUS_NO_RESOURCE;
    return *p_Status;
}

}  // namespace

uint32_t Gnm11_15ValidatePositioningParams(const PositioningParams* p_Params) {
    const PositioningParams& p = *p_Params;
    bool ok = true;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter FixInterval : %u", p.v_FixInterval);
    if (p.v_FixInterval > k_FixIntervalMax)
        ok = Fail("FixInterval not in valid range.[range 0..604800000ms]");
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter StartTime : %u", p.v_StartTime);
    if (p.v_StartTime > k_StartTimeMax)
        ok = Fail("StartTime not in valid range.[range 0 to 2678400s]");
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter StopTime : %u", p.v_StopTime);
    if (p.v_StopTime > k_StopTimeMax)
        ok = Fail("StopTime not in valid range.[range 0 to 11318399s].");
    if (p.v_StopTime != 0 && p.v_StopTime < p.v_StartTime)
        ok = Fail(
            "StopTime < StartTime . If StopTime is provided then it should be greater than Start "
            "Time");
    if (p.v_StopTime != 0 && p.v_StopTime > p.v_StartTime &&
        p.v_StopTime - p.v_StartTime > k_RunTimeMax)
        ok = Fail(
            "StopTime - StartTime > 8639999s. StopTime can be greater than StartTime not more "
            "than 8639999s");
    return ok ? GNM_STATUS_SUCCESS : GNM_STATUS_INVALID_PARAMETER;
}

uint32_t Gnm11_16ValidateTargetAreaParams(const GnmGeoFenceArea* p_Area) {
    const GnmGeoFenceArea& a = *p_Area;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Shape Type : %d", int(a.u32_Shape));
    bool ok = true;
    switch (a.u32_Shape) {
        case GNM_GEOF_SHAPE_CIRCLE:
            ok = PointValid(a, 0);
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Circle Radius : %i", int(a.u32_Radius));
            ok = SizeValid(a.u32_Radius, "Circle radius not in range [range 1..1000000m].") && ok;
            break;
        case GNM_GEOF_SHAPE_ELLIPSE:
            ok = PointValid(a, 0);
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Ellipse Semi Major : %i", int(a.u32_SemiMajor));
            ok = SizeValid(a.u32_SemiMajor,
                           "Ellipse Semi Major not in range [range 1..1000000m].") &&
                 ok;
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Ellipse Semi Minor : %i", int(a.u32_SemiMinor));
            ok = SizeValid(a.u32_SemiMinor,
                           "Ellipse Semi Minor not in range [range 1..1000000m].") &&
                 ok;
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Ellipse Angle : %i", int(a.u8_Angle));
            if (a.u8_Angle > k_AngleMax)
                ok = Fail("Ellipse Semi Minor Angle not in range [range 0..179].");
            break;
        case GNM_GEOF_SHAPE_POLYGON:
            GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Polygon Number of points : %i",
                      int(a.u8_NumPoints));
            if (a.u8_NumPoints < 3 || a.u8_NumPoints > GNM_GEOF_MAX_POINTS) {
                ok = Fail("Polygon - Number of point not in range [range 3..15].");
                break;
            }
            for (unsigned i = 0; i < a.u8_NumPoints && ok; ++i) ok = PointValid(a, i);
            break;
        default:
            ok = Fail("Target Area not a valid shape type");
            break;
    }
    return ok ? GNM_STATUS_SUCCESS : GNM_STATUS_INVALID_PARAMETER;
}

uint32_t Gnm_RegisterGeoFence(uint32_t handle, const GnmGeoFenceRequest* p_Request,
                              const GnmGeoFenceCallbacks* p_Callbacks) {
    static const char k_Name[] = "Gnm_RegisterGeoFence";
    GNM_FN_ENTRY(k_Name);
    if (p_Callbacks == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Callback - NULL");
        return GNM_STATUS_INVALID_PARAMETER;
    }
    if (p_Request == nullptr) return Finish(GNM_STATUS_INVALID_PARAMETER);
    const GnmGeoFenceRequest& r = *p_Request;
    if (Gnm11_15ValidatePositioningParams(&r.params) != GNM_STATUS_SUCCESS)
        return Finish(GNM_STATUS_INVALID_PARAMETER);
    if (r.u8_NumTargetAreas != 0 &&
        Gnm11_16ValidateTargetAreaParams(&r.area) != GNM_STATUS_SUCCESS) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Parameter Area Event Type : %i", int(r.u8_AreaEventType));
        return Finish(GNM_STATUS_INVALID_PARAMETER);
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Parameter Area Event Type : %i", int(r.u8_AreaEventType));
    bool ok = true;
    if (r.u8_AreaEventType == 0 || r.u8_AreaEventType > k_ChipEventTypeMax) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Area Event Type %d", int(r.u8_AreaEventType));
        ok = false;
    }
    // The chip takes the latency with 500 off above 500, and no less than 50.
    const uint32_t chipLatency = r.u32_NotificationLatency > k_LatencyOffset
                                     ? r.u32_NotificationLatency - k_LatencyOffset
                                     : r.u32_NotificationLatency;
    if (r.u32_NotificationLatency > k_LatencyMax || chipLatency < k_ChipLatencyMin) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Notification Latency %d",
                  int(r.u32_NotificationLatency));
        ok = false;
    }
    if (r.u32_UnknownTimerLimit > k_UnknownTimerMax) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Unknown Timer Limit %d",
                  int(r.u32_UnknownTimerLimit));
        ok = false;
    }
    if (r.u8_DwellTime > k_DwellTimeMax) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Dwell Time %d", int(r.u8_DwellTime));
        ok = false;
    }
    if (r.u32_InitialState > k_ChipInitialStateMax) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Wrong Geofence Initial State");
        ok = false;
    }
    if (!ok) return Finish(GNM_STATUS_INVALID_PARAMETER);
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm_RegisterGeoFence Input Parameters validity check PASS");

    GnmRegGeoFenceReq* req =
        static_cast<GnmRegGeoFenceReq*>(PORTICO_CALLOC(1, sizeof(GnmRegGeoFenceReq)));
    if (req == nullptr) return Finish(GNM_STATUS_NO_RESOURCE);
    GnmGeoFenceArea* area =
        static_cast<GnmGeoFenceArea*>(PORTICO_CALLOC(1, sizeof(GnmGeoFenceArea)));
    if (area == nullptr) {
        free(req);
        return Finish(GNM_STATUS_NO_RESOURCE);
    }
    memcpy(area, &r.area, sizeof *area);
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->p_EventCb = p_Callbacks->p_EventCb;
    req->p_StatusCb = p_Callbacks->p_StatusCb;
    req->p_Status = &status;
    req->p_Area = area;
    req->v_FixInterval = r.params.v_FixInterval;
    req->v_StartTime = r.params.v_StartTime;
    req->v_StopTime = r.params.v_StopTime;
    req->v_NumberOfFixes = r.params.v_NumberOfFixes;
    req->v_HorizAccuracy = r.params.v_HorizAccuracy == 0 ? 100 : r.params.v_HorizAccuracy;
    req->v_VertAccuracy = r.params.v_VertAccuracy == 0 ? 150 : r.params.v_VertAccuracy;
    req->u8_AreaEventType = r.u8_AreaEventType;
    req->u32_NotificationLatency = r.u32_NotificationLatency;
    req->u32_UnknownTimerLimit = r.u32_UnknownTimerLimit;
    req->u8_DwellTime = r.u8_DwellTime;
    req->u32_InitialState = r.u32_InitialState;
    req->u8_PosType = GNM_POS_TYPE_GEOFENCE;
    if (!Gnm00_PostAndWait(GNM_REG_GEO_FENCE_POS_REQ, req)) {
        // Nobody took the request: its area copy is still ours.
        free(area);
        return Finish(GNM_STATUS_NO_RESOURCE);
    }
    return Finish(status);
}

uint32_t Gnm_UpdateGeoFence(uint32_t handle, GnmGeoFenceUpdate update) {
    GNM_FN_ENTRY("Gnm_UpdateGeoFence");
    if (update.u8_Flags == 1 && update.u8_AreaEventType == 0) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Area Event Type >3");
        return GNM_STATUS_INVALID_PARAMETER;
    }
    // What the chip's update frame cannot carry.
    if (update.u8_Flags > k_ChipUpdateFlagsMax || update.u8_AreaEventType > k_ChipEventTypeMax ||
        update.u32_FirstValue > k_ChipFirstValueMax ||
        update.u32_SecondValue > k_ChipSecondValueMax) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Invalid Geofence Update %d %d %u %u", int(update.u8_Flags),
                  int(update.u8_AreaEventType), update.u32_FirstValue, update.u32_SecondValue);
        return GNM_STATUS_INVALID_PARAMETER;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm_UpdateGeoFence Input Parameters validity check PASS");
    GnmUpdateGeoFenceReq* req =
        static_cast<GnmUpdateGeoFenceReq*>(PORTICO_CALLOC(1, sizeof(GnmUpdateGeoFenceReq)));
    if (req == nullptr) return Finish(GNM_STATUS_NO_RESOURCE);
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->update = update;
    req->p_Status = &status;
    return Finish(PostAndWait(GNM_UPDATE_GEO_FENCE_POS_REQ, req, &status));
}

uint32_t Gnm_DeregisterGeoFence(uint32_t handle) {
    GNM_FN_ENTRY("Gnm_DeregisterGeoFence");
    GnmDeregGeoFenceReq* req =
        static_cast<GnmDeregGeoFenceReq*>(PORTICO_CALLOC(1, sizeof(GnmDeregGeoFenceReq)));
    if (req == nullptr) return Finish(GNM_STATUS_NO_RESOURCE);
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->p_Status = &status;
    return Finish(PostAndWait(GNM_DEREG_GEO_FENCE_POS_REQ, req, &status));
}
