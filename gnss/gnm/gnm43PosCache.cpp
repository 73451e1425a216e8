// Position cache requests on GNM's thread: registration, removal and record requests, and the
// client's notifications.
#include "gnm43PosCache.h"

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoClock.h"
#include "gnm00ApiHandler.h"
#include "gnm00SyncCall.h"
#include "gnm05UtcDate.h"
#include "gnm31UserCfg.h"
#include "gnm48PosCUtils.h"

namespace {

GnmInstance* RegisteredSession(uint32_t handle) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        const GnmNafRecord* n = NafOf(p);
        if (n != nullptr && n->u32_NafId == handle && n->u32_State == GNM_NAF_STATE_REGISTERED)
            return p;
    }
    return nullptr;
}

// The cache session, found without a trace: writes ask for it on every page.
GnmNafRecord* CacheSession(void) {
    for (GnmInstance* p : g_GnmInstances.ap_Instances) {
        GnmNafRecord* n = NafOf(p);
        if (n != nullptr && n->u8_PosType == GNM_POS_TYPE_POS_CACHE) return n;
    }
    return nullptr;
}

uint32_t UtcSecondsNow(void) {
    AgpsLinuxUtcTime t{};
    if (!AgpsLinuxGetUtcTime(&t)) return 0;
    return uint32_t(Gnm05_03ConvertToUtcTimeMs(t.year, t.month, t.day, t.hour, t.minute, t.second,
                                               t.millisecond) /
                    1000u);
}

void Refuse(uint32_t* p_Status) {
    GNM_TRACE(LBS_OSA_SEV_ERROR,
              "Handle not registered / Instance not created with handle provided");
    Gnm00_ReleaseCaller(p_Status, GNM_STATUS_INVALID_HANDLE);
}

}  // namespace

const AgpsFsmStateRow* Gnm01_09PosCacheReq(AgpsFsmObject* p_Obj) {
    GnmRegPosCacheReq* req =
        static_cast<GnmRegPosCacheReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_REG_POS_CACHE"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    if (!Gnm30_20GetConfigEle(GNM_USR_CFG_GNSS_ENABLED)) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Reject Position Cache request - GNSS Disabled by user");
        Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_GNSS_DISABLED);
        return nullptr;
    }
    GnmNafRecord* n = NafOf(RegisteredSession(req->u32_Handle));
    if (n == nullptr) {
        Refuse(req->p_Status);
        return nullptr;
    }
    n->u8_PosType = GNM_POS_TYPE_POS_CACHE;
    n->p_PosCacheRegCb = req->p_Callback;
    n->u32_PosCacheType = req->u32_Type;
    n->u16_SpeedThreshold = req->u16_SpeedThreshold;
    n->u16_PosCacheInterval = req->u16_Interval;
    n->u32_Tolerance = req->u32_Tolerance;
    n->u16_HorAcc = req->u16_HorAcc;
    n->u16_VerAcc = req->u16_VerAcc;
    n->u8_NotificationBits = req->u8_NotificationBits;
    n->u8_MemoryThreshold = req->u8_MemoryThreshold;
    n->u32_PosCacheRegTime = UtcSecondsNow();
    n->u8_RetrievalPending = 0;
    n->u32_State = GNM_NAF_STATE_POSITIONING;
    Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
    Gnm07_16SendPStartPosCache(n);
    return a_GnmActiveState;
}

const AgpsFsmStateRow* Gnm01_10PosCacheStopReq(AgpsFsmObject* p_Obj) {
    GnmDeregPosCacheReq* req =
        static_cast<GnmDeregPosCacheReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_DEREG_POS_CACHE"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    GnmInstance* instn = Gnm02_32GetInstnFromNafId(req->u32_Handle);
    if (NafOf(instn) == nullptr) {
        Refuse(req->p_Status);
        return nullptr;
    }
    Gnm07_17SendPStopPosCache();
    Gnm02_21DeleteInstn(instn);
    Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
    return Gnm02_41GetInstnCount() == 0 ? a_GnmIdleState : nullptr;
}

const AgpsFsmStateRow* Gnm01_11GetPosCacheRecords(AgpsFsmObject* p_Obj) {
    GnmGetPosCacheRecordsReq* req = static_cast<GnmGetPosCacheRecordsReq*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_GET_POS_CACHE_RECORDS"));
    if (req == nullptr) {
        if (p_Obj != nullptr) Gnm00_ReleaseCaller(nullptr, 0);
        return nullptr;
    }
    GnmNafRecord* n = NafOf(Gnm02_32GetInstnFromNafId(req->u32_Handle));
    if (n == nullptr) {
        Refuse(req->p_Status);
        return nullptr;
    }
    n->p_PosCacheRecordsCb = req->p_Callback;
    n->u32_RangeType = req->u32_RangeType;
    n->u16_MaxRecords = req->u16_Maximum;
    n->u32_RangeStartTime = req->u32_StartTime != 0 ? req->u32_StartTime : n->u32_PosCacheRegTime;
    n->u8_RetrievalPending = 1;
    Gnm15_04RetrieveRecords();
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm01_11GetPosCacheRecords: SUCCESS! Sent retrieve request to GNC.");
    Gnm00_ReleaseCaller(req->p_Status, GNM_STATUS_SUCCESS);
    return nullptr;
}

uint32_t Gnm15_30PosCacheNotification(uint8_t bits, uint8_t threshold, uint16_t pagesInUse,
                                      uint16_t maxPages) {
    const bool thresholdWanted = (bits & 1u) != 0;
    if ((bits & 2u) != 0 && pagesInUse >= maxPages) {
        if (!thresholdWanted) return GNM_POS_CACHE_NOTIFY_FULL;
        return uint32_t(pagesInUse) < uint32_t(pagesInUse) * threshold / 100u
                   ? GNM_POS_CACHE_NOTIFY_FULL
                   : GNM_POS_CACHE_NOTIFY_THRESHOLD;
    }
    if (thresholdWanted && uint32_t(pagesInUse) >= uint32_t(threshold) * maxPages / 100u)
        return GNM_POS_CACHE_NOTIFY_THRESHOLD;
    return 0;
}

void Gnm15_30SendNotification(uint16_t pagesInUse) {
    const GnmNafRecord* n = CacheSession();
    if (n == nullptr || n->p_PosCacheRegCb == nullptr) return;
    const uint32_t note = Gnm15_30PosCacheNotification(
        n->u8_NotificationBits, n->u8_MemoryThreshold, pagesInUse, g_MaxNumPage);
    if (note == 0) return;
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm15_30 Sending Notification To App %d", int(note));
    n->p_PosCacheRegCb(0, n->u32_NafId, note);
}

void Gnm43_ReportPosCacheAbort(const GnmNafRecord* p_Naf, uint32_t status) {
    if (p_Naf != nullptr && p_Naf->p_PosCacheRegCb != nullptr)
        p_Naf->p_PosCacheRegCb(0, p_Naf->u32_NafId, status);
}
