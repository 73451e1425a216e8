// The data-connection clients' calls (on their threads: check, copy, post) and the events LSIM
// raises to them (on LSIM's thread).
#include "lsim09dc.h"

#include <cstring>

#include "lsim01gnsapi.h"
#include "lsim01main.h"

std::atomic<GnsDcCallback> vg_GnsDcCallback{nullptr};
std::atomic<GnsDcCallback> vg_GnsEpdnCallback{nullptr};

namespace {

// The two clients differ only in their slot, their refusal text and the flag their messages
// carry; the normal client also traces an empty PDU, the emergency-PDN client drops it silently.
struct DcClient {
    std::atomic<GnsDcCallback>& slot;
    LsimGnsClient client;
    uint8_t epdn;
};
const DcClient k_Dc{vg_GnsDcCallback, LSIM_GNS_CLIENT_DATA_CONN, 0u};
const DcClient k_Epdn{vg_GnsEpdnCallback, LSIM_GNS_CLIENT_EPDN, 1u};

bool Registered(const DcClient& c, const char* p_Function) {
    if (c.slot.load() != nullptr) return true;
    lsim0_13TraceNotRegistered(c.client, p_Function, LBS_OSA_SEV_WARNING);
    return false;
}

bool DataGiven(const DcClient& c, const uint8_t* p_Data, uint32_t length, const char* p_Function) {
    if (p_Data != nullptr && length != 0u) return true;
    if (c.epdn == 0u) LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Invalid Pdu/Length!", p_Function);
    return false;
}

// An exact-length copy of the caller's bytes, kept for the call.
uint8_t* CopyData(LsimGnsCall* p_Call, const uint8_t* p_Data, uint32_t length) {
    uint8_t* p_Copy = LSIM_GNS_ALLOC(p_Call, uint8_t, length);
    if (p_Copy != nullptr) memcpy(p_Copy, p_Data, length);
    return p_Copy;
}

void LinkRsp(const DcClient& c, uint32_t type, uint32_t handle, uint32_t error,
             const char* p_Function) {
    if (!Registered(c, p_Function)) return;
    LsimGnsCall call{};
    if (type == LSIM_DC_RSP_CONNECTED) {
        GnsLsimTcpIpConnectCnf* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimTcpIpConnectCnf, 1);
        if (p_Msg != nullptr) {
            p_Msg->v_SuplHandle = handle;
            p_Msg->v_Epdn = c.epdn;
        }
        lsim0_11GnsPost(&call, GNS_LSIM_TCPIP_CONNECT_CNF);
    } else if (type == LSIM_DC_RSP_CONNECT_ERROR) {
        GnsLsimTcpIpConnectErr* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimTcpIpConnectErr, 1);
        if (p_Msg != nullptr) {
            p_Msg->v_SuplHandle = handle;
            p_Msg->v_Error = error;
            p_Msg->v_Epdn = c.epdn;
        }
        lsim0_11GnsPost(&call, GNS_LSIM_TCPIP_CONNECT_ERR);
    } else if (type <= LSIM_DC_RSP_DISCONNECTED_LAST) {
        GnsLsimTcpIpDisconnectInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimTcpIpDisconnectInd, 1);
        if (p_Msg != nullptr) {
            p_Msg->v_SuplHandle = handle;
            p_Msg->v_Epdn = c.epdn;
        }
        lsim0_11GnsPost(&call, GNS_LSIM_TCPIP_DISCONNECT_IND);
    } else {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s:Unsupported Response Type %u!", p_Function,
                   unsigned(type));
    }
}

void SuplPdu(const DcClient& c, uint32_t handle, const uint8_t* p_Data, uint32_t length,
             const char* p_Function) {
    if (!Registered(c, p_Function) || !DataGiven(c, p_Data, length, p_Function)) return;
    LsimGnsCall call{};
    GnsLsimReceiveDataInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimReceiveDataInd, 1);
    uint8_t* p_Copy = CopyData(&call, p_Data, length);
    if (p_Msg != nullptr) {
        p_Msg->v_SuplHandle = handle;
        p_Msg->v_Length = length;
        p_Msg->p_Data = p_Copy;
        p_Msg->v_Epdn = c.epdn;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_RECEIVE_DATA_IND);
}

void SuplInit(const DcClient& c, const uint8_t* p_Data, uint32_t length, uint8_t value,
              const char* p_Function) {
    if (!Registered(c, p_Function) || !DataGiven(c, p_Data, length, p_Function)) return;
    LsimGnsCall call{};
    GnsLsimSuplInitInd* p_Msg = LSIM_GNS_ALLOC(&call, GnsLsimSuplInitInd, 1);
    uint8_t* p_Copy = CopyData(&call, p_Data, length);
    if (p_Msg != nullptr) {
        p_Msg->v_Length = length;
        p_Msg->p_Data = p_Copy;
        p_Msg->v_Epdn = c.epdn;
        p_Msg->v_Value = value;
    }
    lsim0_11GnsPost(&call, GNS_LSIM_SUPL_INIT_IND);
}

}  // namespace

uint8_t GNS_DcInitialize(GnsDcCallback p_Callback) {
    lsim0_12GnsRegister(vg_GnsDcCallback, p_Callback, __func__);
    return 1;
}

uint8_t GNS_EpdnInitialize(GnsDcCallback p_Callback) {
    lsim0_12GnsRegister(vg_GnsEpdnCallback, p_Callback, __func__);
    return 1;
}

bool GNS_IsEpdnRegistered(void) {
    return vg_GnsEpdnCallback.load() != nullptr;
}

void GNS_DcLinkRsp(uint32_t type, uint32_t suplHandle, uint32_t error) {
    LinkRsp(k_Dc, type, suplHandle, error, __func__);
}

void GNS_EpdnLinkRsp(uint32_t type, uint32_t suplHandle, uint32_t error) {
    LinkRsp(k_Epdn, type, suplHandle, error, __func__);
}

void GNS_DcSuplPdu(uint32_t suplHandle, const uint8_t* p_Data, uint32_t length) {
    SuplPdu(k_Dc, suplHandle, p_Data, length, __func__);
}

void GNS_EpdnSuplPdu(uint32_t suplHandle, const uint8_t* p_Data, uint32_t length) {
    SuplPdu(k_Epdn, suplHandle, p_Data, length, __func__);
}

void GNS_DcSuplInit(const uint8_t* p_Data, uint32_t length, uint8_t value) {
    SuplInit(k_Dc, p_Data, length, value, __func__);
}

void GNS_EpdnSuplInit(const uint8_t* p_Data, uint32_t length, uint8_t value) {
    SuplInit(k_Epdn, p_Data, length, value, __func__);
}

void lsim09_10RaiseDcEvent(uint8_t epdn, uint32_t event, uint32_t length, void* p_Data,
                           const char* p_Function) {
    const DcClient& c = epdn == 1u ? k_Epdn : k_Dc;
    lsim0_14GnsRaise(c.slot, c.client, p_Function, event, length, p_Data);
}
