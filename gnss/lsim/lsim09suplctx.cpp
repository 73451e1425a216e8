// SUPL context operations on LSIM's thread: link open and close through the data-connection
// clients with their timers, data sends, deletion, the stop of a context's GNM session, lookups.
#include "lsim09suplctx.h"

#include <cstring>

#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim09dc.h"
#include "lsim09supl.h"

namespace {

bool ValidIndex(uint8_t index, const char* p_Function) {
    if (index < LSIM_NUM_SUPL_CONTEXTS) return true;
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid SessionIndex %d", p_Function, int(index));
    return false;
}

}  // namespace

void lsim9_29EstablishTcpIpSession(uint8_t index) {
    if (!ValidIndex(index, __func__)) return;
    LsimSuplContext& c = s_LsimupSupl[index];
    GnsDcLinkReq req{};
    req.v_Request = LSIM_DC_LINK_OPEN;
    req.v_SuplHandle = c.v_SuplHandle;
    req.v_Secure = (g_LsimUserConfig.u32_Capabilities & GNM_LSIM_CAP_TLS) != 0 ? 1u : 0u;
    req.v_LinkOption = c.v_LinkOption;
    const size_t len = strnlen(c.a_ServerAddress, LSIM_DC_ADDRESS_SIZE - 1u);
    memcpy(req.a_Address, c.a_ServerAddress, len);
    req.v_AddressType = c.v_AddressType;
    req.v_AddressLen = uint8_t(len);
    req.v_Port = c.v_Port;
    LSIM_TRACE(LBS_OSA_SEV_INFO,
               "%s: Handle:0x%X, Index:%d, Secure %d, AddrType:%d, Port:%d, Addr:%s", __func__,
               unsigned(req.v_SuplHandle), int(index), int(req.v_Secure), int(req.v_AddressType),
               int(req.v_Port), req.a_Address);
    c.v_ConnState = LSIM_SUPL_WAIT_CONNECT_RSP;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:E_gnsDC_LINK_REQ (OPEN) --> GNS :: %s",
               c.v_Epdn == 1u ? "EPDN" : "NORMAL");
    lsim09_10RaiseDcEvent(c.v_Epdn, E_gnsDC_LINK_REQ, sizeof req, &req, __func__);
    AgpsFsmStartTimer(c.v_Epdn == 1u ? LSIMUP_EPDN_CONNECT_EXPIRY : LSIMUP_CONNECT_TIMER_EXPIRY,
                      LSIM_SUPL_CONNECT_TIMEOUT_MS);
}

void lsim9_30DisconnectTcpIpSession(uint8_t index) {
    if (index >= LSIM_NUM_SUPL_CONTEXTS || s_LsimupSupl[index].v_Active == 0u) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Invalid SessionIndex %d", __func__, int(index));
        return;
    }
    LsimSuplContext& c = s_LsimupSupl[index];
    const uint32_t timer =
        c.v_Epdn == 1u ? LSIMUP_EPDN_DISCONNECT_EXPIRY : LSIMUP_DISCONNECT_TIMER_EXPIRY;
    AgpsFsmStopTimer(timer);
    GnsDcLinkReq req{};
    req.v_Request = LSIM_DC_LINK_CLOSE;
    req.v_SuplHandle = c.v_SuplHandle;
    lsim09_10RaiseDcEvent(c.v_Epdn, E_gnsDC_LINK_REQ, sizeof req, &req, __func__);
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: SUPL Handle=0x%x", __func__, unsigned(c.v_SuplHandle));
    c.v_ConnState = LSIM_SUPL_WAIT_DISCONNECT_RSP;
    AgpsFsmStartTimer(timer, LSIM_SUPL_DISCONNECT_TIMEOUT_MS);
}

void lsim3_03SendDataReq(uint32_t suplHandle, const uint8_t* p_Data, uint32_t length,
                         uint8_t epdn) {
    GnsDcSendDataReq req{};
    req.v_SuplHandle = suplHandle;
    req.p_Data = p_Data;
    req.v_Length = length;
    lsim09_10RaiseDcEvent(epdn, E_gnsDC_SEND_DATA_REQ, sizeof req, &req, __func__);
}

void lsim1_51DeleteSuplContext(uint8_t index) {
    if (!ValidIndex(index, __func__) || s_LsimupSupl[index].v_Active == 0u) return;
    LsimSuplContext& c = s_LsimupSupl[index];
    memset(c.a_ServerAddress, 0, sizeof c.a_ServerAddress);
    c.v_Port = LSIM_SLP_DEFAULT_PORT;
    c.v_Active = 0;
    c.v_SuplHandle = LSIM_SUPL_HANDLE_FREE;
    c.v_ConnState = LSIM_SUPL_IDLE;
    c.v_SessionKind = LSIM_SUPL_KIND_NONE;
    c.v_KindDetail = LSIM_SUPL_KIND_DETAIL_NONE;
    if (vg_LSIMUP_Supl_Count == 0u)
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Supl Count already 0!", __func__);
    else
        --vg_LSIMUP_Supl_Count;
}

void lsim05_14StopActiveGnmSession(uint8_t index) {
    if (!ValidIndex(index, __func__)) return;
    const LsimSuplContext& c = s_LsimupSupl[index];
    if (c.v_Active == 0u) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Supl Session [%d] Not Active", __func__, int(index));
        return;
    }
    if (c.v_Triggered != 0u) {
        GnmLsimTrigSessionMsg* p_Stop =
            static_cast<GnmLsimTrigSessionMsg*>(PORTICO_CALLOC(1, sizeof(GnmLsimTrigSessionMsg)));
        if (p_Stop == nullptr) return;
        p_Stop->v_SessionId = c.v_GnmSessionId;
        p_Stop->v_SessionType = c.v_SessionKind;
        p_Stop->v_Value = 4u;  // cause: stopped by the network side
        lsim0_07SendToGnm(LSIM_GNM_TRIGGERED_STOP_IND, "LSIM_GNM_TRIGGERED_STOP_IND", p_Stop);
    } else if (c.v_SessionKind == LSIM_SUPL_KIND_MO) {
        LsimGnmMoAbortInd* p_Abort =
            static_cast<LsimGnmMoAbortInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmMoAbortInd)));
        if (p_Abort == nullptr) return;
        p_Abort->v_SessionId = c.v_GnmSessionId;
        p_Abort->v_Reason = 1u;
        lsim0_07SendToGnm(LSIM_GNM_MO_ABORT_IND, "LSIM_GNM_MO_ABORT_IND", p_Abort);
    }
}

int8_t lsim9_47GetSuplInstIndex(uint32_t suplHandle) {
    for (uint8_t i = 0; i < LSIM_NUM_SUPL_CONTEXTS; ++i)
        if (s_LsimupSupl[i].v_SuplHandle == suplHandle) return int8_t(i);
    return -1;
}

int8_t lsim9_48FindSuplContext(LsimSuplLookup lookup) {
    struct Rule {
        uint8_t epdn;
        uint32_t state;
        bool active;
    };
    static const Rule k_Rules[] = {
        {0u, LSIM_SUPL_CONNECT_PENDING, false},    {0u, LSIM_SUPL_WAIT_CONNECT_RSP, true},
        {0u, LSIM_SUPL_DISCONNECT_PENDING, false}, {1u, LSIM_SUPL_CONNECT_PENDING, false},
        {1u, LSIM_SUPL_WAIT_CONNECT_RSP, true},    {1u, LSIM_SUPL_WAIT_DISCONNECT_RSP, false},
    };
    if (uint32_t(lookup) >= sizeof k_Rules / sizeof k_Rules[0]) return -1;
    const Rule& r = k_Rules[lookup];
    for (uint8_t i = 0; i < LSIM_NUM_SUPL_CONTEXTS; ++i) {
        const LsimSuplContext& c = s_LsimupSupl[i];
        if (c.v_Epdn == r.epdn && c.v_ConnState == r.state && (!r.active || c.v_Active != 0u))
            return int8_t(i);
    }
    return -1;
}
