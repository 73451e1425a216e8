// Hardware status and host capability callbacks that the host commands register with GNM; run
// on GNM's thread.
#include "gnssServer11HostCallbacks.h"

#include <cstdio>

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

void gnssServer11_01HostCapabilityCb(uint32_t status, uint32_t, const GnmHostCapability* cap) {
    static const char* const fn = "gnssServer11_01HostCapabilityCb";
    if (status != 0 || cap == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_ERROR,
                     "%s: Invalid Capability shared by GNM. Rejecting capability!", fn);
        return;
    }
    // Trimming the client's services and the reply come with the client capabilities.
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s :: %04X", fn, unsigned(cap->u32_ServiceMask));
}
