// Geofence commands: add, remove and update, and the geofence event and status callbacks.
#include "gnssServer07GeoFence.h"

#include <cstdio>
#include <cstring>

#include "HalLittleEndian.h"
#include "PorticoClock.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

namespace {

uint32_t HandleOf(const SocketCommand* command, int32_t socket) {
    return GnssServer03_29FindStartedHandle(socket, command->requestId);
}

const uint8_t* Payload(const SocketCommand* command) {
    return static_cast<const uint8_t*>(command->payload->data);
}

struct Asker {
    int32_t fd = -1;
    uint32_t requestId = 0;
    uint32_t connection = 0;
};

// The client and request id that hold the handle; a request id negative as a signed number is
// not one a client can have asked with.
bool FindAsker(uint32_t handle, Asker* p_Asker) {
    return GnssServer03_06FindClientFdReqId(handle, &p_Asker->fd, &p_Asker->requestId,
                                            &p_Asker->connection) &&
           int32_t(p_Asker->requestId) >= 0;
}

// A float as the client frames carry it: its IEEE bits.
uint32_t BitsOf(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

void gnssServer07_10BuildGeofenceRequest(const uint8_t* p, GnmGeoFenceRequest* p_Req) {
    GnmGeoFenceRequest& r = *p_Req;
    memset(&r, 0, sizeof r);
    r.u8_NumTargetAreas = 1;
    r.u32_NotificationLatency = Hal_LoadLe32(p);
    r.u32_UnknownTimerLimit = Hal_LoadLe32(p + 4);
    r.u8_DwellTime = p[8];
    r.params.v_Timeout = Hal_LoadLe32(p + 12);
    r.params.v_AgeLimit = Hal_LoadLe32(p + 16);
    r.params.v_FixInterval = Hal_LoadLe32(p + 20);
    r.params.v_StartTime = Hal_LoadLe32(p + 24);
    r.params.v_StopTime = Hal_LoadLe32(p + 28);
    r.params.v_NumberOfFixes = Hal_LoadLe16(p + 32);
    r.params.v_HorizAccuracy = Hal_LoadLe16(p + 34);
    r.params.v_VertAccuracy = Hal_LoadLe16(p + 36);
    GnmGeoFenceArea& a = r.area;
    a.u32_Shape = Hal_LoadLe32(p + 40);
    a.u8_NumPoints = p[44];
    a.u8_Angle = p[45];
    // Only the arrays' 15 entries exist; a larger count is left for GNM's check to refuse.
    unsigned n = 1;
    if (a.u32_Shape == GNM_GEOF_SHAPE_POLYGON)
        n = a.u8_NumPoints < GNM_GEOF_MAX_POINTS ? a.u8_NumPoints : GNM_GEOF_MAX_POINTS;
    for (unsigned i = 0; i < n; ++i) {
        a.a_LatSign[i] = p[48 + i];
        a.a_Lat[i] = Hal_LoadLe32(p + 64 + 4 * i);
        a.a_Lon[i] = Hal_LoadLeS32(p + 124 + 4 * i);
    }
    a.u32_Radius = Hal_LoadLe32(p + 184);
    a.u32_SemiMajor = Hal_LoadLe32(p + 188);
    a.u32_SemiMinor = Hal_LoadLe32(p + 192);
    r.u32_InitialState = Hal_LoadLe32(p + 196);
    r.u8_AreaEventType = p[200];
}

void gnssServer07_13BuildGeoEvent(uint32_t requestId, uint32_t eventType,
                                  const GnmGeoEventRecord* p_Rec, uint8_t* p_Out) {
    const GnmGeoEventRecord& e = *p_Rec;
    memset(p_Out, 0, GNSS_GEOEVENTPOSDATA_LEN);
    Hal_StoreLe32(p_Out, requestId);
    Hal_StoreLe32(p_Out + 4, eventType);
    Hal_StoreLe16(p_Out + 8, e.u16_Zero1);
    Hal_StoreLe16(p_Out + 10, e.u16_Altitude);
    Hal_StoreLe32(p_Out + 12, e.u32_UtcSeconds);
    Hal_StoreLe32(p_Out + 16, BitsOf(e.f_Latitude));
    Hal_StoreLe32(p_Out + 20, BitsOf(e.f_Longitude));
    Hal_StoreLe16(p_Out + 24, e.u16_ItemA);
    Hal_StoreLe16(p_Out + 26, e.u16_Zero2);
    Hal_StoreLe16(p_Out + 28, e.u16_UncSemiMajor);
    Hal_StoreLe16(p_Out + 30, e.u16_UncSemiMinor);
    p_Out[32] = e.u8_ItemB;
    p_Out[33] = e.u8_Orientation;
    Hal_StoreLe16(p_Out + 34, e.u16_Zero3);
    p_Out[36] = e.u8_ItemE;
    p_Out[37] = e.u8_ItemF;
}

uint32_t gnssServer07_11RegisterGeofence(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = HandleOf(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    GnmGeoFenceRequest req;
    gnssServer07_10BuildGeofenceRequest(Payload(command), &req);
    const GnmGeoFenceCallbacks cbs{gnssServer07_02GeoFenceEventCb, gnssServer07_03GeoFenceStatusCb};
    return Gnm_RegisterGeoFence(handle, &req, &cbs);
}

uint32_t gnssServer07_14RemoveGeofence(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = HandleOf(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    // The request id stays mapped until the service stops.
    return Gnm_DeregisterGeoFence(handle);
}

uint32_t gnssServer07_12UpdateGeofence(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = HandleOf(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Payload(command);
    const GnmGeoFenceUpdate update{p[0], p[1], Hal_LoadLe32(p + 4), Hal_LoadLe32(p + 8)};
    return Gnm_UpdateGeoFence(handle, update);
}

void gnssServer07_02GeoFenceEventCb(uint32_t handle, uint32_t eventType, GnmGeoEventRecord rec) {
    Asker a;
    if (!FindAsker(handle, &a)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING,
                     "%s: Invalid FD[%d]/ReqId[%d]. Event From Below layer Rejected!",
                     "gnssServer07_02GeoFenceEventCb", int(a.fd), int(a.requestId));
        return;
    }
    uint8_t msg[GNSS_GEOEVENTPOSDATA_LEN];
    gnssServer07_13BuildGeoEvent(a.requestId, eventType, &rec, msg);
    printf("Client FD[%d] <- Server :: Geo Event      @ OSTick [%u] \n", int(a.fd),
           AgpsLinuxGetClockTicks());
    gnssServer05_01SendToClient(GNSS_SOCKET_GEOEVENTPOSDATA, msg, sizeof msg, a.fd, a.connection,
                                a.requestId);
}

void gnssServer07_03GeoFenceStatusCb(uint32_t handle, uint32_t status) {
    Asker a;
    if (!FindAsker(handle, &a)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING,
                     "%s: Invalid FD[%d]/ReqId[%d]. Status From Below layer Rejected!",
                     "gnssServer07_03GeoFenceStatusCb", int(a.fd), int(a.requestId));
        return;
    }
    printf("Client FD[%d] <- Server :: Geo Status     @ OSTick [%u] \n", int(a.fd),
           AgpsLinuxGetClockTicks());
    gnssServer05_01SendToClient(GNSS_SOCKET_GEOSTATUSDATA, &status, sizeof status, a.fd,
                                a.connection, a.requestId);
}
