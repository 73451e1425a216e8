// GNSS_SOCKET_REGISTER_CLIENT: the client's capability and service masks, kept as sent. The
// handling of single-holder capabilities and the host-capability answer are not built yet.
#include <cstring>

#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServerTrace.h"

uint32_t gnssServer04_13RegisterClient(const SocketCommand* command, int32_t socket) {
    if (GnssServer03_07FindClientIndex(socket) < 0) return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    // The command table guarantees the 112 bytes.
    uint32_t masks[2];
    memcpy(masks, command->payload->data, sizeof masks);
    if (!GnssServer03_24SetClientMasks(socket, masks[0], masks[1]))
        return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    SERVER_TRACE(LBS_OSA_SEV_INFO,
                 "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: %X  Service Mask : %X",
                 unsigned(masks[0]), unsigned(masks[1]));
    return GNSS_STATUS_SUCCESS;
}
