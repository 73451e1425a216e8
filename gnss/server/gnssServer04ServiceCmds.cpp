// Service start and stop: a request id gets its GNM handle at the start and loses it when the
// start fails or the service stops.
#include "gnm00ApiHandler.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServerTrace.h"

namespace {

uint32_t StartService(const SocketCommand* command, int32_t socket, const GnmClientTexts* texts) {
    uint32_t handle = 0;
    if (!GnssServer03_03MapRequestHandle(socket, command->requestId, &handle)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "***** No Handle available ******");
        return GNSS_STATUS_NO_AVAILABLE_HANDLE;
    }
    const uint32_t result = Gnm_ServiceStartReq(handle, texts);
    if (result != GNSS_STATUS_SUCCESS)
        GnssServer03_04UnMapRequestHandle(socket, command->requestId);
    return result;
}

}  // namespace

uint32_t gnssServer04_10ServiceStart(const SocketCommand* command, int32_t socket) {
    return StartService(command, socket, nullptr);
}

uint32_t gnssServer04_11ApplicationIdStart(const SocketCommand* command, int32_t socket) {
    // The dispatcher has checked that the payload holds the whole 196-byte record.
    return StartService(command, socket,
                        static_cast<const GnmClientTexts*>(command->payload->data));
}

uint32_t gnssServer04_12ServiceStop(const SocketCommand* command, int32_t socket) {
    const uint32_t handle = GnssServer03_29FindStartedHandle(socket, command->requestId);
    if (handle == 0) return GNSS_STATUS_INVALID_HANDLE;
    const uint32_t result = Gnm_ServiceStopReq(handle);
    if (result != GNSS_STATUS_SUCCESS) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "***** Service Stop Failed for Request Id [%d] ! ******",
                     int(command->requestId));
    }
    GnssServer03_04UnMapRequestHandle(socket, command->requestId);
    return result;
}
