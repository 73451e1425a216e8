// Configuration commands: all but the SLP address need the client's configuration capability.
#include "HalLittleEndian.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer04ProcessCmd.h"
#include "gnssServer09Config.h"
#include "gnssServerTrace.h"

namespace {

const uint8_t* Payload(const SocketCommand* command) {
    // The dispatcher has checked that the payload holds the whole record.
    return static_cast<const uint8_t*>(command->payload->data);
}

bool MayConfigure(int32_t socket, const char* text) {
    if (GnssServer03_12ClientCapCheck(socket, GNSS_CAP_CONFIG)) return true;
    SERVER_TRACE(LBS_OSA_SEV_WARNING, text, int(socket));
    return false;
}

}  // namespace

uint32_t gnssServer04_20ConfigSet(const SocketCommand* command, int32_t socket) {
    if (!MayConfigure(socket, "***** Client [%d] Not capable of Changing Configurations ******"))
        return GNSS_STATUS_UNSUPPORTED_SERVICE;
    const uint8_t* wire = Payload(command);
    switch (command->command) {
        case GNSS_SOCKET_SET_USER_CONFIG:
            return gnssServer09_10SetUserConfig(wire);
        case GNSS_SOCKET_SET_PLTFM_CONFIG:
            return gnssServer09_11SetPlatConfig(wire);
        case GNSS_SOCKET_SET_LOG_CONFIG:
            return gnssServer09_12SetTraceModConfig(wire);
        case GNSS_SOCKET_SET_TALOG_CONFIG:
            return gnssServer09_18SetTaModTraceConfig(wire);
        case GNSS_SOCKET_SET_SYS_LOG_CONFIG:
            return gnssServer09_13SetTraceSysConfig(wire);
        case GNSS_SOCKET_SET_SYS_TALOG_CONFIG:
            return gnssServer09_17SetSysTaTraceConfig(wire);
        case GNSS_SOCKET_SET_MELOG_CONFIG:
            return gnssServer09_16SetMeTraceConfig(wire);
        default:
            return GNSS_STATUS_UNSUPPORTED_SERVICE;
    }
}

uint32_t gnssServer04_21SetSlpInfo(const SocketCommand* command, int32_t) {
    return gnssServer09_15SetSlpAddress(Payload(command));
}

uint32_t gnssServer04_22GetConfig(const SocketCommand* command, int32_t socket) {
    if (!MayConfigure(socket, "***** Client [%d] Not capable of Getting Configurations ******"))
        return GNSS_STATUS_UNSUPPORTED_SERVICE;
    const uint8_t* p = Payload(command);
    return gnssServer09_14GetConfig(socket, Hal_LoadLe32(p));
}
