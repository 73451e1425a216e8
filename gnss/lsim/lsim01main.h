#pragma once
// The location-services module (0x83): its one state table, the module hooks, and the ids of
// the messages it receives. Every row of a_LSIMInitState, every LSIM-internal id constant and
// the name LSIM traces for an id derive from LSIM_MSG_LIST.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "LbsOsaTrace.h"

#define LSIM_MODULE_ID 0x83u

#define LSIM_TRACE(severity, ...) \
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_LSIM, (severity), 0, __VA_ARGS__)
#define LSIM_FN_ENTRY(name) LSIM_TRACE(LBS_OSA_SEV_DEBUG, "+%s", (name))
#define LSIM_FN_EXIT(name) LSIM_TRACE(LBS_OSA_SEV_DEBUG, "-%s", (name))

// X(name, id, origin, handler), in table order:
//   origin  GNM: an id of the interface with GNM (id is its constant, GnmLsimInterface.h);
//           OWN: an id LSIM posts to itself or a timer of its own, defined here;
//           POOL: the 20 pool timers, id the first of them, 0x100 apart, one row each.
// clang-format off
#define LSIM_MSG_LIST(X) \
    X(GNM_LSIM_POSN_GNSS_POS_IND,        GNM_LSIM_POSN_GNSS_POS_IND,        GNM,  lsim2_13HandleGnssPosInd) \
    X(GNM_LSIM_POSN_GNSS_AID_REQ_IND,    GNM_LSIM_POSN_GNSS_AID_REQ_IND,    GNM,  lsim2_14HandleGnssAidRequInd) \
    X(LSIM_GNM_POSN_ABORT_CNF,           LSIM_GNM_POSN_ABORT_CNF,           GNM,  lsim2_04HandleGnssAbortCnf) \
    X(LSIM_GNM_POSN_START_MSB_GNSS_CNF,  LSIM_GNM_POSN_START_MSB_GNSS_CNF,  GNM,  lsim2_16HandleGnssMsBasedCnf) \
    X(LSIM_GNM_POSN_START_MSA_GNSS_CNF,  LSIM_GNM_POSN_START_MSA_GNSS_CNF,  GNM,  lsim2_15HandleGnssMsAssistedCnf) \
    X(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND, GNM_LSIM_POSN_GNSS_MSR_RESULT_IND, GNM,  lsim2_12HandleGnssMsrResultInd) \
    X(GNM_LSIM_MO_START_REQ,             GNM_LSIM_MO_START_REQ,             GNM,  lsim20_31HandleMoStartInd) \
    X(GNM_LSIM_MO_STOP_IND,              GNM_LSIM_MO_STOP_IND,              GNM,  lsim20_32HandleMolrStopInd) \
    X(GNS_LSIM_MOLR_ABORT_IND,           0x83B103u,                         OWN,  lsim20_14HandleMolrAbortInd) \
    X(GNS_LSIM_MOLR_RSP_IND,             0x839703u,                         OWN,  lsim20_12HandleMolrRspInd) \
    X(GNM_LSIM_RETRIVE_TPLOC_REQ,        GNM_LSIM_RETRIVE_TPLOC_REQ,        GNM,  lsim20_21RetriveTpLocReq) \
    X(GNM_LSIM_LSIM_CONFIG_IND,          GNM_LSIM_LSIM_CONFIG_IND,          GNM,  lsim13_01SetConfig) \
    X(LSIM_LOC_NOTIFY_REQ,               0x831400u,                         OWN,  lsim05_02NotfiyReq) \
    X(LSIM_LOC_NOTIFY_ABORT_IND,         0x831503u,                         OWN,  lsim05_06NotifyAbortInd) \
    X(GNS_LSIM_NOTIF_USER_ANS,           0x83AF03u,                         OWN,  lsim05_04HandleUserAnswer) \
    X(GNS_LSIM_MODEM_NOTIF_IND,          0x83C403u,                         OWN,  lsim05_13ModemNotifInd) \
    X(LSIM_INIT_REQ,                     0x838C00u,                         OWN,  lsim1_01InitReq) \
    X(LSIM_DEINIT_REQ,                   0x838D00u,                         OWN,  lsim1_02DeInitReq) \
    X(GNS_LSIM_ABORT_IND,                0x839503u,                         OWN,  lsim4_36HandleAbortInd) \
    X(GNS_LSIM_LOC_INFO_REQ,             0x839600u,                         OWN,  lsim4_37HandleLocInfoReq) \
    X(GNS_LSIM_GPS_NAVMODEL_IND,         0x839A03u,                         OWN,  lsim4_41HandleGpsNavModelInd) \
    X(GNS_LSIM_GPS_ACQASST_IND,          0x839B03u,                         OWN,  lsim4_42HandleGpsAcqAsstInd) \
    X(GNS_LSIM_GPS_ALMANAC_IND,          0x839C03u,                         OWN,  lsim4_43HandleGpsAlmInd) \
    X(GNS_LSIM_GPS_REFTIME_IND,          0x83AE03u,                         OWN,  lsim4_44HandleGpsRefTimeInd) \
    X(GNS_LSIM_GPS_REFPOS_IND,           0x839D03u,                         OWN,  lsim4_45HandleGpsRefPosInd) \
    X(GNS_LSIM_GPS_IONOMODEL_IND,        0x839E03u,                         OWN,  lsim4_46HandleGpsIonoModelInd) \
    X(GNS_LSIM_GPS_UTCMODEL_IND,         0x839F03u,                         OWN,  lsim4_47HandleGpsUtcModelInd) \
    X(GNS_LSIM_GPS_BADSVLIST_IND,        0x83A003u,                         OWN,  lsim4_49HandleGpsRtiInd) \
    X(GNS_LSIM_GNSS_NAVMODEL_IND,        0x83A203u,                         OWN,  lsim4_50HandleGnssNavModelInd) \
    X(GNS_LSIM_GNSS_ALMANAC_IND,         0x83A303u,                         OWN,  lsim4_52HandleGnssAlmInd) \
    X(GNS_LSIM_GNSS_ACQASST_IND,         0x83A403u,                         OWN,  lsim4_51HandleGnssAcqAsstInd) \
    X(GNS_LSIM_GNSS_BADSVLIST_IND,       0x83A603u,                         OWN,  lsim4_55HandleGnssRtiInd) \
    X(GNS_LSIM_GNSS_TIMEMODEL_IND,       0x83A703u,                         OWN,  lsim4_61HandleGnssTimeModelInd) \
    X(GNS_LSIM_GNSS_REFTIME_IND,         0x83A503u,                         OWN,  lsim4_53HandleGnssRefTimeInd) \
    X(GNS_LSIM_GNSS_REFPOS_IND,          0x83AC03u,                         OWN,  lsim4_54HandleGnssRefPosInd) \
    X(GNS_LSIM_GNSS_UTCTIME_IND,         0x83AD03u,                         OWN,  lsim4_63HandleUtcRefTimeInd) \
    X(GNS_LSIM_SVR_ERR_IND,              0x83BC03u,                         OWN,  lsim4_60HandleServerErrInd) \
    X(GNS_LSIM_GLON_CHANNUM_IND,         0x83A803u,                         OWN,  lsim4_56HandleGlonChanNumInd) \
    X(GNS_LSIM_BDS_UTCMODEL_IND,         0x83A903u,                         OWN,  lsim4_64HandleBdsUtcModelInd) \
    X(GNS_LSIM_BDS_IONOMODEL_IND,        0x83AA03u,                         OWN,  lsim4_65HandleBdsIonoModelInd) \
    X(GNS_LSIM_BDS_GRIDMODEL_IND,        0x83AB03u,                         OWN,  lsim4_66HandleBdsGridModelInd) \
    X(GNS_LSIM_ECALL_START_IND,          0x83B403u,                         OWN,  lsim4_58HandleEcallStartInd) \
    X(GNS_LSIM_ECALL_STOP_IND,           0x83B503u,                         OWN,  lsim4_59HandleEcallStopInd) \
    X(GNM_LSIM_TRIGGERED_START_REQ,      GNM_LSIM_TRIGGERED_START_REQ,      GNM,  lsim19_21TriggeredStartReq) \
    X(GNM_LSIM_TRIGGER_IND,              GNM_LSIM_TRIGGER_IND,              GNM,  lsim19_22TriggerInd) \
    X(GNM_LSIM_TRIGGER_REPORT_IND,       GNM_LSIM_TRIGGER_REPORT_IND,       GNM,  lsim19_23TriggerReportInd) \
    X(GNM_LSIM_CHECK_AREA_EVENT_REQ,     GNM_LSIM_CHECK_AREA_EVENT_REQ,     GNM,  lsim19_24TriggerAreaIdEventCheck) \
    X(GNM_LSIM_TRIGGERED_STOP_REQ,       GNM_LSIM_TRIGGERED_STOP_REQ,       GNM,  lsim19_25TriggeredStopReq) \
    X(LSIM_GNM_AID_STATUS_CNF,           LSIM_GNM_AID_STATUS_CNF,           GNM,  lsim1_10HandleAidStatusCnf) \
    X(GNS_LSIM_SUPL_INIT_IND,            0x838F03u,                         OWN,  lsim1_07HandleSuplInit) \
    X(GNS_LSIM_TCPIP_CONNECT_CNF,        0x839001u,                         OWN,  lsim9_08TcpIpConnectCnf) \
    X(GNS_LSIM_REG_MOBINFO_IND,          0x83C303u,                         OWN,  lsim15_11HandleRegMobileInfo) \
    X(GNS_LSIM_MOBILE_INFO_IND,          0x838E03u,                         OWN,  lsim15_12HandleMobileInfo) \
    X(GNS_LSIM_RECEIVE_DATA_IND,         0x839203u,                         OWN,  lsim1_31ReceiveDataInd) \
    X(GNS_LSIM_TCPIP_CONNECT_ERR,        0x839002u,                         OWN,  lsim9_13TcpIpConnectErr) \
    X(GNS_LSIM_TCPIP_DISCONNECT_IND,     0x839103u,                         OWN,  lsim9_15TcpIpDisconnectInd) \
    X(LSIMUP_CONNECT_TIMER_EXPIRY,       0x839306u,                         OWN,  lsim9_16HandleConnectTimerExpiry) \
    X(LSIMUP_DISCONNECT_TIMER_EXPIRY,    0x839406u,                         OWN,  lsim9_19HandleDisconnectTimerExpiry) \
    X(LSIMUP_EPDN_CONNECT_EXPIRY,        0x83BD06u,                         OWN,  lsim9_18HandleEpdnConnectExpiry) \
    X(LSIMUP_EPDN_DISCONNECT_EXPIRY,     0x83BE06u,                         OWN,  lsim9_14HandleEpdnDisconnectExpiry) \
    X(GNS_LSIM_PPDU_DELIVERY_IND,        0x83B203u,                         OWN,  lsim21_11HandlePpduEncodedPdu) \
    X(GNS_LSIM_PPDU_SESSIONEND_IND,      0x83B303u,                         OWN,  lsim21_12HandlePpduSessionEnd) \
    X(GNS_LSIM_PPDU_ASSTINFO_IND,        0x83B803u,                         OWN,  lsim21_13HandlePpduAsstInfoList) \
    X(LSIMUP_TIMER_EXPIRY,               0x837806u,                         POOL, lsim12_05TimerExpiry) \
    X(GNS_LSIM_FTA_PULSE_CNF,            0x83B901u,                         OWN,  lsim7_20HandleFtaPulseCnf) \
    X(GNS_LSIM_FTA_INIT_IND,             0x83BB03u,                         OWN,  lsim7_21HandleFtaInitInd) \
    X(GNS_LSIM_ADS_FTA_PULSE_IND,        0x83BA03u,                         OWN,  lsim14_05HandleCpExFtaPulseInd) \
    X(GNS_LSIM_ADS_DATA_IND,             0x83B003u,                         OWN,  lsim14_04CpExPduIn) \
    X(GNM_LSIM_CLOCK_CAL_REQ,            GNM_LSIM_CLOCK_CAL_REQ,            GNM,  lsim6_01HandleClockCalReq) \
    X(GNS_LSIM_CLOCK_CAL_IND,            0x83C203u,                         OWN,  lsim6_02HandleClockCalInd) \
    X(GNM_LSIM_EXT_AID_REQ_IND,          GNM_LSIM_EXT_AID_REQ_IND,          GNM,  lsim02_25HandleExtAidReq) \
    X(GNM_LSIM_UNSOL_POS_UPDT_IND,       GNM_LSIM_UNSOL_POS_UPDT_IND,       GNM,  lsim16_07HandleCbrpPosUpdt) \
    X(GNS_LSIM_SIMINFO_CLIENT_REG_IND,   0x83C003u,                         OWN,  lsim17_04SimInfoRegInd) \
    X(GNS_LSIM_SIMINFO_UPDATE_IND,       0x83C103u,                         OWN,  lsim17_05SimInfoUpdateInd) \
    X(GNS_LSIM_SIB16_TIME_IND,           0x83BF03u,                         OWN,  lsim18_02HandleSib16RefTimeInd)
// clang-format on

#define LSIM_NUM_TIMERS 20u
#define LSIM_TIMER_ID(slot) (0x837806u + uint32_t(slot) * 0x100u)

// LSIM's own ids (those of the interface come from GnmLsimInterface.h).
#define LSIM_ID_CONSTANT_GNM(name, id)
#define LSIM_ID_CONSTANT_OWN(name, id) constexpr uint32_t name = id;
#define LSIM_ID_CONSTANT_POOL(name, id) constexpr uint32_t name = id;
#define LSIM_ID_CONSTANT(name, id, origin, handler) LSIM_ID_CONSTANT_##origin(name, id)
LSIM_MSG_LIST(LSIM_ID_CONSTANT)
#undef LSIM_ID_CONSTANT

// Every handler of the table.
#define LSIM_HANDLER_DECL(name, id, origin, handler) \
    const AgpsFsmStateRow* handler(AgpsFsmObject* p_Obj);
LSIM_MSG_LIST(LSIM_HANDLER_DECL)
#undef LSIM_HANDLER_DECL

extern const AgpsFsmStateRow a_LSIMInitState[];
#define LSIM_NUM_STATE_ROWS 96u

// Module hooks: each posts its request (LSIM_INIT_REQ, LSIM_DEINIT_REQ) from LSIM to LSIM.
void lsim0_01Init(void);
void lsim0_02DeInit(void);

// The default row: "Ignored Message %u from process %u\n" (warning), nothing else.
const AgpsFsmStateRow* lsim0_00IgnoreMessage(AgpsFsmObject* p_Obj);

// The name LSIM traces for an id of its table ("LSIMUP_TIMER_EXPIRY" for each pool timer), or
// null for an id it does not list.
const char* lsim0_05MsgName(uint32_t msgId);

// Start and stop routines, run by the handlers of LSIM_INIT_REQ and LSIM_DEINIT_REQ.
void lsim1_04InitRoutine(void);
void lsim1_05DeInitRoutine(void);

// Posts a zeroed payload allocated by the caller from LSIM to GNM, traced
// "LSIM-MSC:<name> --> GNM" once queued. The payload belongs to the messaging service from then
// on; a refused post frees the payload there and the blocks it points to here (from a copy kept
// before the post), traced as not sent. Returns 1 when queued, 0 when refused or null.
template <typename T>
uint8_t lsim0_07SendToGnm(uint32_t msgId, const char* name, T* payload) {
    if (payload == nullptr) return 0;
    T kept = *payload;
    if (AgpsSendFsmMsg(LSIM_MODULE_ID, 0x80u, msgId, payload) != 1) {
        GnmLsim_FreeNestedBlocks(msgId, &kept);
        LSIM_TRACE(LBS_OSA_SEV_ERROR, "LSIM-MSC:%s --> GNM: not sent", name);
        return 0;
    }
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:%s --> GNM", name);
    return 1;
}

