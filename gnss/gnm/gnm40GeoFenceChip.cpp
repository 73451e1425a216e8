// Geofences on the chip: the add, remove and update frames, and the chip's class F reports.
#include <cmath>
#include <cstring>

#include "GnmChipMsgHandlers.h"
#include "GnmTrace.h"
#include "HalLittleEndian.h"
#include "gnm05UtcDate.h"
#include "gnm07ZxSend.h"
#include "gnm15DataStore.h"
#include "gnm41GeoFence.h"

namespace {

// Host record of 'F' 'a'.
constexpr size_t k_AddLen = 176;
constexpr size_t k_AddAreaAt = 40;
// Host record of 'F' 'E': the position block starts at byte 4.
constexpr size_t k_EventPosAt = 4;
constexpr uint16_t k_UncertaintyMax = 65535u;
constexpr uint32_t k_EventNotCounted = 7u;

GnmSendResult Send(uint8_t mid, const void* p_Record, const char* p_Desc) {
    uint8_t hdr[3] = {'F', mid, 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    return Gnm07_12EncodeAndSend(hdr, p_Record, p_Desc);
}

// The area's part of the add record; false for a shape the chip does not know.
bool PutArea(uint8_t* p, const GnmGeoFenceArea& a) {
    uint8_t* body = p + k_AddAreaAt;
    switch (a.u32_Shape) {
        case GNM_GEOF_SHAPE_CIRCLE:
            body[0] = a.a_LatSign[0];
            Hal_StoreLe32(body + 4, a.a_Lat[0]);
            Hal_StoreLeS32(body + 8, a.a_Lon[0]);
            Hal_StoreLe32(body + 12, a.u32_Radius);
            break;
        case GNM_GEOF_SHAPE_ELLIPSE:
            body[0] = a.u8_Angle;
            body[1] = a.a_LatSign[0];
            Hal_StoreLe32(body + 4, a.a_Lat[0]);
            Hal_StoreLeS32(body + 8, a.a_Lon[0]);
            Hal_StoreLe32(body + 12, a.u32_SemiMajor);
            Hal_StoreLe32(body + 16, a.u32_SemiMinor);
            break;
        case GNM_GEOF_SHAPE_POLYGON: {
            const unsigned n =
                a.u8_NumPoints < GNM_GEOF_MAX_POINTS ? a.u8_NumPoints : GNM_GEOF_MAX_POINTS;
            body[0] = a.u8_NumPoints;
            for (unsigned i = 0; i < n; ++i) {
                body[1 + i] = a.a_LatSign[i];
                Hal_StoreLe32(body + 16 + 4 * i, a.a_Lat[i]);
                Hal_StoreLeS32(body + 76 + 4 * i, a.a_Lon[i]);
            }
            break;
        }
        default:
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm20_01 : Geofence Area type not set");
            return false;
    }
    p[k_AddAreaAt - 1] = uint8_t(a.u32_Shape);
    return true;
}

// The session of a report: a NAF instance with its record.
GnmNafRecord* ReportSession(uint16_t sessionId, GnmInstance** pp_Instn) {
    GnmInstance* instn = Gnm02_31GetInstnFromInstnId(sessionId);
    if (instn == nullptr || instn->u32_Kind != GNM_INSTN_KIND_NAF || instn->p_Record == nullptr)
        return nullptr;
    *pp_Instn = instn;
    return static_cast<GnmNafRecord*>(instn->p_Record);
}

// A status or stop report still on its way when a fix request replaced the geofence belongs to
// no session any more: the fix session keeps its state.
GnmNafRecord* GeofenceSession(uint16_t sessionId, GnmInstance** pp_Instn) {
    GnmNafRecord* n = ReportSession(sessionId, pp_Instn);
    return n != nullptr && n->u8_PosType == GNM_POS_TYPE_GEOFENCE ? n : nullptr;
}

void Status(const GnmNafRecord& n, uint32_t status) {
    if (n.p_GeoStatusCb != nullptr) n.p_GeoStatusCb(n.u32_NafId, status);
}

}  // namespace

uint16_t Gnm41_UncertaintyMetres(uint8_t k) {
    const double metres = 10.0 * (std::pow(1.1, double(k)) - 1.0);
    return metres >= double(k_UncertaintyMax) ? k_UncertaintyMax : uint16_t(metres);
}

uint8_t Gnm20_02CreateNafGeoInstance(GnmInstance* p_Instn) {
    if (p_Instn == nullptr || p_Instn->u32_Kind != GNM_INSTN_KIND_NAF ||
        p_Instn->p_Record == nullptr)
        return 0;
    const GnmNafRecord& n = *static_cast<const GnmNafRecord*>(p_Instn->p_Record);
    if (n.u8_PosType != GNM_POS_TYPE_GEOFENCE || n.p_GeofenceArea == nullptr) return 0;
    uint8_t rec[k_AddLen] = {};
    Hal_StoreLe16(rec, p_Instn->u16_InstanceId);
    Hal_StoreLe32(rec + 4, uint32_t(n.u64_StartTimeMs / 1000u));
    Hal_StoreLe32(rec + 8, uint32_t(n.u64_StopTimeMs / 1000u));
    Hal_StoreLe16(rec + 12, n.u16_NumFixes);
    Hal_StoreLe32(rec + 16, n.u32_FixInterval);
    Hal_StoreLe16(rec + 20, n.u16_HorAcc == 0 ? 100 : n.u16_HorAcc);
    Hal_StoreLe16(rec + 22, n.u16_VerAcc == 0 ? 150 : n.u16_VerAcc);
    rec[24] = n.u8_AreaEventType;
    rec[25] = uint8_t(n.u32_InitialState);
    Hal_StoreLe32(rec + 28, n.u32_NotificationLatency);
    Hal_StoreLe32(rec + 32, n.u32_UnknownTimerLimit);
    rec[38] = n.u8_DwellTime;
    if (!PutArea(rec, *static_cast<const GnmGeoFenceArea*>(n.p_GeofenceArea))) return 0;
    return Gnm40_11SendAddGeofence(rec) ? 1 : 0;
}

bool Gnm40_11SendAddGeofence(const uint8_t* p_AddRecord) {
    return Send('a', p_AddRecord, "ADD GEOFENCE DATA CONFIG") == GNM_SEND_OK;
}

void Gnm40_12SendRemoveGeofence(uint16_t sessionId) {
    uint8_t rec[4] = {};
    Hal_StoreLe16(rec, sessionId);
    uint8_t hdr[3] = {'F', 'r', 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    // Every stop reaches the chip, also when many sessions end at once.
    Gnm07_13EncodeAndSendOrHold(hdr, rec, "STOP GEOFENCE");
}

bool Gnm40_13SendUpdateGeofence(uint16_t sessionId, const GnmGeoFenceUpdate* p_Update) {
    uint8_t rec[8] = {};
    Hal_StoreLe16(rec, sessionId);
    rec[2] = p_Update->u8_Flags;
    rec[3] = p_Update->u8_AreaEventType;
    // The chip takes the low byte of each value.
    rec[4] = uint8_t(p_Update->u32_FirstValue);
    rec[5] = uint8_t(p_Update->u32_SecondValue);
    return Send('u', rec, "UPDATE GEOFENCE") == GNM_SEND_OK;
}

void Gnm40_10HandleFMessages(const void* p_Record, const uint8_t* p_Hdr) {
    const uint8_t* rec = static_cast<const uint8_t*>(p_Record);
    switch (p_Hdr[1]) {
        case 'E':
            Gnm05_34ReportGeoEvent(rec);
            break;
        case 'R':
            Gnm05_36ReportGeoFenceStatus(rec);
            break;
        case 'S':
            Gnm05_35GeoFenceStopNotify(rec);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm08_39 : Unsupported message received");
            break;
    }
}

void Gnm05_34ReportGeoEvent(const uint8_t* p_Record) {
    const uint16_t sessionId = Hal_LoadLe16(p_Record);
    const uint8_t eventType = p_Record[2];
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_34 :Session Id = %d,v_ReportEventType = %d ", int(sessionId),
              int(eventType));
    GnmInstance* instn = nullptr;
    GnmNafRecord* n = ReportSession(sessionId, &instn);
    if (n == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_34 :Provided session id is not valid ");
        return;
    }
    const uint8_t* pos = p_Record + k_EventPosAt;
    Gnm15_24UpdtUnsolicitedGeoPos(pos);
    if (n->u8_PosType != GNM_POS_TYPE_GEOFENCE) return;
    GnmGeoEventRecord e{};
    e.u16_Altitude = Hal_LoadLe16(pos + 12);
    const uint32_t lat = Hal_LoadLe32(pos + 4);
    const float latDeg = float(double(lat) * 90.0 / 8388608.0);
    e.f_Latitude = pos[0] == 1 ? -latDeg : latDeg;
    // A 24-bit signed longitude.
    const uint32_t lonBits = Hal_LoadLe32(pos + 8) & 0x00FFFFFFu;
    const int32_t lon =
        (lonBits & 0x00800000u) != 0 ? int32_t(lonBits) - 0x01000000 : int32_t(lonBits);
    e.f_Longitude = float(double(lon) * 360.0 / 16777216.0);
    e.u16_ItemA = Hal_LoadLe16(pos + 14);
    e.u8_ItemB = pos[16];
    e.u16_UncSemiMajor = Gnm41_UncertaintyMetres(pos[20]);
    e.u16_UncSemiMinor = Gnm41_UncertaintyMetres(pos[21]);
    e.u8_Orientation = uint8_t(pos[22] * 2u);
    e.u8_ItemE = pos[25];
    e.u8_ItemF = pos[26];
    const uint64_t utcMs =
        Gnm05_03ConvertToUtcTimeMs(Hal_LoadLe16(pos + 28), pos[30], pos[31], pos[32], pos[33],
                                   pos[34], Hal_LoadLe16(pos + 36));
    e.u32_UtcSeconds = uint32_t(utcMs / 1000u);
    if (n->p_GeoEventCb != nullptr) n->p_GeoEventCb(n->u32_NafId, eventType, e);
    if (eventType != k_EventNotCounted) ++n->u32_GeoEventCount;
}

void Gnm05_36ReportGeoFenceStatus(const uint8_t* p_Record) {
    const uint16_t sessionId = Hal_LoadLe16(p_Record);
    const uint8_t code = p_Record[2];
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_36 : Session Id = %d,v_StatusCode = %d ", int(sessionId),
              int(code));
    GnmInstance* instn = nullptr;
    GnmNafRecord* n = GeofenceSession(sessionId, &instn);
    if (n == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_36 : Provided session id is not valid ");
        return;
    }
    switch (code) {
        case 0:
            if (instn->u8_Emergency != 1) Status(*n, 0);
            break;
        case 1:
            Status(*n, GNM_GEOF_STATUS_STOPPED);
            n->u32_State = GNM_NAF_STATE_REGISTERED;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            Status(*n, code);
            break;
        default:
            Status(*n, GNM_GEOF_STATUS_OTHER);
            break;
    }
}

void Gnm05_35GeoFenceStopNotify(const uint8_t* p_Record) {
    const uint16_t sessionId = Hal_LoadLe16(p_Record);
    const uint8_t code = p_Record[2];
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm05_36 :Session Id = %d,v_StopCode = %d ", int(sessionId),
              int(code));
    GnmInstance* instn = nullptr;
    GnmNafRecord* n = GeofenceSession(sessionId, &instn);
    if (n == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_35 : Provided session id is not valid ");
        return;
    }
    if (code == 1)
        Status(*n, GNM_GEOF_STATUS_STOP_CODE_1);
    else if (code == 2)
        Status(*n, GNM_GEOF_STATUS_STOP_CODE_2);
    else
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_35 : Status Error in SI case");
    n->u32_TrigState = 0;
}
