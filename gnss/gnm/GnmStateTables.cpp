// GNM's state tables (Init, Idle, Active, Reset): the module table starts GNM in Init, and GNM's
// handlers return the next one.
#include "GnmStateTables.h"

#include "GnmHandlers.h"
#include "GnmMsgList.h"

// Rows marked GNM_NEXT may return the next state; the others always leave GNM where it is.
#define GNM_NEXT AGPS_FSM_NEXT_STATE
#define GNM_STAY 0u

// Every general timer is served by the same handler wherever the timers are listed; the rows
// come in slot order.
#define GNM_GENERAL_TIMER_ROW(slot) \
    { GNM_GENERAL_TIMER_ID(slot), Gnm04_11GeneralTimerExpiry, GNM_STAY }
#define GNM_GENERAL_TIMER_ROWS                                                           \
    GNM_GENERAL_TIMER_ROW(0), GNM_GENERAL_TIMER_ROW(1), GNM_GENERAL_TIMER_ROW(2),        \
        GNM_GENERAL_TIMER_ROW(3), GNM_GENERAL_TIMER_ROW(4), GNM_GENERAL_TIMER_ROW(5),    \
        GNM_GENERAL_TIMER_ROW(6), GNM_GENERAL_TIMER_ROW(7), GNM_GENERAL_TIMER_ROW(8),    \
        GNM_GENERAL_TIMER_ROW(9), GNM_GENERAL_TIMER_ROW(10), GNM_GENERAL_TIMER_ROW(11),  \
        GNM_GENERAL_TIMER_ROW(12), GNM_GENERAL_TIMER_ROW(13), GNM_GENERAL_TIMER_ROW(14), \
        GNM_GENERAL_TIMER_ROW(15), GNM_GENERAL_TIMER_ROW(16), GNM_GENERAL_TIMER_ROW(17), \
        GNM_GENERAL_TIMER_ROW(18), GNM_GENERAL_TIMER_ROW(19)

// The tables are constant expressions so that the build checks their ids against the message
// list; they keep the external linkage of their declarations.
extern constexpr AgpsFsmStateRow a_GnmInitState[] = {
    {GNM_INIT, Gnm01_00InitReq, GNM_STAY},
    {GNM_DEINIT, Gnm01_01DeinitReq, GNM_NEXT},
    {GNM_DISABLE_GNSS, Gnm01_22DisableGnss, GNM_NEXT},
    {GNM_CLEAR_GNSS_CACHE, Gnm01_07DiscardClearGnss, GNM_STAY},
    {GNM_SET_USER_CONFIG, Gnm31_11UpdateUserCfg, GNM_STAY},
    {GNM_SET_PLTFM_CONFIG, Gnm32_13UpdatePltfmCfg, GNM_STAY},
    {GNM_SET_TRACE_CONFIG, Gnm33_11UpdateIntrnlTraceCfg, GNM_STAY},
    {GNM_SET_MOD_TRACE_CONFIG, Gnm33_13UpdateModIntrnlTraceCfg, GNM_STAY},
    {GNM_GET_CONFIG, Gnm30_10GetConfig, GNM_STAY},
    {GNM_SRVC_START_REQ, Gnm01_02ServiceStartReq, GNM_STAY},
    {GNM_SRVC_STOP_REQ, Gnm01_06ServiceStopReq, GNM_NEXT},
    {GNM_REG_POS_REQ, Gnm01_05DiscardPosReq, GNM_STAY},
    {GNM_REG_RETRIEVE_TPLOC_REQ, Gnm19_04LocRetReq, GNM_STAY},
    {GNM_HAL_HW_REV_IND, Gnm03_11SetHWRev, GNM_STAY},
    {GNM_HAL_START_CNF, Gnm03_12HalStartCnf, GNM_NEXT},
    {GNM_RX_DATA_IND, Gnm08_02HandleRxData, GNM_STAY},
    {GNM_HW_STATUS_IND, Gnm03_15HandleHwStatus, GNM_NEXT},
    {GNM_REG_GEO_FENCE_POS_REQ, Gnm41_01DiscardGeoFencePosnReq, GNM_STAY},
    {GNM_DEREG_GEO_FENCE_POS_REQ, Gnm41_03DiscardStopGeoFencePosnReq, GNM_STAY},
    {GNM_UPDATE_GEO_FENCE_POS_REQ, Gnm01_27RefuseSyncReq, GNM_STAY},
    {GNM_REG_POS_CACHE, Gnm01_05DiscardPosReq, GNM_STAY},
    {GNM_DEREG_POS_CACHE, Gnm01_27RefuseSyncReq, GNM_STAY},
    {GNM_GET_POS_CACHE_RECORDS, Gnm01_27RefuseSyncReq, GNM_STAY},
    {GNM_CALIB_READ, Gnm13_04HandleReadCalibReq, GNM_STAY},
    {GNM_HOST_CAPABILITY_IND, Gnm30_12HostCapReq, GNM_STAY},
    {GNM_HW_INIT_STATUS_REQ, Gnm03_17HandleGetHwInitStatus, GNM_STAY},
    {GNM_HAL_INIT_FAIL, Gnm03_16HandleHWInitFail, GNM_STAY},
    {GNM_HOST_STATUS_IND, Gnm03_18HandleHostStatus, GNM_STAY},
    {GNM_SEND_ZX_MES, Gnm01_26DiscardZxMsg, GNM_STAY},
    {GNM_SET_TA_TRACE_CONFIG, Gnm34_11UpdateIntrnlTaTraceCfg, GNM_STAY},
    {GNM_SET_TA_MOD_TRACE_CONFIG, Gnm34_13UpdateModIntrnlTaTraceCfg, GNM_STAY},
    {GNM_SET_SLP_ADDR, Gnm31_12UpdateSlpAddr, GNM_STAY},
    {LSIM_GNM_AID_STATUS_REQ, Gnm12_16RejectAidStatusReq, GNM_STAY},
    {GNM_LSIM_RETRIVE_TPLOC_CNF, Gnm18_12HandleTplocCnf, GNM_STAY},
    {LSIM_GNM_TPLOC_IND, Gnm18_11HandleTplocPosInd, GNM_STAY},
    {LSIM_GNM_POSN_START_MSB_GNSS_REQ, Gnm12_13RejectGnssMsbReq, GNM_STAY},
    {LSIM_GNM_POSN_START_MSA_GNSS_REQ, Gnm12_11RejectGnssMsaReq, GNM_STAY},
    {LSIM_GNM_UNSOL_UPDT_REG_IND, Gnm12_41RegUnsolPosReq, GNM_STAY},
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Gnm01_01DefaultMsgHandler, 0u},
};

extern constexpr AgpsFsmStateRow a_GnmIdleState[] = {
    {GNM_DEINIT, Gnm01_01DeinitReq, GNM_NEXT},
    {GNM_DISABLE_GNSS, Gnm01_22DisableGnss, GNM_NEXT},
    {GNM_CLEAR_GNSS_CACHE, Gnm01_08HandleClearGnss, GNM_STAY},
    {GNM_SET_USER_CONFIG, Gnm31_11UpdateUserCfg, GNM_STAY},
    {GNM_SET_PLTFM_CONFIG, Gnm32_13UpdatePltfmCfg, GNM_STAY},
    {GNM_SET_TRACE_CONFIG, Gnm33_12UpdateTraceCfg, GNM_STAY},
    {GNM_SET_MOD_TRACE_CONFIG, Gnm33_14UpdateModTraceCfg, GNM_STAY},
    {GNM_SET_ME_TRACE_CONFIG, Gnm33_15UpdateMeTraceCfg, GNM_STAY},
    {GNM_GET_CONFIG, Gnm30_10GetConfig, GNM_STAY},
    {GNM_SRVC_START_REQ, Gnm01_02ServiceStartReq, GNM_STAY},
    {GNM_SRVC_STOP_REQ, Gnm01_06ServiceStopReq, GNM_NEXT},
    {GNM_REG_POS_REQ, Gnm01_04PositioningReq, GNM_NEXT},
    {GNM_REG_RETRIEVE_TPLOC_REQ, Gnm19_04LocRetReq, GNM_STAY},
    {GNM_HAL_START_CNF, Gnm03_12HalStartCnf, GNM_NEXT},
    {GNM_RX_DATA_IND, Gnm08_02HandleRxData, GNM_STAY},
    {GNM_HW_STATUS_IND, Gnm03_15HandleHwStatus, GNM_NEXT},
    GNM_GENERAL_TIMER_ROWS,
    {GNM_ASSIST_STATUS_TIMER_EXPIRY, Gnm12_18HandleAssistTimeout, GNM_STAY},
    {GNM_CLOCK_CALIB_EXPIRY, Gnm04_22CCTimerExpiry, GNM_STAY},
    {GNM_REG_GEO_FENCE_POS_REQ, Gnm41_02GeoFencePosnReq, GNM_NEXT},
    {GNM_DEREG_GEO_FENCE_POS_REQ, Gnm41_04StopGeoFencePosn, GNM_NEXT},
    {GNM_UPDATE_GEO_FENCE_POS_REQ, Gnm41_05GeoFenceUpdateReq, GNM_STAY},
    {GNM_REG_POS_CACHE, Gnm01_09PosCacheReq, GNM_NEXT},
    {GNM_DEREG_POS_CACHE, Gnm01_10PosCacheStopReq, GNM_NEXT},
    {GNM_GET_POS_CACHE_RECORDS, Gnm01_11GetPosCacheRecords, GNM_STAY},
    {GNM_CALIB_STORE, Gnm13_02HandleStoreCalibData, GNM_STAY},
    {GNM_CALIB_READ, Gnm13_04HandleReadCalibReq, GNM_STAY},
    {GNM_HOST_CAPABILITY_IND, Gnm30_12HostCapReq, GNM_STAY},
    {GNM_HW_INIT_STATUS_REQ, Gnm03_17HandleGetHwInitStatus, GNM_STAY},
    {GNM_HOST_STATUS_IND, Gnm03_18HandleHostStatus, GNM_STAY},
    {GNM_SEND_ZX_MES, Gnm01_25SendZxMsg, GNM_STAY},
    {GNM_SET_TA_TRACE_CONFIG, Gnm34_12UpdateTaTraceCfg, GNM_STAY},
    {GNM_SET_TA_MOD_TRACE_CONFIG, Gnm34_14UpdateModTaTraceCfg, GNM_STAY},
    {GNM_SET_SLP_ADDR, Gnm31_12UpdateSlpAddr, GNM_STAY},
    {LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, Gnm18_11HandleGnssRefPos, GNM_STAY},
    {LSIM_GNM_POSN_ASSIST_UTC_TIME_IND, Gnm18_12HandleUtcRefTime, GNM_STAY},
    {LSIM_GNM_POSN_ASSIST_TIME_IND, Gnm18_13HandleGpsRefTime, GNM_STAY},
    {LSIM_GNM_AID_STATUS_REQ, Gnm12_17HandleAidStatusReq, GNM_STAY},
    {LSIM_GNM_POSN_ABORT_REQ, Gnm12_15AbortReq, GNM_NEXT},
    {GNM_LSIM_RETRIVE_TPLOC_CNF, Gnm18_12HandleTplocCnf, GNM_STAY},
    {LSIM_GNM_TPLOC_IND, Gnm18_11HandleTplocPosInd, GNM_STAY},
    {LSIM_GNM_RESET_GPS_DATA_IND, Gnm12_19DeleteGpsCache, GNM_STAY},
    {LSIM_GNM_POSN_START_MSB_GNSS_REQ, Gnm12_14ServiceGnssMsbReq, GNM_NEXT},
    {LSIM_GNM_POSN_START_MSA_GNSS_REQ, Gnm12_12ServiceGnssMsaReq, GNM_NEXT},
    {LSIM_GNM_TRIGGERED_STOP_IND, Gnm20_45HandleTriggeredStopInd, GNM_STAY},
    {LSIM_GNM_TRIGGERED_START_IND, Gnm20_42HandleTriggeredStartInd, GNM_NEXT},
    {GNM_LSIM_CHECK_AREA_EVENT_CNF, Gnm20_43HandleCheckAreaIdEventCnf, GNM_STAY},
    {LSIM_GNM_CLOCK_CAL_IND, Gnm22_11HandleCCLsimResp, GNM_STAY},
    {LSIM_GNM_CMCC_LOG_IND, Gnm24_02CmccHandleAgnssLog, GNM_STAY},
    {LSIM_GNM_UNSOL_UPDT_REG_IND, Gnm12_41RegUnsolPosReq, GNM_STAY},
    {LSIM_GNM_CELL_CHANGE_IND, Gnm19_20HandleNarCellChange, GNM_STAY},
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Gnm01_01DefaultMsgHandler, 0u},
};

extern constexpr AgpsFsmStateRow a_GnmActiveState[] = {
    {GNM_DEINIT, Gnm01_01DeinitReq, GNM_NEXT},
    {GNM_DISABLE_GNSS, Gnm01_22DisableGnss, GNM_NEXT},
    {GNM_CLEAR_GNSS_CACHE, Gnm01_08HandleClearGnss, GNM_STAY},
    {GNM_SET_USER_CONFIG, Gnm31_11UpdateUserCfg, GNM_STAY},
    {GNM_SET_PLTFM_CONFIG, Gnm32_13UpdatePltfmCfg, GNM_STAY},
    {GNM_SET_TRACE_CONFIG, Gnm33_12UpdateTraceCfg, GNM_STAY},
    {GNM_SET_MOD_TRACE_CONFIG, Gnm33_14UpdateModTraceCfg, GNM_STAY},
    {GNM_SET_ME_TRACE_CONFIG, Gnm33_15UpdateMeTraceCfg, GNM_STAY},
    {GNM_GET_CONFIG, Gnm30_10GetConfig, GNM_STAY},
    {GNM_SRVC_START_REQ, Gnm01_02ServiceStartReq, GNM_STAY},
    {GNM_SRVC_STOP_REQ, Gnm01_06ServiceStopReq, GNM_NEXT},
    {GNM_REG_POS_REQ, Gnm01_04PositioningReq, GNM_NEXT},
    {GNM_REG_RETRIEVE_TPLOC_REQ, Gnm19_04LocRetReq, GNM_STAY},
    {GNM_HAL_START_CNF, Gnm03_12HalStartCnf, GNM_NEXT},
    {GNM_RX_DATA_IND, Gnm08_02HandleRxData, GNM_STAY},
    {GNM_HW_STATUS_IND, Gnm03_15HandleHwStatus, GNM_NEXT},
    GNM_GENERAL_TIMER_ROWS,
    {GNM_ASSIST_STATUS_TIMER_EXPIRY, Gnm12_18HandleAssistTimeout, GNM_STAY},
    {GNM_CLOCK_CALIB_EXPIRY, Gnm04_22CCTimerExpiry, GNM_STAY},
    {GNM_RECOVERY_TIMER_EXPIRY, Gnm04_34RecoveryTimerExpiry, GNM_STAY},
    {GNM_REG_GEO_FENCE_POS_REQ, Gnm41_02GeoFencePosnReq, GNM_NEXT},
    {GNM_DEREG_GEO_FENCE_POS_REQ, Gnm41_04StopGeoFencePosn, GNM_NEXT},
    {GNM_UPDATE_GEO_FENCE_POS_REQ, Gnm41_05GeoFenceUpdateReq, GNM_STAY},
    {GNM_REG_POS_CACHE, Gnm01_09PosCacheReq, GNM_NEXT},
    {GNM_DEREG_POS_CACHE, Gnm01_10PosCacheStopReq, GNM_NEXT},
    {GNM_GET_POS_CACHE_RECORDS, Gnm01_11GetPosCacheRecords, GNM_STAY},
    {GNM_CALIB_READ, Gnm13_04HandleReadCalibReq, GNM_STAY},
    {GNM_HOST_CAPABILITY_IND, Gnm30_12HostCapReq, GNM_STAY},
    {GNM_HW_INIT_STATUS_REQ, Gnm03_17HandleGetHwInitStatus, GNM_STAY},
    {GNM_HOST_STATUS_IND, Gnm03_18HandleHostStatus, GNM_STAY},
    {GNM_SEND_ZX_MES, Gnm01_25SendZxMsg, GNM_STAY},
    {GNM_SET_TA_TRACE_CONFIG, Gnm34_12UpdateTaTraceCfg, GNM_STAY},
    {GNM_SET_TA_MOD_TRACE_CONFIG, Gnm34_14UpdateModTaTraceCfg, GNM_STAY},
    {GNM_SET_SLP_ADDR, Gnm31_12UpdateSlpAddr, GNM_STAY},
    {LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND, Gnm18_11HandleGnssRefPos, GNM_STAY},
    {LSIM_GNM_POSN_ASSIST_UTC_TIME_IND, Gnm18_12HandleUtcRefTime, GNM_STAY},
    {LSIM_GNM_POSN_ASSIST_TIME_IND, Gnm18_13HandleGpsRefTime, GNM_STAY},
    {LSIM_GNM_AID_STATUS_REQ, Gnm12_17HandleAidStatusReq, GNM_STAY},
    {LSIM_GNM_POSN_ABORT_REQ, Gnm12_15AbortReq, GNM_NEXT},
    {GNM_LSIM_MO_START_CNF, Gnm18_01HandleMoStartCnf, GNM_STAY},
    {LSIM_GNM_MO_COMPLETE_IND, Gnm18_02HandleMoCompleteInd, GNM_STAY},
    {LSIM_GNM_MO_ABORT_IND, Gnm18_03HandleMoAbortInd, GNM_STAY},
    {GNM_LSIM_RETRIVE_TPLOC_CNF, Gnm18_12HandleTplocCnf, GNM_STAY},
    {LSIM_GNM_TPLOC_IND, Gnm18_11HandleTplocPosInd, GNM_STAY},
    {LSIM_GNM_RESET_GPS_DATA_IND, Gnm12_19DeleteGpsCache, GNM_STAY},
    {LSIM_GNM_POSN_START_MSB_GNSS_REQ, Gnm12_14ServiceGnssMsbReq, GNM_NEXT},
    {LSIM_GNM_POSN_START_MSA_GNSS_REQ, Gnm12_12ServiceGnssMsaReq, GNM_NEXT},
    {GNM_LSIM_TRIGGERED_START_CNF, Gnm20_41HandleTriggeredStartCnf, GNM_STAY},
    {GNM_LSIM_TRIGGERED_STOP_CNF, Gnm20_46HandleTriggeredStopCnf, GNM_STAY},
    {LSIM_GNM_TRIGGERED_STOP_IND, Gnm20_45HandleTriggeredStopInd, GNM_STAY},
    {LSIM_GNM_TRIGGERED_START_IND, Gnm20_42HandleTriggeredStartInd, GNM_NEXT},
    {GNM_LSIM_CHECK_AREA_EVENT_CNF, Gnm20_43HandleCheckAreaIdEventCnf, GNM_STAY},
    {LSIM_GNM_TRIGGER_POS_IND, Gnm20_44HandleTriggerPosInd, GNM_STAY},
    {LSIM_GNM_CLOCK_CAL_IND, Gnm22_11HandleCCLsimResp, GNM_STAY},
    {LSIM_GNM_CMCC_LOG_IND, Gnm24_02CmccHandleAgnssLog, GNM_STAY},
    {LSIM_GNM_UNSOL_UPDT_REG_IND, Gnm12_41RegUnsolPosReq, GNM_STAY},
    {LSIM_GNM_CELL_CHANGE_IND, Gnm19_20HandleNarCellChange, GNM_STAY},
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Gnm01_01DefaultMsgHandler, 0u},
};

extern constexpr AgpsFsmStateRow a_GnmResetState[] = {
    {GNM_DEINIT, Gnm01_01DeinitReq, GNM_NEXT},
    {GNM_DISABLE_GNSS, Gnm01_22DisableGnss, GNM_NEXT},
    {GNM_CLEAR_GNSS_CACHE, Gnm01_07DiscardClearGnss, GNM_STAY},
    {GNM_SET_USER_CONFIG, Gnm31_11UpdateUserCfg, GNM_STAY},
    {GNM_SET_PLTFM_CONFIG, Gnm32_13UpdatePltfmCfg, GNM_STAY},
    {GNM_SET_TRACE_CONFIG, Gnm33_11UpdateIntrnlTraceCfg, GNM_STAY},
    {GNM_SET_MOD_TRACE_CONFIG, Gnm33_13UpdateModIntrnlTraceCfg, GNM_STAY},
    {GNM_SET_ME_TRACE_CONFIG, Gnm33_15UpdateMeTraceCfg, GNM_STAY},
    {GNM_GET_CONFIG, Gnm30_10GetConfig, GNM_STAY},
    {GNM_SRVC_START_REQ, Gnm01_02ServiceStartReq, GNM_STAY},
    {GNM_SRVC_STOP_REQ, Gnm01_06ServiceStopReq, GNM_NEXT},
    {GNM_REG_POS_REQ, Gnm01_05DiscardPosReq, GNM_STAY},
    {GNM_REG_RETRIEVE_TPLOC_REQ, Gnm19_04LocRetReq, GNM_STAY},
    {GNM_HAL_HW_REV_IND, Gnm03_11SetHWRev, GNM_STAY},
    {GNM_HAL_START_CNF, Gnm03_13HalRestartCnf, GNM_NEXT},
    {GNM_HAL_STOP_CNF, Gnm03_14HalStopCnf, GNM_STAY},
    {GNM_RX_DATA_IND, Gnm08_02HandleRxData, GNM_STAY},
    GNM_GENERAL_TIMER_ROWS,
    {GNM_CLOCK_CALIB_EXPIRY, Gnm04_22CCTimerExpiry, GNM_STAY},
    {GNM_REG_GEO_FENCE_POS_REQ, Gnm41_01DiscardGeoFencePosnReq, GNM_STAY},
    {GNM_DEREG_GEO_FENCE_POS_REQ, Gnm41_03DiscardStopGeoFencePosnReq, GNM_STAY},
    {GNM_UPDATE_GEO_FENCE_POS_REQ, Gnm01_27RefuseSyncReq, GNM_STAY},
    {GNM_REG_POS_CACHE, Gnm01_05DiscardPosReq, GNM_STAY},
    {GNM_DEREG_POS_CACHE, Gnm01_27RefuseSyncReq, GNM_STAY},
    {GNM_GET_POS_CACHE_RECORDS, Gnm01_27RefuseSyncReq, GNM_STAY},
    {GNM_CALIB_READ, Gnm13_04HandleReadCalibReq, GNM_STAY},
    {GNM_HOST_CAPABILITY_IND, Gnm30_12HostCapReq, GNM_STAY},
    {GNM_HW_INIT_STATUS_REQ, Gnm03_17HandleGetHwInitStatus, GNM_STAY},
    // A failed restart is retried with the same wait and limit as a failed first start.
    {GNM_HAL_INIT_FAIL, Gnm03_16HandleHWInitFail, GNM_STAY},
    {GNM_SEND_ZX_MES, Gnm01_26DiscardZxMsg, GNM_STAY},
    {GNM_SET_TA_TRACE_CONFIG, Gnm34_11UpdateIntrnlTaTraceCfg, GNM_STAY},
    {GNM_SET_TA_MOD_TRACE_CONFIG, Gnm34_13UpdateModIntrnlTaTraceCfg, GNM_STAY},
    {GNM_SET_SLP_ADDR, Gnm31_12UpdateSlpAddr, GNM_STAY},
    {LSIM_GNM_AID_STATUS_REQ, Gnm12_16RejectAidStatusReq, GNM_STAY},
    {GNM_LSIM_RETRIVE_TPLOC_CNF, Gnm18_12HandleTplocCnf, GNM_STAY},
    {LSIM_GNM_TPLOC_IND, Gnm18_11HandleTplocPosInd, GNM_STAY},
    {LSIM_GNM_POSN_START_MSB_GNSS_REQ, Gnm12_13RejectGnssMsbReq, GNM_STAY},
    {LSIM_GNM_POSN_START_MSA_GNSS_REQ, Gnm12_11RejectGnssMsaReq, GNM_STAY},
    {LSIM_GNM_POSN_ABORT_REQ, Gnm12_23AbortReqInReset, GNM_STAY},
    {LSIM_GNM_CLOCK_CAL_IND, Gnm22_11HandleCCLsimResp, GNM_STAY},
    {LSIM_GNM_CMCC_LOG_IND, Gnm24_02CmccHandleAgnssLog, GNM_STAY},
    {LSIM_GNM_UNSOL_UPDT_REG_IND, Gnm12_41RegUnsolPosReq, GNM_STAY},
    {LSIM_GNM_CELL_CHANGE_IND, Gnm19_20HandleNarCellChange, GNM_STAY},
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Gnm01_01DefaultMsgHandler, 0u},
};

namespace {

constexpr AgpsFsmStateRow k_GeneralTimerRows[] = {GNM_GENERAL_TIMER_ROWS};
static_assert(sizeof k_GeneralTimerRows / sizeof k_GeneralTimerRows[0] == GNM_NUM_GENERAL_TIMERS,
              "one row per general timer");

constexpr bool EveryRowListed(const AgpsFsmStateRow* p_Row) {
    for (; p_Row->msgId != AGPS_FSM_END_ROW_ID; ++p_Row)
        if (!GnmMsgListed(p_Row->msgId)) return false;
    return true;
}

static_assert(EveryRowListed(a_GnmInitState), "a row of Init names an id that GNM_MSG_LIST lacks");
static_assert(EveryRowListed(a_GnmIdleState), "a row of Idle names an id that GNM_MSG_LIST lacks");
static_assert(EveryRowListed(a_GnmActiveState),
              "a row of Active names an id that GNM_MSG_LIST lacks");
static_assert(EveryRowListed(a_GnmResetState),
              "a row of Reset names an id that GNM_MSG_LIST lacks");

}  // namespace
