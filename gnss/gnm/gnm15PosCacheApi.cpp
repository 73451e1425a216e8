// Position cache calls on the client's thread: the checks, the synchronous requests, and the
// count and clear that work on the cache files directly.
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm03HwStatus.h"
#include "gnm43PosCache.h"
#include "gnm48PosCUtils.h"

namespace {

uint32_t Fail(const char* text) {
    GNM_TRACE(LBS_OSA_SEV_ERROR, "%s", text);
    return GNM_STATUS_INVALID_PARAMETER;
}

bool IntervalValid(uint32_t seconds) {
    return seconds >= 1 && seconds <= GNM_POS_CACHE_INTERVAL_MAX;
}

// 0, or 100 to 100000 ms and no longer than the interval.
bool ToleranceValid(uint32_t ms, uint32_t intervalSeconds) {
    if (ms == 0) return true;
    return ms >= GNM_POS_CACHE_TOLERANCE_MIN && ms <= GNM_POS_CACHE_TOLERANCE_MAX &&
           uint64_t(ms) <= uint64_t(intervalSeconds) * 1000u;
}

uint32_t Finish(uint32_t status) {
    if (status == GNM_STATUS_SUCCESS)
        GNM_TRACE(LBS_OSA_SEV_INFO, "Return Success");
    else
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Return Failure, Err %u", status);
    return status;
}

}  // namespace

uint32_t Gnm15_01ValidatePosCacheParams(GnmPosCacheRegCb callback, const GnmPosCacheEvent* p_Event,
                                        const GnmPosCacheType* p_Type) {
    if (callback == nullptr || p_Event == nullptr || p_Type == nullptr)
        return Fail("NULL input parameter");
    if (p_Event->u8_NotificationBits > 3)
        return Fail("Pos Cache Request Event exceeds the max value");
    if (p_Event->u8_NotificationBits == 1 && p_Event->u8_MemoryThreshold > 99)
        return Fail("Pos Cache Event threshold velue is greater than 99");
    const GnmPosCacheType& t = *p_Type;
    switch (t.u32_Type) {
        case GNM_POS_CACHE_PERIODIC:
            if (!IntervalValid(t.u16_FirstValue) ||
                !ToleranceValid(t.u32_Tolerance, t.u16_FirstValue))
                return Fail("Invalid Parameters for position caching done periodically");
            break;
        case GNM_POS_CACHE_POS_CHANGE:
            if (t.u16_FirstValue == 0 || !IntervalValid(t.u16_SecondValue) ||
                !ToleranceValid(t.u32_Tolerance, t.u16_SecondValue))
                return Fail(
                    "Invalid Parameters for position caching done on position change threshold");
            break;
        default:
            return Fail("Invalid Parameters for position caching request type");
    }
    return GNM_STATUS_SUCCESS;
}

uint32_t Gnm_RegisterPosCache(uint32_t handle, GnmPosCacheRegCb callback,
                              const GnmPosCacheEvent* p_Event, const GnmPosCacheType* p_Type) {
    GNM_FN_ENTRY("Gnm_RegisterPosCache");
    if (Gnm03_24IsFenrix30()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Pos Cache not support by Tessel");
        return GNM_STATUS_UNSUPPORTED;
    }
    if (Gnm15_01ValidatePosCacheParams(callback, p_Event, p_Type) != GNM_STATUS_SUCCESS)
        return Finish(GNM_STATUS_INVALID_PARAMETER);
    GnmRegPosCacheReq* req =
        static_cast<GnmRegPosCacheReq*>(PORTICO_CALLOC(1, sizeof(GnmRegPosCacheReq)));
    if (req == nullptr) return Finish(GNM_STATUS_NO_RESOURCE);
    const GnmPosCacheType& t = *p_Type;
    const bool periodic = t.u32_Type == GNM_POS_CACHE_PERIODIC;
    req->u32_Handle = handle;
    req->p_Callback = callback;
    req->u32_Type = t.u32_Type;
    req->u16_SpeedThreshold = periodic ? 0 : t.u16_FirstValue;
    req->u16_Interval = periodic ? t.u16_FirstValue : t.u16_SecondValue;
    req->u32_Tolerance = t.u32_Tolerance;
    req->u16_HorAcc = t.u16_HorAcc;
    req->u16_VerAcc = t.u16_VerAcc;
    req->u8_NotificationBits = p_Event->u8_NotificationBits;
    req->u8_MemoryThreshold = p_Event->u8_MemoryThreshold;
    if (periodic)
        GNM_TRACE(LBS_OSA_SEV_INFO,
                  "RegPosCache: Type:PERIODIC, DispThrsld(%d), Tolerance(%d), HorAcc(%d) "
                  "VertAcc(%d)",
                  int(req->u16_Interval), int(req->u32_Tolerance), int(req->u16_HorAcc),
                  int(req->u16_VerAcc));
    else
        GNM_TRACE(LBS_OSA_SEV_INFO,
                  "RegPosCache: Type:POS_EVNT, SpdThrsld(%d), Tolerance(%d), HorAcc(%d) "
                  "VertAcc(%d)",
                  int(req->u16_SpeedThreshold), int(req->u32_Tolerance), int(req->u16_HorAcc),
                  int(req->u16_VerAcc));
    GNM_TRACE(LBS_OSA_SEV_INFO, "RegPosCache: PosCacheEvnt(%d), MemThrsld(%d)",
              int(req->u8_NotificationBits), int(req->u8_MemoryThreshold));
    uint32_t status = GNM_STATUS_SUCCESS;
    req->p_Status = &status;
    if (!Gnm00_PostAndWait(GNM_REG_POS_CACHE, req)) status = GNM_STATUS_NO_RESOURCE;
    return Finish(status);
}

uint32_t Gnm_DeregisterPosCache(uint32_t handle) {
    GNM_FN_ENTRY("Gnm_DeregisterPosCache");
    GnmDeregPosCacheReq* req =
        static_cast<GnmDeregPosCacheReq*>(PORTICO_CALLOC(1, sizeof(GnmDeregPosCacheReq)));
    if (req == nullptr) return Finish(GNM_STATUS_NO_RESOURCE);
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->p_Status = &status;
    if (!Gnm00_PostAndWait(GNM_DEREG_POS_CACHE, req)) status = GNM_STATUS_NO_RESOURCE;
    return Finish(status);
}

uint32_t Gnm_GetCachedRecords(uint32_t handle, GnmPosCacheRecordsCb callback,
                              const GnmPosCacheRecordReq* p_Request) {
    GNM_FN_ENTRY("Gnm_GetCachedRecords");
    if (p_Request == nullptr) return Finish(Fail("NULL input parameter"));
    if (p_Request->u32_RangeType != GNM_POS_CACHE_RANGE_FROM_TIME &&
        p_Request->u32_RangeType != GNM_POS_CACHE_RANGE_RECENT)
        return Finish(Fail("Invalid Range Type"));
    GNM_TRACE(LBS_OSA_SEV_INFO, "GetCacheRec: MaxRec(%d), RangeType(%d), StartTime(%d)",
              int(p_Request->u16_Maximum), int(p_Request->u32_RangeType),
              int(p_Request->u32_StartTime));
    GnmGetPosCacheRecordsReq* req =
        static_cast<GnmGetPosCacheRecordsReq*>(PORTICO_CALLOC(1, sizeof(GnmGetPosCacheRecordsReq)));
    if (req == nullptr) return Finish(GNM_STATUS_NO_RESOURCE);
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->p_Callback = callback;
    req->u16_Maximum = p_Request->u16_Maximum;
    req->u32_RangeType = p_Request->u32_RangeType;
    req->u32_StartTime = p_Request->u32_StartTime;
    req->p_Status = &status;
    if (!Gnm00_PostAndWait(GNM_GET_POS_CACHE_RECORDS, req)) status = GNM_STATUS_NO_RESOURCE;
    return Finish(status);
}

uint32_t Gnm_GetPosCacheSize(uint16_t* p_Count) {
    uint16_t count = 0;
    Gnm15_14GetNumRecords(&count);
    if (p_Count != nullptr) *p_Count = count;
    return GNM_STATUS_SUCCESS;
}

uint32_t Gnm_ClearPosCache(void) {
    Gnm15_32ClearRecords();
    Gnm07_18SendPClearPosCache();
    return GNM_STATUS_SUCCESS;
}
