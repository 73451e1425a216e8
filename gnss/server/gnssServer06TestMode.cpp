#include "gnssServer06TestMode.h"

#include "gnm06TestMode.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

uint32_t gnssServer06_10SendZxCmd(const SocketCommand* command, int32_t socket) {
    // Raw frames reach the chip unchecked and its answers go to the test client, so only that
    // client may send them.
    if (!GnssServer03_12ClientCapCheck(socket, GNSS_CAPABILITY_TEST_MODE_BIT)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "***** Client [%d] Not capable of Test Mode ******",
                     int(socket));
        return GNSS_STATUS_UNSUPPORTED_SERVICE;
    }
    Gnm_TMRegisterCb(gnssServer06_01SendTMResponse);
    const SocketPayload* p = command->payload;
    return Gnm_TMSendRawZx(p != nullptr ? static_cast<const uint8_t*>(p->data) : nullptr,
                           p != nullptr ? uint16_t(p->length) : uint16_t(0));
}

uint32_t gnssServer06_11TmHwStatus(const SocketCommand*, int32_t) {
    Gnm_TMGetHWReadyStatus(gnssServer06_00TmHwInitStatusCb);
    return GNSS_STATUS_SUCCESS;
}

void gnssServer06_00TmHwInitStatusCb(uint32_t, uint32_t, const GnmHwStatusReport* report) {
    gnssServer05_02SendToClientCapability(GNSS_SOCKET_HW_STATUS_RESP, report,
                                          report != nullptr ? sizeof *report : 0u,
                                          GNSS_CAPABILITY_TEST_MODE_BIT);
}

void gnssServer06_01SendTMResponse(uint32_t type, const uint8_t* data, uint16_t length) {
    switch (type) {
        case 0:
            gnssServer05_02SendToClientCapability(GNSS_SOCKET_RECV_ZX_CMD_RESP, data, length,
                                                  GNSS_CAPABILITY_TEST_MODE_BIT);
            break;
        case 2:
            gnssServer05_02SendToClientCapability(GNSS_SOCKET_HW_STATUS_ASYNC_NOK, nullptr, 0,
                                                  GNSS_CAPABILITY_TEST_MODE_BIT);
            break;
        case 3:
            gnssServer05_02SendToClientCapability(GNSS_SOCKET_READ_XO_CALIB_RESP, data, length,
                                                  GNSS_CAPABILITY_TEST_MODE_BIT);
            break;
        default:
            SERVER_TRACE(LBS_OSA_SEV_WARNING,
                         " GnssServ05_SendTMResponse : Invalid response type ");
            break;
    }
}
