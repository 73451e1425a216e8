// Fix and update registrations: each needs the GNM handle of a started request id and hands GNM
// the server's callback for the session's data.
#include <cstring>

#include "HalLittleEndian.h"
#include "gnm00PosApi.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer07FixCallbacks.h"
#include "gnssServerTrace.h"

namespace {

// Payloads are little-endian byte records; the dispatcher has checked their fixed size.
const uint8_t* Body(const SocketCommand* command) {
    return static_cast<const uint8_t*>(command->payload->data);
}

// The 28-byte positioning parameters inside a payload.
PositioningParams Params(const uint8_t* p) {
    PositioningParams params;
    memset(&params, 0, sizeof params);
    params.v_Timeout = Hal_LoadLe32(p);
    params.v_AgeLimit = Hal_LoadLe32(p + 4);
    params.v_FixInterval = Hal_LoadLe32(p + 8);
    params.v_StartTime = Hal_LoadLe32(p + 12);
    params.v_StopTime = Hal_LoadLe32(p + 16);
    params.v_NumberOfFixes = Hal_LoadLe16(p + 20);
    params.v_HorizAccuracy = Hal_LoadLe16(p + 22);
    params.v_VertAccuracy = Hal_LoadLe16(p + 24);
    return params;
}

// The request id's GNM handle, 0 (traced) when no service was started under it.
uint32_t Handle(const SocketCommand* command, int32_t socket) {
    return GnssServer03_29FindStartedHandle(socket, command->requestId);
}

}  // namespace

uint32_t gnssServer04_13PeriodicFix(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = Handle(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Body(command);
    return Gnm_RegisterPeriodicFix(handle, gnssServer07_00NafUpdateCb, p[0], Hal_LoadLe16(p + 2),
                                   Hal_LoadLe32(p + 4));
}

uint32_t gnssServer04_14PeriodicFix2(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = Handle(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Body(command);
    return Gnm_RegisterPeriodicFix2(handle, gnssServer07_00NafUpdateCb, p[0], Hal_LoadLe16(p + 2),
                                    Params(p + 4));
}

uint32_t gnssServer04_15SingleShotFix(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = Handle(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Body(command);
    return Gnm_RegisterSingleShotFix(handle, gnssServer07_00NafUpdateCb, p[0], Hal_LoadLe16(p + 2),
                                     Hal_LoadLe32(p + 4), Hal_LoadLe16(p + 8), Hal_LoadLe16(p + 10),
                                     Hal_LoadLe32(p + 12));
}

uint32_t gnssServer04_16SsPeriodicUpdate(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = Handle(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Body(command);
    return Gnm_RegisterFix(handle, gnssServer07_00NafUpdateCb, p[0], Hal_LoadLe16(p + 2),
                           Hal_LoadLe32(p + 4), Hal_LoadLe32(p + 8), Hal_LoadLe16(p + 12),
                           Hal_LoadLe16(p + 14), Hal_LoadLe32(p + 16));
}

uint32_t gnssServer04_17PeriodicUpdate(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = Handle(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Body(command);
    return Gnm_ReqPeriodicUpdates(handle, gnssServer07_01GnssUpdateCb, p[0], Hal_LoadLe16(p + 4),
                                  Params(p + 8));
}
