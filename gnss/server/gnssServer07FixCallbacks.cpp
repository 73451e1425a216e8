// Fix and measurement callbacks that the fix commands register with GNM; run on GNM's thread.
#include "gnssServer07FixCallbacks.h"

#include <cstdio>
#include <cstring>

#include "HalLittleEndian.h"
#include "PorticoClock.h"
#include "agpscodec.h"
#include "gnm05AppMeas.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

namespace {

struct Asker {
    int32_t fd;
    uint32_t requestId;
    uint32_t connection;
};

// The client and request id that own the session; false when the session has no live asker
// (stopped, or its client has left).
bool FindAsker(uint32_t handle, Asker* asker) {
    asker->fd = -1;
    asker->requestId = 0;
    asker->connection = 0;
    GnssServer03_06FindClientFdReqId(handle, &asker->fd, &asker->requestId, &asker->connection);
    return asker->fd != -1 && int32_t(asker->requestId) > 0;
}

void Send(const Asker& a, uint32_t command, const void* data, uint32_t length) {
    gnssServer05_01SendToClient(command, data, length, a.fd, a.connection, a.requestId);
}

}  // namespace

void gnssServer07_00NafUpdateCb(uint32_t status, uint32_t handle, GnmFixData fix) {
    static const char* const fn = "gnssServer07_00NafUpdateCb";
    Asker asker;
    if (!FindAsker(handle, &asker)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Update From Below layer Rejected!", fn);
        return;
    }
    if (status != 0) {
        Send(asker, GNSS_SOCKET_POSN_STATUS, &status, sizeof status);
        return;
    }
    if (fix.p_Data == nullptr || fix.u16_Length == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Update From Below layer Rejected!", fn);
        return;
    }
    if (fix.u32_DataKind == 0) {
        // GNM's text stays valid for the call, and the frame is encoded before the send returns.
        SocketNestedPayload nmea;
        memset(&nmea, 0, sizeof nmea);
        nmea.lead = uint8_t(fix.u32_NavStatus);
        nmea.data = static_cast<uint8_t*>(const_cast<void*>(fix.p_Data));
        nmea.length = fix.u16_Length;
        Send(asker, GNSS_SOCKET_NMEA_DATA, &nmea, sizeof nmea);
    } else if (fix.u32_DataKind == 1) {
        uint8_t nav[GNSS_NAVDATA_SIZE];
        memset(nav, 0, sizeof nav);
        const uint32_t n =
            fix.u16_Length < GNSS_NAVDATA_RECORD_SIZE ? fix.u16_Length : GNSS_NAVDATA_RECORD_SIZE;
        memcpy(nav, fix.p_Data, n);
        nav[GNSS_NAVDATA_RECORD_SIZE] = uint8_t(fix.u32_NavStatus);
        Send(asker, GNSS_SOCKET_NAVDATA, nav, sizeof nav);
    }
}

void gnssServer07_01GnssUpdateCb(uint32_t handle, uint32_t status, uint32_t updateType,
                                 const void* p_Data, uint32_t value) {
    static const char* const fn = "gnssServer07_01GnssUpdateCb";
    Asker asker;
    if (!FindAsker(handle, &asker)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Update From Below layer Rejected!", fn);
        return;
    }
    uint8_t record[GNSS_UPDT_DATA_SIZE];
    memset(record, 0, sizeof record);
    Hal_StoreLe32(record, value);
    Hal_StoreLe32(record + 4, updateType);
    if (status != 0) {
        Send(asker, GNSS_SOCKET_POSN_STATUS, &status, sizeof status);
    } else if (p_Data == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Update From Below layer Rejected!", fn);
        return;
    } else if (updateType == 4) {
        memcpy(record + 8, p_Data, sizeof(GnmAppMeasHeader));
    } else if (updateType == 16) {
        const GnmAppMeasList* list = static_cast<const GnmAppMeasList*>(p_Data);
        // The record has room for 40 satellites whatever count GNM reports; the count byte
        // says how many were copied.
        uint32_t count = list->p_Entries != nullptr ? list->v_Count : 0u;
        if (count > GNSS_UPDT_MAX_RECORDS) count = GNSS_UPDT_MAX_RECORDS;
        Hal_StoreLe32(record + 8, list->v_Time);
        record[12] = uint8_t(count);
        if (count != 0) memcpy(record + 16, list->p_Entries, count * GNSS_UPDT_RECORD_SIZE);
    } else {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Update Type!", fn);
        return;
    }
    printf("Client FD[%d] <- Server :: Updt Data      @ OSTick [%u] \n", int(asker.fd),
           AgpsLinuxGetClockTicks());
    Send(asker, GNSS_SOCKET_GNSS_UPDT_DATA, record, sizeof record);
}
