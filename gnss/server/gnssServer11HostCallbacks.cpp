// Hardware status and host capability callbacks that the host commands register with GNM; run
// on GNM's thread.
#include "gnssServer11HostCallbacks.h"

#include <cstdio>
#include <cstring>

#include "HalLittleEndian.h"
#include "PorticoClock.h"
#include "agpscodec.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

void gnssServer11_00HwInitStatusCb(uint32_t status, uint32_t socketHandle,
                                   const GnmHwStatusReport* report) {
    if (status != 0 || report == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Get HW Init Status Error - %d",
                     "gnssServer11_00HwInitStatusCb", int(status));
        return;
    }
    // A client that has left gets connection 0, which the transmitter drops.
    int32_t fd = -1;
    uint32_t connection = 0;
    GnssServer03_20FindSocketHandle(socketHandle, &fd, &connection);
    printf("Client FD[%d] <- Server :: Hardware Init Status     @ OSTick [%u] \n", int(fd),
           AgpsLinuxGetClockTicks());
    gnssServer05_01SendToClient(GNSS_SOCKET_HW_STATUS_RESP, report, sizeof *report, fd, connection,
                                1u);
}

void gnssServer11_01HostCapabilityCb(uint32_t status, uint32_t socketHandle,
                                     const GnmHostCapability* cap) {
    static const char* const fn = "gnssServer11_01HostCapabilityCb";
    if (status != 0 || cap == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR,
                     "%s: Invalid Capability shared by GNM. Rejecting capability!", fn);
        return;
    }
    int32_t fd = -1;
    uint32_t connection = 0;
    GnssServer03_20FindSocketHandle(socketHandle, &fd, &connection);
    uint32_t capabilityMask = 0;
    uint32_t serviceMask = 0;
    // The trimming happens under the table's lock, for the client that asked only.
    const uint32_t hostServices = cap->u32_ServiceMask;
    if (connection == 0 || !GnssServer03_27TrimClientServices(fd, connection, hostServices,
                                                              &capabilityMask, &serviceMask)) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR, "%s: Index Not found for FD: [%d]!!", fn, int(fd));
        return;
    }
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s :: %04X", fn, unsigned(hostServices));
    uint8_t reply[GNSS_SERVER_CAP_RSP_BYTES] = {};
    Hal_StoreLe32(reply, capabilityMask);
    Hal_StoreLe32(reply + 4, serviceMask);
    memcpy(reply + 8, cap->a_HostVersion, sizeof cap->a_HostVersion);
    if ((serviceMask & 0x2u) != 0) {
        Hal_StoreLe16(reply + 108, cap->u16_ServiceNum1);
        Hal_StoreLe16(reply + 110, cap->u16_ServiceNum2);
    }
    printf("Client FD[%d] <- Server :: Client Capability     @ OSTick [%u] \n", int(fd),
           AgpsLinuxGetClockTicks());
    gnssServer05_01SendToClient(GNSS_SOCKET_CLIENT_CAP_RSP, reply, sizeof reply, fd, connection,
                                1u);
}
