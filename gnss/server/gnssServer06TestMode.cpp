// Test-mode answers and the XO calibration commands.
#include "gnssServer06TestMode.h"

#include <cstring>

#include "HalLittleEndian.h"
#include "gnm06TestMode.h"
#include "gnm13Calib.h"
#include "gnssServer03ClientDB.h"
#include "gnssServer03Status.h"
#include "gnssServer05SendToClient.h"
#include "gnssServerTrace.h"

namespace {

// Payload bytes a store needs for its kind: the kind itself, and the kind's part.
uint32_t StoreLength(uint32_t kind) {
    switch (kind) {
        case GNM_XO_KIND_PG2:
            return 24;
        case GNM_XO_KIND_ME_ONLY:
            return 44;
        default:
            return 4;
    }
}

}  // namespace

void gnssServer06_00TmHwInitStatusCb(uint32_t, uint32_t, const GnmHwStatusReport* report) {
    gnssServer05_02SendToClientCapability(GNSS_SOCKET_HW_STATUS_RESP, report,
                                          report != nullptr ? sizeof *report : 0u,
                                          GNSS_SERVER_CAP_TEST_MODE);
}

void gnssServer06_01SendTMResponse(uint32_t type, const uint8_t* data, uint16_t length) {
    switch (type) {
        case GNM_TM_KIND_FRAME:
            gnssServer05_02SendToClientCapability(GNSS_SOCKET_RECV_ZX_CMD_RESP, data, length,
                                                  GNSS_SERVER_CAP_TEST_MODE);
            break;
        case GNM_TM_KIND_HW_NOK:
            gnssServer05_02SendToClientCapability(GNSS_SOCKET_HW_STATUS_ASYNC_NOK, nullptr, 0,
                                                  GNSS_SERVER_CAP_TEST_MODE);
            break;
        case GNM_TM_KIND_CALIB_READ:
            gnssServer05_02SendToClientCapability(GNSS_SOCKET_READ_XO_CALIB_RESP, data, length,
                                                  GNSS_SERVER_CAP_TEST_MODE);
            break;
        default:
            SERVER_TRACE(LBS_OSA_SEV_WARNING,
                         " GnssServ05_SendTMResponse : Invalid response type ");
            break;
    }
}

uint32_t gnssServer06_10StoreXoCalib(const SocketCommand* command, int32_t socket) {
    const SocketPayload* payload = command->payload;
    const uint32_t length = payload != nullptr ? payload->length : 0u;
    const uint8_t* p = payload != nullptr ? static_cast<const uint8_t*>(payload->data) : nullptr;
    if (length < 4 || p == nullptr) return GNSS_STATUS_INVALID_PARAMETER;
    const uint32_t kind = Hal_LoadLe32(p);
    if (length < StoreLength(kind)) return GNSS_STATUS_INVALID_PARAMETER;
    // The calibration is the chip's own: only the test client may change it.
    if (!GnssServer03_12ClientCapCheck(socket, GNSS_SERVER_CAP_TEST_MODE)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING,
                     "***** Client [%d] Not capable of Storing XO Calibration ******", int(socket));
        return GNSS_STATUS_UNSUPPORTED_SERVICE;
    }
    GnmXoCalibData record;
    memset(&record, 0, sizeof record);
    record.u32_Kind = kind;
    if (kind == GNM_XO_KIND_PG2) {
        memcpy(record.a_Wp, p + 4, sizeof record.a_Wp);
        memcpy(record.a_Me, p + 12, sizeof record.a_Me);
    } else if (kind == GNM_XO_KIND_ME_ONLY) {
        memcpy(record.a_MeOnly, p + 24, sizeof record.a_MeOnly);
    } else {
        return GNSS_STATUS_SUCCESS;
    }
    Gnm_StoreCalibData(&record);
    return GNSS_STATUS_SUCCESS;
}

uint32_t gnssServer06_11ReadXoCalib(const SocketCommand*, int32_t) {
    Gnm_TMRegisterCb(gnssServer06_01SendTMResponse);
    Gnm_ReadCalibData();
    return GNSS_STATUS_SUCCESS;
}

uint32_t gnssServer06_12SendZxCmd(const SocketCommand* command, int32_t socket) {
    // Raw frames reach the chip unchecked and its answers go to the test client, so only that
    // client may send them.
    if (!GnssServer03_12ClientCapCheck(socket, GNSS_SERVER_CAP_TEST_MODE)) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "***** Client [%d] Not capable of Test Mode ******",
                     int(socket));
        return GNSS_STATUS_UNSUPPORTED_SERVICE;
    }
    Gnm_TMRegisterCb(gnssServer06_01SendTMResponse);
    const SocketPayload* p = command->payload;
    return Gnm_TMSendRawZx(p != nullptr ? static_cast<const uint8_t*>(p->data) : nullptr,
                           p != nullptr ? uint16_t(p->length) : uint16_t(0));
}

uint32_t gnssServer06_13TmHwStatus(const SocketCommand*, int32_t) {
    Gnm_TMGetHWReadyStatus(gnssServer06_00TmHwInitStatusCb);
    return GNSS_STATUS_SUCCESS;
}
