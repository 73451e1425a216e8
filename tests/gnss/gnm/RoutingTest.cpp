// Every message id reaches the handler that GNM's current state names for it, or the default
// handler; the handlers' first trace line names sender, receiver and message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AgpsFsm.h"
#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "TraceCapture.h"

namespace {

constexpr const char* kDefault = nullptr;

struct Route {
    uint32_t id;
    const char* name;
    const char* handler[4];  // Init, Idle, Active, Reset; null: the default handler
};

// The message rows of the four states.
const Route kRoutes[] = {
    {0x800003u, "GNM_INIT", {"Gnm01_00InitReq", kDefault, kDefault, kDefault}},
    {0x800103u, "GNM_DEINIT", {"Gnm01_01DeinitReq", "Gnm01_01DeinitReq", "Gnm01_01DeinitReq", "Gnm01_01DeinitReq"}},
    {0x800203u, "GNM_DISABLE_GNSS", {"Gnm01_22DisableGnss", "Gnm01_22DisableGnss", "Gnm01_22DisableGnss", "Gnm01_22DisableGnss"}},
    {0x800303u, "GNM_CLEAR_GNSS_CACHE", {"Gnm01_07DiscardClearGnss", "Gnm01_08HandleClearGnss", "Gnm01_08HandleClearGnss", "Gnm01_07DiscardClearGnss"}},
    {0x800503u, "GNM_SET_USER_CONFIG", {"Gnm31_11UpdateUserCfg", "Gnm31_11UpdateUserCfg", "Gnm31_11UpdateUserCfg", "Gnm31_11UpdateUserCfg"}},
    {0x800603u, "GNM_SET_PLTFM_CONFIG", {"Gnm32_13UpdatePltfmCfg", "Gnm32_13UpdatePltfmCfg", "Gnm32_13UpdatePltfmCfg", "Gnm32_13UpdatePltfmCfg"}},
    {0x800703u, "GNM_SET_TRACE_CONFIG", {"Gnm33_11UpdateIntrnlTraceCfg", "Gnm33_12UpdateTraceCfg", "Gnm33_12UpdateTraceCfg", "Gnm33_11UpdateIntrnlTraceCfg"}},
    {0x800803u, "GNM_SET_MOD_TRACE_CONFIG", {"Gnm33_13UpdateModIntrnlTraceCfg", "Gnm33_14UpdateModTraceCfg", "Gnm33_14UpdateModTraceCfg", "Gnm33_13UpdateModIntrnlTraceCfg"}},
    {0x800903u, "GNM_SET_ME_TRACE_CONFIG", {kDefault, "Gnm33_15UpdateMeTraceCfg", "Gnm33_15UpdateMeTraceCfg", "Gnm33_15UpdateMeTraceCfg"}},
    {0x800A03u, "GNM_GET_CONFIG", {"Gnm30_10GetConfig", "Gnm30_10GetConfig", "Gnm30_10GetConfig", "Gnm30_10GetConfig"}},
    {0x800B03u, "GNM_SRVC_START_REQ", {"Gnm01_02ServiceStartReq", "Gnm01_02ServiceStartReq", "Gnm01_02ServiceStartReq", "Gnm01_02ServiceStartReq"}},
    {0x800C03u, "GNM_SRVC_STOP_REQ", {"Gnm01_06ServiceStopReq", "Gnm01_06ServiceStopReq", "Gnm01_06ServiceStopReq", "Gnm01_06ServiceStopReq"}},
    {0x800D03u, "GNM_REG_POS_REQ", {"Gnm01_05DiscardPosReq", "Gnm01_04PositioningReq", "Gnm01_04PositioningReq", "Gnm01_05DiscardPosReq"}},
    {0x800F03u, "GNM_REG_RETRIEVE_TPLOC_REQ", {"Gnm19_04LocRetReq", "Gnm19_04LocRetReq", "Gnm19_04LocRetReq", "Gnm19_04LocRetReq"}},
    {0x801003u, "GNM_HAL_HW_REV_IND", {"Gnm03_11SetHWRev", kDefault, kDefault, "Gnm03_11SetHWRev"}},
    {0x801101u, "GNM_HAL_START_CNF", {"Gnm03_12HalStartCnf", "Gnm03_12HalStartCnf", "Gnm03_12HalStartCnf", "Gnm03_13HalRestartCnf"}},
    {0x801201u, "GNM_HAL_STOP_CNF", {kDefault, kDefault, kDefault, "Gnm03_14HalStopCnf"}},
    {0x801303u, "GNM_RX_DATA_IND", {"Gnm08_02HandleRxData", "Gnm08_02HandleRxData", "Gnm08_02HandleRxData", "Gnm08_02HandleRxData"}},
    {0x801403u, "GNM_HW_STATUS_IND", {"Gnm03_15HandleHwStatus", "Gnm03_15HandleHwStatus", "Gnm03_15HandleHwStatus", kDefault}},
    {0x801506u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801606u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801706u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801806u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801906u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801A06u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801B06u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801C06u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801D06u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801E06u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x801F06u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802006u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802106u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802206u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802306u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802406u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802506u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802606u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802706u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802806u, "GNM_GENERAL_TIMER_EXPIRY", {kDefault, "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry", "Gnm04_11GeneralTimerExpiry"}},
    {0x802A06u, "GNM_ASSIST_STATUS_TIMER_EXPIRY", {kDefault, "Gnm12_18HandleAssistTimeout", "Gnm12_18HandleAssistTimeout", kDefault}},
    {0x802B06u, "GNM_CLOCK_CALIB_EXPIRY", {kDefault, "Gnm04_22CCTimerExpiry", "Gnm04_22CCTimerExpiry", "Gnm04_22CCTimerExpiry"}},
    {0x802C06u, "GNM_RECOVERY_TIMER_EXPIRY", {kDefault, kDefault, "Gnm04_34RecoveryTimerExpiry", kDefault}},
    {0x802D03u, "GNM_REG_GEO_FENCE_POS_REQ", {"Gnm41_01DiscardGeoFencePosnReq", "Gnm41_02GeoFencePosnReq", "Gnm41_02GeoFencePosnReq", "Gnm41_01DiscardGeoFencePosnReq"}},
    {0x802E03u, "GNM_DEREG_GEO_FENCE_POS_REQ", {"Gnm41_03DiscardStopGeoFencePosnReq", "Gnm41_04StopGeoFencePosn", "Gnm41_04StopGeoFencePosn", "Gnm41_03DiscardStopGeoFencePosnReq"}},
    {0x802F03u, "GNM_UPDATE_GEO_FENCE_POS_REQ", {"Gnm01_27RefuseSyncReq", "Gnm41_05GeoFenceUpdateReq", "Gnm41_05GeoFenceUpdateReq", "Gnm01_27RefuseSyncReq"}},
    {0x803003u, "GNM_REG_POS_CACHE", {"Gnm01_05DiscardPosReq", "Gnm01_09PosCacheReq", "Gnm01_09PosCacheReq", "Gnm01_05DiscardPosReq"}},
    {0x803103u, "GNM_DEREG_POS_CACHE", {"Gnm01_27RefuseSyncReq", "Gnm01_10PosCacheStopReq", "Gnm01_10PosCacheStopReq", "Gnm01_27RefuseSyncReq"}},
    {0x803203u, "GNM_GET_POS_CACHE_RECORDS", {"Gnm01_27RefuseSyncReq", "Gnm01_11GetPosCacheRecords", "Gnm01_11GetPosCacheRecords", "Gnm01_27RefuseSyncReq"}},
    {0x803300u, "GNM_CALIB_STORE", {kDefault, "Gnm13_02HandleStoreCalibData", kDefault, kDefault}},
    {0x803400u, "GNM_CALIB_READ", {"Gnm13_04HandleReadCalibReq", "Gnm13_04HandleReadCalibReq", "Gnm13_04HandleReadCalibReq", "Gnm13_04HandleReadCalibReq"}},
    {0x803500u, "GNM_HOST_CAPABILITY_IND", {"Gnm30_12HostCapReq", "Gnm30_12HostCapReq", "Gnm30_12HostCapReq", "Gnm30_12HostCapReq"}},
    {0x803600u, "GNM_HW_INIT_STATUS_REQ", {"Gnm03_17HandleGetHwInitStatus", "Gnm03_17HandleGetHwInitStatus", "Gnm03_17HandleGetHwInitStatus", "Gnm03_17HandleGetHwInitStatus"}},
    {0x803700u, "GNM_HAL_INIT_FAIL", {"Gnm03_16HandleHWInitFail", kDefault, kDefault, "Gnm03_16HandleHWInitFail"}},
    {0x803803u, "GNM_HOST_STATUS_IND", {"Gnm03_18HandleHostStatus", "Gnm03_18HandleHostStatus", "Gnm03_18HandleHostStatus", kDefault}},
    {0x803900u, "GNM_SEND_ZX_MES", {"Gnm01_26DiscardZxMsg", "Gnm01_25SendZxMsg", "Gnm01_25SendZxMsg", "Gnm01_26DiscardZxMsg"}},
    {0x803E03u, "GNM_SET_TA_TRACE_CONFIG", {"Gnm34_11UpdateIntrnlTaTraceCfg", "Gnm34_12UpdateTaTraceCfg", "Gnm34_12UpdateTaTraceCfg", "Gnm34_11UpdateIntrnlTaTraceCfg"}},
    {0x803F03u, "GNM_SET_TA_MOD_TRACE_CONFIG", {"Gnm34_13UpdateModIntrnlTaTraceCfg", "Gnm34_14UpdateModTaTraceCfg", "Gnm34_14UpdateModTaTraceCfg", "Gnm34_13UpdateModIntrnlTaTraceCfg"}},
    {0x804003u, "GNM_SET_SLP_ADDR", {"Gnm31_12UpdateSlpAddr", "Gnm31_12UpdateSlpAddr", "Gnm31_12UpdateSlpAddr", "Gnm31_12UpdateSlpAddr"}},
    {0x830103u, "LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND", {kDefault, "Gnm18_11HandleGnssRefPos", "Gnm18_11HandleGnssRefPos", kDefault}},
    {0x830203u, "LSIM_GNM_POSN_ASSIST_UTC_TIME_IND", {kDefault, "Gnm18_12HandleUtcRefTime", "Gnm18_12HandleUtcRefTime", kDefault}},
    {0x830303u, "LSIM_GNM_POSN_ASSIST_TIME_IND", {kDefault, "Gnm18_13HandleGpsRefTime", "Gnm18_13HandleGpsRefTime", kDefault}},
    {0x831700u, "LSIM_GNM_AID_STATUS_REQ", {"Gnm12_16RejectAidStatusReq", "Gnm12_17HandleAidStatusReq", "Gnm12_17HandleAidStatusReq", "Gnm12_16RejectAidStatusReq"}},
    {0x831900u, "LSIM_GNM_POSN_ABORT_REQ", {kDefault, "Gnm12_15AbortReq", "Gnm12_15AbortReq", "Gnm12_23AbortReqInReset"}},
    {0x831C01u, "GNM_LSIM_MO_START_CNF", {kDefault, kDefault, "Gnm18_01HandleMoStartCnf", kDefault}},
    {0x831D03u, "LSIM_GNM_MO_COMPLETE_IND", {kDefault, kDefault, "Gnm18_02HandleMoCompleteInd", kDefault}},
    {0x831F03u, "LSIM_GNM_MO_ABORT_IND", {kDefault, kDefault, "Gnm18_03HandleMoAbortInd", kDefault}},
    {0x832201u, "GNM_LSIM_RETRIVE_TPLOC_CNF", {"Gnm18_12HandleTplocCnf", "Gnm18_12HandleTplocCnf", "Gnm18_12HandleTplocCnf", "Gnm18_12HandleTplocCnf"}},
    {0x832303u, "LSIM_GNM_TPLOC_IND", {"Gnm18_11HandleTplocPosInd", "Gnm18_11HandleTplocPosInd", "Gnm18_11HandleTplocPosInd", "Gnm18_11HandleTplocPosInd"}},
    {0x832603u, "LSIM_GNM_RESET_GPS_DATA_IND", {kDefault, "Gnm12_19DeleteGpsCache", "Gnm12_19DeleteGpsCache", kDefault}},
    {0x832900u, "LSIM_GNM_POSN_START_MSB_GNSS_REQ", {"Gnm12_13RejectGnssMsbReq", "Gnm12_14ServiceGnssMsbReq", "Gnm12_14ServiceGnssMsbReq", "Gnm12_13RejectGnssMsbReq"}},
    {0x832A00u, "LSIM_GNM_POSN_START_MSA_GNSS_REQ", {"Gnm12_11RejectGnssMsaReq", "Gnm12_12ServiceGnssMsaReq", "Gnm12_12ServiceGnssMsaReq", "Gnm12_11RejectGnssMsaReq"}},
    {0x833201u, "GNM_LSIM_TRIGGERED_START_CNF", {kDefault, kDefault, "Gnm20_41HandleTriggeredStartCnf", kDefault}},
    {0x833401u, "GNM_LSIM_TRIGGERED_STOP_CNF", {kDefault, kDefault, "Gnm20_46HandleTriggeredStopCnf", kDefault}},
    {0x833503u, "LSIM_GNM_TRIGGERED_STOP_IND", {kDefault, "Gnm20_45HandleTriggeredStopInd", "Gnm20_45HandleTriggeredStopInd", kDefault}},
    {0x833603u, "LSIM_GNM_TRIGGERED_START_IND", {kDefault, "Gnm20_42HandleTriggeredStartInd", "Gnm20_42HandleTriggeredStartInd", kDefault}},
    {0x833901u, "GNM_LSIM_CHECK_AREAID_EVENT_CNF", {kDefault, "Gnm20_43HandleCheckAreaIdEventCnf", "Gnm20_43HandleCheckAreaIdEventCnf", kDefault}},
    {0x833C03u, "LSIM_GNM_TRIGGER_POS_IND", {kDefault, kDefault, "Gnm20_44HandleTriggerPosInd", kDefault}},
    {0x833D03u, "LSIM_GNM_CLOCK_CAL_IND", {kDefault, "Gnm22_11HandleCCLsimResp", "Gnm22_11HandleCCLsimResp", "Gnm22_11HandleCCLsimResp"}},
    {0x834503u, "LSIM_GNM_CMCC_LOG_IND", {kDefault, "Gnm24_02CmccHandleAgnssLog", "Gnm24_02CmccHandleAgnssLog", "Gnm24_02CmccHandleAgnssLog"}},
    {0x834600u, "LSIM_GNM_UNSOL_UPDT_REG_IND", {"Gnm12_41RegUnsolPosReq", "Gnm12_41RegUnsolPosReq", "Gnm12_41RegUnsolPosReq", "Gnm12_41RegUnsolPosReq"}},
    {0x834803u, "LSIM_GNM_CELL_CHANGE_IND", {kDefault, "Gnm19_20HandleNarCellChange", "Gnm19_20HandleNarCellChange", "Gnm19_20HandleNarCellChange"}},
};

const AgpsFsmStateRow* const kStates[4] = {a_GnmInitState, a_GnmIdleState, a_GnmActiveState,
                                           a_GnmResetState};
const char* const kStateNames[4] = {"Init", "Idle", "Active", "Reset"};

// GNM alone in the messaging service, started in the given state without its init function,
// with every GNM trace severity let through.
class GnmRouting {
public:
    explicit GnmRouting(const AgpsFsmStateRow* state) {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        const AgpsFsmEntry table[] = {
            {0xAE, GNM_MODULE_ID, state, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        m_spawned = AgpsSpawnFsm(table) == 1;
    }
    ~GnmRouting() { finish(); }
    bool spawned() const { return m_spawned; }
    bool post(uint32_t id) {
        void* payload = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
        return AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, id, payload) == 1;
    }
    // Every message posted so far is handled once this returns.
    void finish() {
        if (m_spawned) AgpsShutdownAllFsm();
        m_spawned = false;
    }

private:
    bool m_spawned = false;
};

std::string Hex(uint32_t id) {
    char buf[16];
    snprintf(buf, sizeof buf, "%X", id);
    return buf;
}

std::string Unexpected(uint32_t id, int src = 128) {
    return "-->GNM : Unexpected message received. MID : " + Hex(id) +
           " Srce : " + std::to_string(src) + ", Dest : 128";
}

TEST(GnmRoutingTest, StateTablesHoldTheListedRowCounts) {
    // Reset also lists GNM_HAL_INIT_FAIL, so that a failed restart is retried, and the network's
    // abort, so that it is confirmed while the chip restarts.
    const size_t expected[4] = {38, 70, 76, 62};
    for (int s = 0; s < 4; ++s) {
        size_t n = 0;
        const AgpsFsmStateRow* row = kStates[s];
        while (row[n].msgId != AGPS_FSM_END_ROW_ID) ++n;
        EXPECT_EQ(n, expected[s]) << kStateNames[s];
        EXPECT_EQ(row[n].handler, nullptr) << kStateNames[s];
        EXPECT_EQ(row[n + 1].msgId, AGPS_FSM_DEFAULT_ROW_ID) << kStateNames[s];
        EXPECT_NE(row[n + 1].handler, nullptr) << kStateNames[s];
    }
}

// The handler that the messaging service runs for an id in a state: the first row of the id,
// else the default row.
AgpsFsmHandler Lookup(const AgpsFsmStateRow* table, uint32_t id) {
    size_t i = 0;
    for (; table[i].msgId != AGPS_FSM_END_ROW_ID; ++i)
        if (table[i].msgId == id) return table[i].handler;
    return table[i + 1].handler;
}

struct NamedHandler {
    const char* name;
    AgpsFsmHandler fn;
};

const NamedHandler kHandlers[] = {
    {"Gnm01_00InitReq", Gnm01_00InitReq},
    {"Gnm01_01DeinitReq", Gnm01_01DeinitReq},
    {"Gnm01_02ServiceStartReq", Gnm01_02ServiceStartReq},
    {"Gnm01_04PositioningReq", Gnm01_04PositioningReq},
    {"Gnm01_05DiscardPosReq", Gnm01_05DiscardPosReq},
    {"Gnm01_06ServiceStopReq", Gnm01_06ServiceStopReq},
    {"Gnm01_07DiscardClearGnss", Gnm01_07DiscardClearGnss},
    {"Gnm01_08HandleClearGnss", Gnm01_08HandleClearGnss},
    {"Gnm01_09PosCacheReq", Gnm01_09PosCacheReq},
    {"Gnm01_10PosCacheStopReq", Gnm01_10PosCacheStopReq},
    {"Gnm01_11GetPosCacheRecords", Gnm01_11GetPosCacheRecords},
    {"Gnm01_22DisableGnss", Gnm01_22DisableGnss},
    {"Gnm01_25SendZxMsg", Gnm01_25SendZxMsg},
    {"Gnm01_26DiscardZxMsg", Gnm01_26DiscardZxMsg},
    {"Gnm01_27RefuseSyncReq", Gnm01_27RefuseSyncReq},
    {"Gnm03_11SetHWRev", Gnm03_11SetHWRev},
    {"Gnm03_12HalStartCnf", Gnm03_12HalStartCnf},
    {"Gnm03_13HalRestartCnf", Gnm03_13HalRestartCnf},
    {"Gnm03_14HalStopCnf", Gnm03_14HalStopCnf},
    {"Gnm03_15HandleHwStatus", Gnm03_15HandleHwStatus},
    {"Gnm03_16HandleHWInitFail", Gnm03_16HandleHWInitFail},
    {"Gnm03_17HandleGetHwInitStatus", Gnm03_17HandleGetHwInitStatus},
    {"Gnm03_18HandleHostStatus", Gnm03_18HandleHostStatus},
    {"Gnm04_11GeneralTimerExpiry", Gnm04_11GeneralTimerExpiry},
    {"Gnm04_22CCTimerExpiry", Gnm04_22CCTimerExpiry},
    {"Gnm04_34RecoveryTimerExpiry", Gnm04_34RecoveryTimerExpiry},
    {"Gnm08_02HandleRxData", Gnm08_02HandleRxData},
    {"Gnm12_11RejectGnssMsaReq", Gnm12_11RejectGnssMsaReq},
    {"Gnm12_12ServiceGnssMsaReq", Gnm12_12ServiceGnssMsaReq},
    {"Gnm12_13RejectGnssMsbReq", Gnm12_13RejectGnssMsbReq},
    {"Gnm12_14ServiceGnssMsbReq", Gnm12_14ServiceGnssMsbReq},
    {"Gnm12_15AbortReq", Gnm12_15AbortReq},
    {"Gnm12_16RejectAidStatusReq", Gnm12_16RejectAidStatusReq},
    {"Gnm12_17HandleAidStatusReq", Gnm12_17HandleAidStatusReq},
    {"Gnm12_18HandleAssistTimeout", Gnm12_18HandleAssistTimeout},
    {"Gnm12_23AbortReqInReset", Gnm12_23AbortReqInReset},
    {"Gnm12_19DeleteGpsCache", Gnm12_19DeleteGpsCache},
    {"Gnm12_41RegUnsolPosReq", Gnm12_41RegUnsolPosReq},
    {"Gnm13_02HandleStoreCalibData", Gnm13_02HandleStoreCalibData},
    {"Gnm13_04HandleReadCalibReq", Gnm13_04HandleReadCalibReq},
    {"Gnm18_01HandleMoStartCnf", Gnm18_01HandleMoStartCnf},
    {"Gnm18_02HandleMoCompleteInd", Gnm18_02HandleMoCompleteInd},
    {"Gnm18_03HandleMoAbortInd", Gnm18_03HandleMoAbortInd},
    {"Gnm18_11HandleGnssRefPos", Gnm18_11HandleGnssRefPos},
    {"Gnm18_11HandleTplocPosInd", Gnm18_11HandleTplocPosInd},
    {"Gnm18_12HandleTplocCnf", Gnm18_12HandleTplocCnf},
    {"Gnm18_12HandleUtcRefTime", Gnm18_12HandleUtcRefTime},
    {"Gnm18_13HandleGpsRefTime", Gnm18_13HandleGpsRefTime},
    {"Gnm19_04LocRetReq", Gnm19_04LocRetReq},
    {"Gnm19_20HandleNarCellChange", Gnm19_20HandleNarCellChange},
    {"Gnm20_41HandleTriggeredStartCnf", Gnm20_41HandleTriggeredStartCnf},
    {"Gnm20_42HandleTriggeredStartInd", Gnm20_42HandleTriggeredStartInd},
    {"Gnm20_43HandleCheckAreaIdEventCnf", Gnm20_43HandleCheckAreaIdEventCnf},
    {"Gnm20_44HandleTriggerPosInd", Gnm20_44HandleTriggerPosInd},
    {"Gnm20_45HandleTriggeredStopInd", Gnm20_45HandleTriggeredStopInd},
    {"Gnm20_46HandleTriggeredStopCnf", Gnm20_46HandleTriggeredStopCnf},
    {"Gnm22_11HandleCCLsimResp", Gnm22_11HandleCCLsimResp},
    {"Gnm24_02CmccHandleAgnssLog", Gnm24_02CmccHandleAgnssLog},
    {"Gnm30_10GetConfig", Gnm30_10GetConfig},
    {"Gnm30_12HostCapReq", Gnm30_12HostCapReq},
    {"Gnm31_11UpdateUserCfg", Gnm31_11UpdateUserCfg},
    {"Gnm31_12UpdateSlpAddr", Gnm31_12UpdateSlpAddr},
    {"Gnm32_13UpdatePltfmCfg", Gnm32_13UpdatePltfmCfg},
    {"Gnm33_11UpdateIntrnlTraceCfg", Gnm33_11UpdateIntrnlTraceCfg},
    {"Gnm33_12UpdateTraceCfg", Gnm33_12UpdateTraceCfg},
    {"Gnm33_13UpdateModIntrnlTraceCfg", Gnm33_13UpdateModIntrnlTraceCfg},
    {"Gnm33_14UpdateModTraceCfg", Gnm33_14UpdateModTraceCfg},
    {"Gnm33_15UpdateMeTraceCfg", Gnm33_15UpdateMeTraceCfg},
    {"Gnm34_11UpdateIntrnlTaTraceCfg", Gnm34_11UpdateIntrnlTaTraceCfg},
    {"Gnm34_12UpdateTaTraceCfg", Gnm34_12UpdateTaTraceCfg},
    {"Gnm34_13UpdateModIntrnlTaTraceCfg", Gnm34_13UpdateModIntrnlTaTraceCfg},
    {"Gnm34_14UpdateModTaTraceCfg", Gnm34_14UpdateModTaTraceCfg},
    {"Gnm41_01DiscardGeoFencePosnReq", Gnm41_01DiscardGeoFencePosnReq},
    {"Gnm41_02GeoFencePosnReq", Gnm41_02GeoFencePosnReq},
    {"Gnm41_03DiscardStopGeoFencePosnReq", Gnm41_03DiscardStopGeoFencePosnReq},
    {"Gnm41_04StopGeoFencePosn", Gnm41_04StopGeoFencePosn},
    {"Gnm41_05GeoFenceUpdateReq", Gnm41_05GeoFenceUpdateReq},
};

AgpsFsmHandler ByName(const char* name) {
    if (name == kDefault) return Gnm01_01DefaultMsgHandler;
    for (const NamedHandler& h : kHandlers)
        if (strcmp(h.name, name) == 0) return h.fn;
    return nullptr;
}

TEST(GnmRoutingTest, EveryIdReachesTheHandlerItsStateNames) {
    for (int s = 0; s < 4; ++s) {
        for (const Route& r : kRoutes) {
            const AgpsFsmHandler expected = ByName(r.handler[s]);
            ASSERT_NE(expected, nullptr) << r.handler[s];
            EXPECT_EQ(Lookup(kStates[s], r.id), expected)
                << kStateNames[s] << " " << r.name << " should reach "
                << (r.handler[s] ? r.handler[s] : "the default handler");
        }
    }
}

// Only the rows that may change the state carry the next-state flag.
TEST(GnmRoutingTest, OnlyTransitionRowsMayReturnAState) {
    const char* const transitions[] = {
        "Gnm01_01DeinitReq",         "Gnm03_12HalStartCnf",         "Gnm03_15HandleHwStatus",
        "Gnm03_13HalRestartCnf",     "Gnm01_06ServiceStopReq",      "Gnm01_22DisableGnss",
        "Gnm01_04PositioningReq",    "Gnm01_09PosCacheReq",         "Gnm41_02GeoFencePosnReq",
        "Gnm12_12ServiceGnssMsaReq", "Gnm12_14ServiceGnssMsbReq",   "Gnm20_42HandleTriggeredStartInd",
        "Gnm01_10PosCacheStopReq",   "Gnm41_04StopGeoFencePosn",    "Gnm12_15AbortReq",
    };
    for (int s = 0; s < 4; ++s) {
        for (size_t i = 0; kStates[s][i].msgId != AGPS_FSM_END_ROW_ID; ++i) {
            bool transition = false;
            for (const char* t : transitions) transition |= kStates[s][i].handler == ByName(t);
            EXPECT_EQ(kStates[s][i].flag, transition ? AGPS_FSM_NEXT_STATE : 0u)
                << kStateNames[s] << " row " << i << " id " << std::hex << kStates[s][i].msgId;
        }
    }
}

// Which state lists which message, as cases that are easy to get wrong.
TEST(GnmRoutingTest, EdgeCasesGoToTheDefaultHandler) {
    struct Case {
        const char* what;
        uint32_t id;
        int state;
    };
    const Case cases[] = {
        {"UTC corrupted in Init", 0x800403u, 0},
        {"UTC corrupted in Idle", 0x800403u, 1},
        {"UTC corrupted in Active", 0x800403u, 2},
        {"UTC corrupted in Reset", 0x800403u, 3},
        {"second GNM_INIT in Idle", 0x800003u, 1},
        {"second GNM_INIT in Active", 0x800003u, 2},
        {"second GNM_INIT in Reset", 0x800003u, 3},
        {"HAL init failure in Idle", 0x803700u, 1},
        {"HAL init failure in Active", 0x803700u, 2},
        {"revision report in Idle", 0x801003u, 1},
        {"revision report in Active", 0x801003u, 2},
        {"recovery timer in Idle", 0x802C06u, 1},
        {"calibration store in Active", 0x803300u, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::TraceCapture trace;
        GnmRouting gnm(kStates[c.state]);
        ASSERT_TRUE(gnm.spawned());
        ASSERT_TRUE(gnm.post(c.id));
        gnm.finish();
        EXPECT_EQ(trace.texts(LBS_OSA_TRACE_MOD_GNM), std::vector<std::string>{Unexpected(c.id)});
    }
}

// Payloads from LSIM that point to blocks of their own, built as LSIM builds them: the blocks
// belong to GNM, also where no state lists the message.
template <typename T>
T* Payload() {
    return static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
}

template <typename T>
T* Block(size_t bytes) {
    return static_cast<T*>(calloc(1, bytes));
}

template <typename Time>
void FillRefTimeBlocks(Time& time) {
    time.p_NetworkTime = Block<NetworkTime>(32);
    time.p_CellTime = Block<CellTime>(24);
}

template <typename Time>
bool RefTimeBlocksCleared(const Time& time) {
    return time.p_NetworkTime == nullptr && time.p_CellTime == nullptr;
}

TriggerTargetArea Polygon(uint8_t points) {
    TriggerTargetArea area{};
    area.v_Shape = TRIGGER_AREA_POLYGON;
    area.u.polygon.v_NumPoints = points;
    area.u.polygon.p_Points = Block<TriggerAreaPoint>(points * sizeof(TriggerAreaPoint));
    return area;
}

// A circle and an ellipse whose values would not survive being taken for a point array.
TriggerTargetArea Circle() {
    TriggerTargetArea area{};
    area.v_Shape = TRIGGER_AREA_CIRCLE;
    area.u.circle = {1, 4194304u, -2097152, 500u};
    return area;
}

TriggerTargetArea Ellipse() {
    TriggerTargetArea area{};
    area.v_Shape = TRIGGER_AREA_ELLIPSE;
    area.u.ellipse = {0, 123456u, 654321, 800u, 300u, 45u};
    return area;
}

TriggerAreaEventParams* AreaEvent() {
    const TriggerTargetArea areas[] = {Polygon(3), Circle(), Ellipse(), Polygon(15)};
    TriggerAreaEventParams* p = Block<TriggerAreaEventParams>(sizeof(TriggerAreaEventParams));
    p->v_AreaEvent = 1;
    p->v_NumAreas = sizeof areas / sizeof areas[0];
    p->p_Areas = Block<TriggerTargetArea>(sizeof areas);
    memcpy(p->p_Areas, areas, sizeof areas);
    return p;
}

struct NestedCase {
    const char* what;
    uint32_t id;
    int state;  // one that does not list the id
    void* (*build)();
    bool (*cleared)(const void* payload);  // every block pointer of the payload is null
};

const NestedCase kNestedCases[] = {
    {"GNSS ephemeris in Idle", 0x83000Cu, 1,
     [] {
         auto* p = Payload<LsimGnmGnssEphInd>();
         p->v_NumSv = 2;
         p->p_Elements = Block<GnssEphElement>(2 * 100);
         return static_cast<void*>(p);
     },
     [](const void* p) { return static_cast<const LsimGnmGnssEphInd*>(p)->p_Elements == nullptr; }},
    {"GPS navigation model in Active", 0x830403u, 2,
     [] {
         auto* p = Payload<LsimGnmNavModelInd>();
         p->v_NumSv = 3;
         p->p_Elements = Block<GpsEphElement>(3 * 84);
         return static_cast<void*>(p);
     },
     [](const void* p) {
         return static_cast<const LsimGnmNavModelInd*>(p)->p_Elements == nullptr;
     }},
    {"GPS almanac with global health in Init", 0x830603u, 0,
     [] {
         auto* p = Payload<LsimGnmAlmanacInd>();
         p->v_NumSv = 2;
         p->p_Elements = Block<GpsAlmElement>(2 * 36);
         p->p_GlobalHealth = Block<uint8_t>(GPS_GLOBAL_HEALTH_BYTES);
         return static_cast<void*>(p);
     },
     [](const void* p) {
         const auto* m = static_cast<const LsimGnmAlmanacInd*>(p);
         return m->p_Elements == nullptr && m->p_GlobalHealth == nullptr;
     }},
    {"GNSS almanac in Reset", 0x830D03u, 3,
     [] {
         auto* p = Payload<LsimGnmGnssAlmInd>();
         p->v_NumElements = 4;
         p->v_ElementType = 2;
         p->p_Elements = Block<GnssAlmElement>(4 * 36);
         return static_cast<void*>(p);
     },
     [](const void* p) { return static_cast<const LsimGnmGnssAlmInd*>(p)->p_Elements == nullptr; }},
    {"GNSS reference time in Idle", 0x830E03u, 1,
     [] {
         auto* p = Payload<LsimGnmGnssTimeInd>();
         FillRefTimeBlocks(p->time);
         return static_cast<void*>(p);
     },
     [](const void* p) {
         return RefTimeBlocksCleared(static_cast<const LsimGnmGnssTimeInd*>(p)->time);
     }},
    {"fine-time pulse in Active", 0x832703u, 2,
     [] {
         auto* p = Payload<LsimGnmFtaPulseInd>();
         p->v_Valid = 1;
         p->v_Kind = 1;
         FillRefTimeBlocks(p->gpsTime);
         FillRefTimeBlocks(p->gnssTime);
         return static_cast<void*>(p);
     },
     [](const void* p) {
         const auto* m = static_cast<const LsimGnmFtaPulseInd*>(p);
         return RefTimeBlocksCleared(m->gpsTime) && RefTimeBlocksCleared(m->gnssTime);
     }},
    {"triggered start with both parameter blocks in Init", 0x833603u, 0,
     [] {
         auto* p = Payload<LsimGnmTriggeredStartInd>();
         p->p_Periodic = Block<TriggerPeriodicParams>(sizeof(TriggerPeriodicParams));
         p->p_AreaEvent = AreaEvent();
         return static_cast<void*>(p);
     },
     [](const void* p) {
         const auto* m = static_cast<const LsimGnmTriggeredStartInd*>(p);
         return m->p_Periodic == nullptr && m->p_AreaEvent == nullptr;
     }},
    {"triggered start, periodic only, in Reset", 0x833603u, 3,
     [] {
         auto* p = Payload<LsimGnmTriggeredStartInd>();
         p->p_Periodic = Block<TriggerPeriodicParams>(sizeof(TriggerPeriodicParams));
         return static_cast<void*>(p);
     },
     [](const void* p) {
         return static_cast<const LsimGnmTriggeredStartInd*>(p)->p_Periodic == nullptr;
     }},
    {"trigger parameters, area event only, in Idle", 0x833A03u, 1,
     [] {
         auto* p = Payload<LsimGnmTriggeredStartInd>();
         p->p_AreaEvent = AreaEvent();
         return static_cast<void*>(p);
     },
     [](const void* p) {
         return static_cast<const LsimGnmTriggeredStartInd*>(p)->p_AreaEvent == nullptr;
     }},
};

// Posted by LSIM to GNM in a state without a row for it: only the default handler's line, and
// every block freed (the sanitizer build reports any that leaks).
TEST(GnmRoutingTest, UnlistedMessagesFromLsimFreeTheBlocksTheyPointTo) {
    for (const NestedCase& c : kNestedCases) {
        SCOPED_TRACE(c.what);
        qxtest::TraceCapture trace;
        GnmRouting gnm(kStates[c.state]);
        ASSERT_TRUE(gnm.spawned());
        ASSERT_EQ(AgpsSendFsmMsg(0x83, GNM_MODULE_ID, c.id, c.build()), 1);
        gnm.finish();
        EXPECT_EQ(trace.texts(LBS_OSA_TRACE_MOD_GNM),
                  std::vector<std::string>{Unexpected(c.id, 0x83)});
    }
}

TEST(GnmRoutingTest, DefaultHandlerClearsEveryBlockPointerItFrees) {
    qxtest::TraceCapture trace;
    for (const NestedCase& c : kNestedCases) {
        SCOPED_TRACE(c.what);
        void* payload = c.build();
        AgpsFsmObject obj{GNM_MODULE_ID, c.id, payload};
        EXPECT_EQ(Gnm01_01DefaultMsgHandler(&obj), nullptr);
        EXPECT_TRUE(c.cleared(payload));
        free(payload);
    }
}

TEST(GnmRoutingTest, HandlerEntryNamesTheSenderOfEachMessage) {
    struct Case {
        uint32_t id;
        uint8_t severity;
        const char* line;
    };
    const Case cases[] = {
        {0x800003u, LBS_OSA_SEV_INFO, "GNM-->GNM : GNM_INIT"},
        {0x801101u, LBS_OSA_SEV_INFO, "HAL-->GNM : GNM_HAL_START_CNF"},
        {0x834803u, LBS_OSA_SEV_INFO, "LSIM-->GNM : LSIM_GNM_CELL_CHANGE_IND"},
        {0x801506u, LBS_OSA_SEV_DEBUG, "OSAL-->GNM : GNM_GENERAL_TIMER_EXPIRY"},
        {0x802806u, LBS_OSA_SEV_DEBUG, "OSAL-->GNM : GNM_GENERAL_TIMER_EXPIRY"},
        {0x802C06u, LBS_OSA_SEV_INFO, "OSA-->GNM : GNM_RECOVERY_TIMER_EXPIRY"},
        {0x802B06u, LBS_OSA_SEV_INFO, "OSA-->GNM : GNM_CLOCK_CALIB_EXPIRY"},
        {0x801303u, LBS_OSA_SEV_DEBUG, "HAL-->GNM : GNM_RX_DATA_IND"},
        {0x803803u, LBS_OSA_SEV_INFO, "HAL-->GNM : GNM_HOST_STATUS_IND"},
        {0x803700u, LBS_OSA_SEV_INFO, "HAL-->GNM : GNM_HAL_INIT_FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qxtest::TraceCapture trace;
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        AgpsFsmMsgHdr payload{};
        AgpsFsmObject obj{GNM_MODULE_ID, c.id, &payload};
        EXPECT_EQ(Gnm01_HandlerEntry(&obj, "unused"), &payload);
        const auto lines = trace.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].text, c.line);
        EXPECT_EQ(lines[0].severity, c.severity);
    }
}

TEST(GnmRoutingTest, MissingHolderOrPayloadIsTracedByName) {
    qxtest::TraceCapture trace;
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    EXPECT_EQ(Gnm01_HandlerEntry(nullptr, "GNM_INIT"), nullptr);
    AgpsFsmObject empty{GNM_MODULE_ID, 0x800003u, nullptr};
    EXPECT_EQ(Gnm01_HandlerEntry(&empty, "GNM_INIT"), nullptr);
    Gnm01_01DefaultMsgHandler(nullptr);
    EXPECT_EQ(trace.texts(LBS_OSA_TRACE_MOD_GNM),
              (std::vector<std::string>{"NULL FSM Object - GNM_INIT",
                                        "NULL MSG Data contents - GNM_INIT",
                                        "NULL FSM Object - Default Msg Handler"}));
}

}  // namespace
