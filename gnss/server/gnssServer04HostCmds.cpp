// Host-side commands: host power and battery, GNSS on and off, aiding data
// deletion, the hardware status request and the cell information GNM cannot take.
#include "HalLittleEndian.h"
#include "gnm00ApiHandler.h"
#include "gnm30HostCap.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer11HostCallbacks.h"
#include "gnssServerTrace.h"

namespace {

// A little-endian u32 of the payload; the command table has checked its size.
uint32_t PayloadU32(const SocketCommand* command, uint32_t offset) {
    return Hal_LoadLe32(static_cast<const uint8_t*>(command->payload->data) + offset);
}

}  // namespace

uint32_t gnssServer08_21CellInfoInd(const SocketCommand*, int32_t) {
    SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: only AMIL can provide Cell Info",
                 "gnssServer08_21CellInfoInd");
    return GNSS_STATUS_UNSUPPORTED_SERVICE;
}

uint32_t gnssServer04_30DeleteAidingData(const SocketCommand* command, int32_t) {
    const uint32_t mask = PayloadU32(command, 0);
    SERVER_TRACE(LBS_OSA_SEV_INFO, "GNSS_SOCKET_DELETE_AIDING_DATA : Fields to Delete %0x",
                 unsigned(mask));
    Gnm_ClearGNSSCache(mask);
    return GNSS_STATUS_SUCCESS;
}

uint32_t gnssServer04_31DisableGnss(const SocketCommand*, int32_t) {
    Gnm_DisableGnssPositioning();
    return GNSS_STATUS_SUCCESS;
}

uint32_t gnssServer04_32EnableGnss(const SocketCommand*, int32_t) {
    Gnm_EnableGnssPositioning();
    return GNSS_STATUS_SUCCESS;
}

uint32_t gnssServer04_33HwStatus(const SocketCommand*, int32_t socket) {
    return Gnm_GetHWReadyStatus(GnssServer03_19GetSocketHandle(socket),
                                gnssServer11_00HwInitStatusCb);
}

uint32_t GnssServer11_12HandleHostPwrStatus(const SocketCommand* command, int32_t) {
    const uint32_t state = PayloadU32(command, 0);
    return Gnm_SetHostPowerStatus(state <= 1 ? state : 2u);
}

uint32_t gnssServer11_12HandleBatteryStatus(const SocketCommand* command, int32_t) {
    uint32_t level = PayloadU32(command, 0);
    uint32_t mode = PayloadU32(command, 4);
    if (level < 1 || level > 4) level = 0;
    if (mode < 1 || mode > 2) mode = 0;
    return Gnm_SetBatteryStatus(level, mode);
}
