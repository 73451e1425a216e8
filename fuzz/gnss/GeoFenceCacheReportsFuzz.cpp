// Geofence requests and the chip's class F and P reports with live sessions, in a private mount
// namespace ("/var/log/gnss" on a tmpfs, for the cache files; needs root).
//
// Input: u8 mode, then the bytes of what the mode takes.
//   mode % 3 == 0: a 204-byte ADD_FENCE payload through the server's copy and GNM's checks.
//   mode % 3 == 1: u8 message letter, then a decoded class F record (geofence session present).
//   mode % 3 == 2: u8 message letter, then a decoded class P record (cache session present, a
//                  retrieval pending).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GnmChipMsgHandlers.h"
#include "GnssSandbox.h"
#include "LbsOsaTrace.h"
#include "gnm02Instance.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "gnm41GeoFence.h"
#include "gnm43PosCache.h"
#include "gnm48PosCUtils.h"
#include "gnssServer07GeoFence.h"
#include "tmBufMgt.h"

namespace {

bool g_Sandbox = false;
GnmNafRecord* g_Geo = nullptr;
GnmNafRecord* g_Cache = nullptr;

void Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "geofence/cache invariant broken: %s\n", what);
        abort();
    }
}

void StatusCb(uint32_t, uint32_t status) {
    Check(status <= GNM_GEOF_STATUS_OTHER, "geofence status 0 to 8");
}
// Whether the report's latitude is one the codec lets through (0 to 8388607).
bool g_LatInRange = false;

void EventCb(uint32_t, uint32_t, GnmGeoEventRecord e) {
    Check(std::isfinite(e.f_Latitude) && std::isfinite(e.f_Longitude), "finite position");
    if (g_LatInRange) Check(std::fabs(e.f_Latitude) <= 90.0f, "latitude");
    Check(std::fabs(e.f_Longitude) <= 180.0f, "longitude");
    Check(e.u16_Zero1 == 0 && e.u16_Zero2 == 0 && e.u16_Zero3 == 0 && e.u16_Zero4 == 0,
          "reserved fields");
}
void RegCb(uint32_t, uint32_t, uint32_t note) {
    Check(note == GNM_POS_CACHE_NOTIFY_THRESHOLD || note == GNM_POS_CACHE_NOTIFY_FULL,
          "notification 1 or 2");
}
void RecordsCb(uint32_t, uint32_t, const GnmPosCacheAppRecord* p, uint16_t count, uint32_t result) {
    Check(count <= GNM_POS_CACHE_MAX_RETRIEVE, "at most 200 records");
    Check(result <= GNM_POS_CACHE_RES_NONE, "result 0 to 2");
    Check((count == 0) == (p == nullptr), "records with their count");
    // Touch every record: the array must hold them all.
    volatile uint32_t sum = 0;
    for (uint16_t i = 0; i < count; ++i) sum = sum + p[i].v_UtcTime;
}

GnmNafRecord* NewSession(uint32_t handle) {
    GnmInstance* instn = Gnm02_11ReqNewInstn();
    if (instn == nullptr || !Gnm02_13AddNafParams(instn, handle, nullptr)) abort();
    return static_cast<GnmNafRecord*>(instn->p_Record);
}

void Drain(void) {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
    Gnm07_03InitMsgQueue();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string why;
    g_Sandbox = gnsssim::EnterGnssSandbox(&why);
    if (!g_Sandbox) fprintf(stderr, "class P reports skipped: %s\n", why.c_str());
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    LbsOsaTrace_Init();
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_APPL, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    tmBufMgt_Init();
    Gnm07_03InitMsgQueue();
    if (g_Sandbox) Gnm15_00PosCacheinit();
    g_Geo = NewSession(1);
    g_Cache = NewSession(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        uint8_t payload[204] = {};
        memcpy(payload, data, size < sizeof payload ? size : sizeof payload);
        GnmGeoFenceRequest r;
        gnssServer07_10BuildGeofenceRequest(payload, &r);
        Gnm11_15ValidatePositioningParams(&r.params);
        const uint32_t area = Gnm11_16ValidateTargetAreaParams(&r.area);
        if (r.area.u32_Shape == GNM_GEOF_SHAPE_POLYGON && r.area.u8_NumPoints > GNM_GEOF_MAX_POINTS)
            Check(area == 1, "more than 15 points refused");
        if (r.area.u32_Shape > GNM_GEOF_SHAPE_POLYGON) Check(area == 1, "unknown shape refused");
        return 0;
    }
    if (size < 1) return 0;
    const uint8_t hdr[3] = {mode == 1 ? uint8_t('F') : uint8_t('P'), data[0], 1};
    ++data;
    --size;
    std::vector<uint8_t> rec(GNM_RX_DECODE_BUF_LEN, 0);
    memcpy(rec.data(), data, size < rec.size() ? size : rec.size());
    if (mode == 1) {
        // The session id of the report names the geofence session half the time.
        g_Geo->u8_PosType = GNM_POS_TYPE_GEOFENCE;
        g_Geo->p_GeoEventCb = EventCb;
        g_Geo->p_GeoStatusCb = StatusCb;
        if (rec[1] & 0x80) {
            const uint16_t id = Gnm02_32GetInstnFromNafId(1)->u16_InstanceId;
            memcpy(rec.data(), &id, sizeof id);
        }
        uint32_t lat;
        memcpy(&lat, rec.data() + 8, sizeof lat);
        g_LatInRange = lat <= 8388607u;
        Gnm40_10HandleFMessages(rec.data(), hdr);
    } else {
        if (!g_Sandbox) return 0;
        g_Cache->u8_PosType = GNM_POS_TYPE_POS_CACHE;
        g_Cache->p_PosCacheRegCb = RegCb;
        g_Cache->p_PosCacheRecordsCb = RecordsCb;
        g_Cache->u8_NotificationBits = rec[4] & 3u;
        g_Cache->u8_MemoryThreshold = rec[5];
        g_Cache->u32_RangeType = 1u + (rec[6] & 1u);
        g_Cache->u16_MaxRecords = uint16_t(rec[5] | rec[6] << 8);
        g_Cache->u32_RangeStartTime = 0;
        g_Cache->u8_RetrievalPending = 1;
        Gnm08_69HandlePMessages(rec.data(), hdr);
    }
    Drain();
    return 0;
}
