// Position cache commands: registration, record requests, size, removal and clearing, and the
// notification and record callbacks.
#include "gnssServer07PosCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HalLittleEndian.h"
#include "PorticoClock.h"
#include "gnm48PosCUtils.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

namespace {

const uint8_t* Payload(const SocketCommand* command) {
    return static_cast<const uint8_t*>(command->payload->data);
}

bool ServiceAllowed(int32_t socket) {
    if (GnssServer03_13ClientServiceCheck(socket, GNSS_SERVICE_POS_CACHE)) return true;
    SERVER_TRACE(LBS_OSA_SEV_WARNING,
                 "*****  Host not capable of Pos Cache Service to Client [%d] ******", int(socket));
    return false;
}

// The request id's handle, 0 (traced) when it has none.
uint32_t HandleOf(const SocketCommand* command, int32_t socket) {
    return GnssServer03_29FindStartedHandle(socket, command->requestId);
}

}  // namespace

uint32_t gnssServer07_20RegisterPosCache(const SocketCommand* command, int32_t socket) {
    if (!ServiceAllowed(socket)) return GNSS_STATUS_UNSUPPORTED_SERVICE;
    const uint32_t handle = HandleOf(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Payload(command);
    const GnmPosCacheEvent ev{p[0], p[1]};
    const GnmPosCacheType type{Hal_LoadLe32(p + 4),  Hal_LoadLe16(p + 8),  Hal_LoadLe16(p + 10),
                               Hal_LoadLe32(p + 12), Hal_LoadLe16(p + 16), Hal_LoadLe16(p + 18)};
    return Gnm_RegisterPosCache(handle, gnssServer07_04PosCacheRespCb, &ev, &type);
}

uint32_t gnssServer07_21GetCachedRecords(const SocketCommand* command, int32_t socket) {
    if (!ServiceAllowed(socket)) return GNSS_STATUS_UNSUPPORTED_SERVICE;
    const uint32_t handle = HandleOf(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint8_t* p = Payload(command);
    const GnmPosCacheRecordReq req{Hal_LoadLe32(p), Hal_LoadLe16(p + 4), Hal_LoadLe32(p + 8)};
    return Gnm_GetCachedRecords(handle, gnssServer07_05PosCacheRetrieveCb, &req);
}

uint32_t gnssServer07_22GetPosCacheSize(const SocketCommand* command, int32_t socket) {
    if (!ServiceAllowed(socket)) return GNSS_STATUS_UNSUPPORTED_SERVICE;
    // The count goes into the received payload only; the client gets the status alone.
    uint16_t count = 0;
    const uint32_t result = Gnm_GetPosCacheSize(&count);
    Hal_StoreLe16(static_cast<uint8_t*>(command->payload->data), count);
    return result;
}

uint32_t gnssServer07_23DeregisterPosCache(const SocketCommand* command, int32_t socket) {
    if (!ServiceAllowed(socket)) return GNSS_STATUS_UNSUPPORTED_SERVICE;
    const uint32_t handle = HandleOf(command, socket);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint32_t result = Gnm_DeregisterPosCache(handle);
    GnssServer03_04UnMapRequestHandle(socket, command->requestId);
    return result;
}

uint32_t gnssServer07_24ClearPosCache(const SocketCommand* command, int32_t socket) {
    if (!ServiceAllowed(socket)) return GNSS_STATUS_UNSUPPORTED_SERVICE;
    if (HandleOf(command, socket) == 0) return GNSS_STATUS_INVALID_HANDLE;
    return Gnm_ClearPosCache();
}

void gnssServer07_04PosCacheRespCb(uint32_t result, uint32_t handle, uint32_t notification) {
    int32_t fd = -1;
    uint32_t requestId = 0, connection = 0;
    if (!GnssServer03_06FindClientFdReqId(handle, &fd, &requestId, &connection) ||
        int32_t(requestId) < 0)
        return;
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s: sent for FD-%d. v_Result=%d v_Event=%d",
                 "gnssServer07_04PosCacheRespCb", int(fd), int(result), int(notification));
    printf("Client FD[%d] <- Server :: PosCache Resp  @ OSTick [%u] \n", int(fd),
           AgpsLinuxGetClockTicks());
    gnssServer05_01SendToClient(GNSS_SOCKET_POS_CACHE_SESSION_RESP, &notification,
                                sizeof notification, fd, connection, requestId);
}

void gnssServer07_05PosCacheRetrieveCb(uint32_t result, uint32_t handle,
                                       const GnmPosCacheAppRecord* p_Records, uint16_t count,
                                       uint32_t status) {
    static const char k_Name[] = "gnssServer07_05PosCacheRetrieveCb";
    int32_t fd = -1;
    uint32_t requestId = 0, connection = 0;
    if (!GnssServer03_06FindClientFdReqId(handle, &fd, &requestId, &connection)) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Invalid Handle!", k_Name);
        return;
    }
    if (p_Records == nullptr || count == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid data!", k_Name);
        return;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO,
                 "%s: sent for FD-%d. Response Status : %d, Number of Records %d v_Result=%d",
                 k_Name, int(fd), int(status), int(count), int(result));
    uint8_t* msg = static_cast<uint8_t*>(malloc(GNSS_POS_CACHE_DATA_LEN));
    if (msg == nullptr) return;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < GNSS_POS_CACHE_DATA_MAX_RECS
                               ? count - done
                               : GNSS_POS_CACHE_DATA_MAX_RECS;
        memset(msg, 0, GNSS_POS_CACHE_DATA_LEN);
        memcpy(msg, p_Records + done, n * sizeof(GnmPosCacheAppRecord));
        Hal_StoreLe16(msg + 12800, uint16_t(n));
        Hal_StoreLe32(msg + 12804, status);
        printf("Client FD[%d] <- Server :: PosCache Record@ OSTick [%u] \n", int(fd),
               AgpsLinuxGetClockTicks());
        gnssServer05_01SendToClient(GNSS_SOCKET_POS_CACHE_DATA, msg, GNSS_POS_CACHE_DATA_LEN, fd,
                                    connection, requestId);
        done += n;
    }
    free(msg);
}
