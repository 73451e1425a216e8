// GNSS_SOCKET_REGISTER_CLIENT: the client's capability and service masks, kept as sent, and the
// request for the host capability. The handling of single-holder capabilities and the reply to
// the client are not built yet.
#include <cstring>

#include "HalLittleEndian.h"
#include "gnm30HostCap.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer06TestMode.h"
#include "gnssServer11HostCallbacks.h"
#include "gnssServerTrace.h"

uint32_t gnssServer04_18RegisterClient(const SocketCommand* command, int32_t socket) {
    if (GnssServer03_07FindClientIndex(socket) < 0) return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    // The command table guarantees the 112 bytes.
    const uint8_t* payload = static_cast<const uint8_t*>(command->payload->data);
    const uint32_t masks[2] = {Hal_LoadLe32(payload), Hal_LoadLe32(payload + 4)};
    if (!GnssServer03_24SetClientMasks(socket, masks[0], masks[1]))
        return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    SERVER_TRACE(LBS_OSA_SEV_INFO,
                 "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: %X  Service Mask : %X",
                 unsigned(masks[0]), unsigned(masks[1]));
    // The test client alone needs nothing from the host; GNM answers on its own thread.
    if (masks[0] != GNSS_SERVER_CAP_TEST_MODE) {
        Gnm_RequestCapabilities(GnssServer03_19GetSocketHandle(socket),
                                gnssServer11_01HostCapabilityCb);
    }
    return GNSS_STATUS_SUCCESS;
}
