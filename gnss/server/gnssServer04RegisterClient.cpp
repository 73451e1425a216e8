// GNSS_SOCKET_REGISTER_CLIENT: the client's capability and service masks, the roles it is
// granted, and the request for the host capability, whose answer GNM sends through
// gnssServer11_01HostCapabilityCb.
#include "HalLittleEndian.h"
#include "gnm30HostCap.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer11Capability.h"
#include "gnssServer11HostCallbacks.h"
#include "gnssServerTrace.h"

uint32_t gnssServer04_18RegisterClient(const SocketCommand* command, int32_t socket) {
    const int32_t index = GnssServer03_07FindClientIndex(socket);
    if (index < 0) return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    // The command table guarantees the 112 bytes.
    const uint8_t* payload = static_cast<const uint8_t*>(command->payload->data);
    const uint32_t masks[2] = {Hal_LoadLe32(payload), Hal_LoadLe32(payload + 4)};
    SERVER_TRACE(LBS_OSA_SEV_INFO,
                 "GNSS_SOCKET_REGISTER_CLIENT:: Capability Mask: %X  Service Mask : %X",
                 unsigned(masks[0]), unsigned(masks[1]));
    // Stores both masks, the capability mask only once trimmed to the roles granted.
    const uint32_t status = GnssServer11_11HandleCapability(uint8_t(index), masks[0], masks[1]);
    // The test client alone needs nothing from the host; GNM answers on its own thread.
    uint32_t granted = 0;
    GnssServer03_25GetClientCapability(uint8_t(index), nullptr, &granted);
    if (granted != GNSS_SERVER_CAP_TEST_MODE) {
        Gnm_RequestCapabilities(GnssServer03_19GetSocketHandle(socket),
                                gnssServer11_01HostCapabilityCb);
    }
    return status;
}
