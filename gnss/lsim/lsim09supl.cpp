// SUPL on LSIM's thread: the two contexts, SUPL start and stop (LSIM's start and stop routines),
// the handlers of what arrives for SUPL (all of it dropped, its data freed), and the SUPL server
// information for the data-connection client (on a data-SIM change).
#include "lsim09supl.h"

#include <cstdlib>
#include <cstring>

#include "lsim01main.h"
#include "lsim09dc.h"
#include "lsim09posp.h"
#include "lsim15mobinfo.h"
#include "lsim17siminfo.h"
#include "lsim21ppdu.h"

LsimSuplContext s_LsimupSupl[LSIM_NUM_SUPL_CONTEXTS];
uint8_t vg_LSIMUP_Supl_Count = 0;

namespace {

const char* LinkKind(uint8_t epdn) {
    return epdn == 1u ? "EPDN" : "NORMAL";
}

// A handler's message, or null when the holder or the payload is missing.
template <typename Msg>
Msg* Payload(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    return static_cast<Msg*>(p_Obj->p_MsgData);
}

}  // namespace

void lsim05_00InitSupl(void) {
    LSIM_FN_ENTRY(__func__);
    memset(s_LsimupSupl, 0, sizeof s_LsimupSupl);
    for (LsimSuplContext& c : s_LsimupSupl) {
        c.v_SuplHandle = LSIM_SUPL_HANDLE_FREE;
        c.v_ConnState = LSIM_SUPL_IDLE;
        c.v_SessionKind = LSIM_SUPL_KIND_NONE;
        c.v_KindDetail = LSIM_SUPL_KIND_DETAIL_NONE;
    }
    vg_LSIMUP_Supl_Count = 0;
    memset(vg_lsim_SlpConfig, 0, sizeof vg_lsim_SlpConfig);
    for (LsimSlpConfig& slp : vg_lsim_SlpConfig) {
        slp.v_SimId = 255u;
        slp.v_Port = LSIM_SLP_DEFAULT_PORT;
    }
    memset(g_LsimUserConfig.a_PlatformVersion, 0, sizeof g_LsimUserConfig.a_PlatformVersion);
    g_LsimUserConfig.i32_PrefPosMethod = 2;
    LSIM_FN_EXIT(__func__);
}

void lsim05_99DeInitSupl(void) {
    LSIM_FN_ENTRY(__func__);
    lsim1_44ClosePospSessions(LSIM_POSP_CLOSE_ALL);
    lsim1_41CloseSuplSessions(LSIM_POSP_CLOSE_ALL);
    AgpsFsmStopTimer(LSIMUP_CONNECT_TIMER_EXPIRY);
    AgpsFsmStopTimer(LSIMUP_EPDN_CONNECT_EXPIRY);
    AgpsFsmStopTimer(LSIMUP_DISCONNECT_TIMER_EXPIRY);
    vg_GnsPospCallback.store(nullptr);
    vg_GnsPpduCallback.store(nullptr);
    LSIM_FN_EXIT(__func__);
}

uint8_t lsim05_GetSuplCount(void) {
    return vg_LSIMUP_Supl_Count;
}

void lsim05_13SuplNotifyEcallStatus(bool ongoing) {
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "+%s: ECallOngoing: %s", __func__, ongoing ? "TRUE" : "FALSE");
}

void lsim10_01SuplTimerExpiry(uint32_t timerId) {
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "+%s: Timer ID: %d", __func__, int(timerId));
}

// ---------------------------------------------------------------------------------------------
// What arrives for SUPL

const AgpsFsmStateRow* lsim1_07HandleSuplInit(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_SUPL_INIT_IND --> LSIM");
    GnsLsimSuplInitInd* p_Msg = Payload<GnsLsimSuplInitInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: SUPL sessions are not supported", __func__);
    free(p_Msg->p_Data);
    p_Msg->p_Data = nullptr;
    return nullptr;
}

const AgpsFsmStateRow* lsim1_31ReceiveDataInd(AgpsFsmObject* p_Obj) {
    GnsLsimReceiveDataInd* p_Msg = Payload<GnsLsimReceiveDataInd>(p_Obj);
    if (p_Msg == nullptr) return nullptr;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_RECEIVE_DATA_IND --> LSIM :: %s",
               LinkKind(p_Msg->v_Epdn));
    bool found = false;
    for (const LsimSuplContext& c : s_LsimupSupl)
        found |= c.v_Active != 0u && c.v_ConnState == LSIM_SUPL_CONNECTED &&
                 c.v_SuplHandle == p_Msg->v_SuplHandle;
    // No SUPL session decodes the data: it is dropped either way.
    if (!found) LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Handle not found", __func__);
    free(p_Msg->p_Data);
    p_Msg->p_Data = nullptr;
    return nullptr;
}

// Link responses, the assistance status and the connection timers have no effect while no
// context connects.
const AgpsFsmStateRow* lsim9_08TcpIpConnectCnf(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_TCPIP_CONNECT_CNF --> LSIM");
    return nullptr;
}

const AgpsFsmStateRow* lsim9_13TcpIpConnectErr(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_TCPIP_CONNECT_ERR --> LSIM");
    return nullptr;
}

const AgpsFsmStateRow* lsim9_15TcpIpDisconnectInd(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNS_LSIM_TCPIP_DISCONNECT_IND --> LSIM");
    return nullptr;
}

const AgpsFsmStateRow* lsim1_10HandleAidStatusCnf(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIM_GNM_AID_STATUS_CNF --> LSIM");
    LsimGnmAidStatusCnf* p_Msg = Payload<LsimGnmAidStatusCnf>(p_Obj);
    if (p_Msg != nullptr) GnmLsim_FreeAidStatusCnf(p_Msg);
    return nullptr;
}

const AgpsFsmStateRow* lsim9_16HandleConnectTimerExpiry(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIMUP_CONNECT_TIMER_EXPIRY --> LSIM");
    return nullptr;
}

const AgpsFsmStateRow* lsim9_19HandleDisconnectTimerExpiry(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIMUP_DISCONNECT_TIMER_EXPIRY --> LSIM");
    return nullptr;
}

const AgpsFsmStateRow* lsim9_18HandleEpdnConnectExpiry(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIMUP_EPDN_CONNECT_EXPIRY --> LSIM");
    return nullptr;
}

const AgpsFsmStateRow* lsim9_14HandleEpdnDisconnectExpiry(AgpsFsmObject* p_Obj) {
    (void)p_Obj;
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:LSIMUP_EPDN_DISCONNECT_EXPIRY --> LSIM");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Closing SUPL sessions and the SUPL server information (also called on a data-SIM change)

void lsim1_41CloseSuplSessions(uint8_t category) {
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "+%s: Category: %d", __func__, int(category));
    LSIM_FN_EXIT(__func__);
}

void lsim09_04SendClientSlpInfo(void) {
    if (!lsim17_16IsSimInfoAvailable()) {
        LSIM_TRACE(LBS_OSA_SEV_WARNING, "%s: Sim Info not available to decide SLP Info", __func__);
        return;
    }
    GnsDcSlpInfo info{};
    if (lsim17_17GetNumActiveSims() != 0u) {
        const uint8_t dataSim = lsim17_11GetDataSimId();
        const LsimSlpConfig* p_Slp = nullptr;
        for (const LsimSlpConfig& slp : vg_lsim_SlpConfig) {
            if (slp.v_SimId != dataSim) continue;
            p_Slp = &slp;
            break;
        }
        if (p_Slp == nullptr || p_Slp->v_AddressType == 0 || p_Slp->v_AddressLen == 0u) return;
        info.v_SimId = dataSim;
        memcpy(info.a_Address, p_Slp->a_Address, sizeof info.a_Address - 1u);
        info.v_AddressType = uint32_t(p_Slp->v_AddressType);
        info.v_AddressLen = p_Slp->v_AddressLen;
        info.v_Port = p_Slp->v_Port;
    } else {
        const GnmLsimServerEntry& wifi = g_LsimUserConfig.wlanServer;
        if (wifi.i32_AddressType == 0 || wifi.a_Address[0] == '\0') return;
        // The length is a byte: an address that fills its field is taken as its first 255
        // characters, so that length and text agree.
        const size_t len = strnlen(wifi.a_Address, sizeof info.a_Address - 1u);
        info.v_SimId = LSIM_SIM_ID_NONE;
        memcpy(info.a_Address, wifi.a_Address, len);
        info.v_AddressType = uint32_t(wifi.i32_AddressType);
        info.v_AddressLen = uint8_t(len);
        info.v_Port = wifi.u16_Port;
    }
    LSIM_TRACE(LBS_OSA_SEV_INFO, "%s: Addr:%s, Port:%d", __func__, info.a_Address,
               int(info.v_Port));
    lsim09_10RaiseDcEvent(0u, E_gnsDC_SLP_INFO, sizeof info, &info, __func__);
}
