// Callbacks of location services (and GNM's network-initiated event callback) that turn a
// request or a notification into a message for the client holding the role.
#include "gnssServer08Callbacks.h"

#include <cstdint>
#include <cstring>

#include "HalLittleEndian.h"
#include "agpscodec.h"
#include "gnssServer05SendToClient.h"
#include "gnssServer11Capability.h"
#include "gnssServerTrace.h"
#include "lsim01gnsapi.h"
#include "lsim05notif.h"

std::atomic<GnssServerNotifSink> g_NotificationCb{nullptr};

namespace {

using namespace lsimnotif;

// Offsets in the client message.
enum : uint32_t {
    k_MsgKind = 0,
    k_MsgHandle = 4,
    k_MsgType = 8,
    k_MsgServiceType = 9,
    k_MsgRequestorIdEnc = 10,
    k_MsgRequestorId = 11,
    k_MsgClientNameEnc = 86,
    k_MsgClientName = 87,
    k_MsgThirdTextEnc = 154,
    k_MsgThirdText = 155,
    k_MsgIdentifier = 230,
    k_MsgByte13 = 296,
    k_MsgByte14 = 300,
    k_MsgOrigin = 304,
    k_MsgTimeoutS = 308,
};

constexpr uint32_t k_RequestorIdField = 75;
constexpr uint32_t k_ClientNameField = 67;
constexpr uint32_t k_ThirdTextField = 75;
constexpr uint32_t k_IdentifierBytes = 64;

void BuildNotification(const uint8_t* rec, uint8_t* msg) {
    msg[k_MsgKind] = 1;
    Hal_StoreLe32(msg + k_MsgHandle, Hal_LoadLe32(rec + k_RecHandle));
    msg[k_MsgType] = rec[k_RecType];
    msg[k_MsgServiceType] = rec[k_RecServiceType];
    const uint32_t requestorEnc = Hal_LoadLe32(rec + k_RecRequestorIdEnc);
    const uint32_t clientEnc = Hal_LoadLe32(rec + k_RecClientNameEnc);
    const uint32_t thirdEnc = Hal_LoadLe32(rec + k_RecThirdTextEnc);
    msg[k_MsgRequestorIdEnc] = uint8_t(requestorEnc);
    gnssServer08_43FormatNotifParam(msg + k_MsgRequestorId, rec + k_RecRequestorId, requestorEnc,
                                    rec[k_RecRequestorIdLen], k_RequestorIdField);
    msg[k_MsgClientNameEnc] = uint8_t(clientEnc);
    gnssServer08_43FormatNotifParam(msg + k_MsgClientName, rec + k_RecClientName, clientEnc,
                                    rec[k_RecClientNameLen], k_ClientNameField);
    msg[k_MsgThirdTextEnc] = uint8_t(thirdEnc);
    gnssServer08_43FormatNotifParam(msg + k_MsgThirdText, rec + k_RecThirdText, thirdEnc,
                                    rec[k_RecThirdTextLen], k_ThirdTextField);
    memcpy(msg + k_MsgIdentifier, rec + k_RecIdentifier, k_IdentifierBytes);
    Hal_StoreLe32(msg + k_MsgByte13, rec[k_RecPassOn1]);
    Hal_StoreLe32(msg + k_MsgByte14, rec[k_RecPassOn2]);
    Hal_StoreLe32(msg + k_MsgOrigin, Hal_LoadLe32(rec + k_RecOrigin));
    Hal_StoreLe32(msg + k_MsgTimeoutS, Hal_LoadLe32(rec + k_RecTimeoutS));
}

// The checks both information requests make before they are passed on.
bool InfoRequestValid(const char* fn, uint32_t requestType, uint32_t present, const void* p_Data) {
    if (p_Data == nullptr || present == 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Parameter", fn);
        return false;
    }
    if (requestType != 0) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Req Type", fn);
        return false;
    }
    return true;
}

}  // namespace

void gnssServer08_43FormatNotifParam(uint8_t* p_Field, const uint8_t* p_Text, uint32_t encoding,
                                     uint32_t length, uint32_t fieldSize) {
    if (p_Field == nullptr || p_Text == nullptr || fieldSize < 2) return;
    const uint32_t text = fieldSize - 1;  // the bytes after the length byte
    const uint32_t copy = length < text ? length : text;
    memcpy(p_Field + 1, p_Text, copy);
    if (encoding == 2 || encoding == 3 || encoding == 5) {
        p_Field[fieldSize - 1] = 0;
        const void* zero = memchr(p_Field + 1, 0, text);
        p_Field[0] = uint8_t(static_cast<const uint8_t*>(zero) - (p_Field + 1));
    } else {
        p_Field[0] = uint8_t(length);
    }
}

void gnssServer08_01NafNotifCb(const uint8_t* p_Record) {
    static const char* const fn = "gnssServer08_01NafNotifCb";
    if (p_Record == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Parameter", fn);
        return;
    }
    const GnssServerNotifSink p_Sink = g_NotificationCb.load();
    if (p_Sink == nullptr) {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Callback not registered", fn);
        return;
    }
    uint8_t msg[GNSS_SERVER_NOTIF_MSG_BYTES] = {};
    const uint32_t kind = Hal_LoadLe32(p_Record + k_RecKind);
    if (kind == 1) {
        SERVER_TRACE(LBS_OSA_SEV_INFO, "%s : Encoding Type : Client Name - %d Requestor Id - %d",
                     fn, int(Hal_LoadLe32(p_Record + k_RecClientNameEnc)),
                     int(Hal_LoadLe32(p_Record + k_RecRequestorIdEnc)));
        BuildNotification(p_Record, msg);
    } else if (kind == 2) {
        // A modem notification: its type and positioning method.
        const uint32_t type = Hal_LoadLe32(p_Record + 4);
        const uint32_t method = Hal_LoadLe32(p_Record + 8);
        SERVER_TRACE(LBS_OSA_SEV_INFO, "%s : Modem Notif Type - %d Pos Method - %d", fn, int(type),
                     int(method));
        msg[0] = 2;
        msg[4] = uint8_t(type);
        msg[5] = uint8_t(method);
    } else {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s : Incorrect Notification", fn);
        return;
    }
    p_Sink(msg, sizeof msg);
}

void gnssServer08_03NotificationCb(const uint8_t* p_Msg, uint32_t length) {
    gnssServer05_02SendToClientCapability(GNSS_SOCKET_NOTIFICATION, p_Msg, length,
                                          GNSS_CAP_NOTIFICATION);
}

void gnssServer08_42RegisterNotifCb(GnssServerNotifSink p_Sink) {
    g_NotificationCb.store(p_Sink);
    GNS_NotificationInitialize(p_Sink != nullptr ? gnssServer08_01NafNotifCb : nullptr);
}

void gnssServer08_02OsAsstCb(uint32_t type) {
    if (type == E_gnsAsst_OS_REF_LOCATION) {
        gnssServer05_02SendToClientCapability(GNSS_SOCKET_REFERENCE_LOCATION_REQ, nullptr, 0,
                                              GNSS_CAP_REF_POS);
    } else if (type == E_gnsAsst_OS_REF_TIME) {
        gnssServer05_02SendToClientCapability(GNSS_SOCKET_REFERENCE_TIME_REQ, nullptr, 0,
                                              GNSS_CAP_REF_TIME);
    } else {
        SERVER_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid Assistance Type! - %d",
                     "gnssServer08_02OsAsstCb", int(type));
    }
}

void gnssServer08_04EventNotifCb(uint32_t result) {
    SERVER_TRACE(LBS_OSA_SEV_INFO, "%s:  Result %d", "gnssServer08_04EventNotifCb", int(result));
    // The codec carries this message's one byte in place of the data pointer.
    const uintptr_t byte = result & 0xFFu;
    gnssServer05_02SendToClientCapability(
        GNSS_SOCKET_NI_NOTIFICATION, reinterpret_cast<const void*>(byte), 1, GNSS_CAP_NI_CLIENT);
}

void gnssServer08_05NafSimInfoCb(void) {
    gnssServer05_02SendToClientCapability(GNSS_SOCKET_ACTIVE_SIM_INFO_REQ, nullptr, 0,
                                          GNSS_CAP_SIM_SELECTION);
}

void gnssServer08_06GnsCellInfoCb(uint32_t requestType, uint32_t present, void* p_Data) {
    if (!InfoRequestValid("gnssServer08_06GnsCellInfoCb", requestType, present, p_Data)) return;
    // The request's SIM byte follows its u32 mask.
    const uint8_t sim = static_cast<const uint8_t*>(p_Data)[4];
    gnssServer05_02SendToClientCapability(GNSS_SOCKET_MOBILE_INFO_REQ, &sim, 1,
                                          GNSS_CAP_MOBILE_INFO);
}

void gnssServer08_07GnsWlInfoCb(uint32_t requestType, uint32_t present, void* p_Data) {
    if (!InfoRequestValid("gnssServer08_07GnsWlInfoCb", requestType, present, p_Data)) return;
    gnssServer05_02SendToClientCapability(GNSS_SOCKET_WIRELESS_NETWORK_INFO_REQ, nullptr, 0,
                                          GNSS_CAP_WIRELESS);
}

uint32_t gnssServer08_24SendUserResp(uint32_t handle, uint32_t answer) {
    GNS_NotificationUserAnswer(answer & 0xFFu, handle);
    return 0;
}
