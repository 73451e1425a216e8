#pragma once
// Message handlers of GNM, one family per source file. Each gets the message holder and returns
// the next state table or null (see GnmStateTables.h).
#include "AgpsFsm.h"

// gnm03HwInit.cpp
const AgpsFsmStateRow* Gnm01_00InitReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_01DeinitReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_11SetHWRev(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_12HalStartCnf(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_13HalRestartCnf(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_14HalStopCnf(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_15HandleHwStatus(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_16HandleHWInitFail(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_17HandleGetHwInitStatus(AgpsFsmObject* p_Obj);

// gnm01ServiceReq.cpp
const AgpsFsmStateRow* Gnm01_02ServiceStartReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_05DiscardPosReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_06ServiceStopReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_07DiscardClearGnss(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_08HandleClearGnss(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_22DisableGnss(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm03_18HandleHostStatus(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_27RefuseSyncReq(AgpsFsmObject* p_Obj);

// gnm01PosReq.cpp
const AgpsFsmStateRow* Gnm01_04PositioningReq(AgpsFsmObject* p_Obj);

// gnm04Timers.cpp
const AgpsFsmStateRow* Gnm04_11GeneralTimerExpiry(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm04_22CCTimerExpiry(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm04_34RecoveryTimerExpiry(AgpsFsmObject* p_Obj);

// gnm08RxData.cpp
const AgpsFsmStateRow* Gnm08_02HandleRxData(AgpsFsmObject* p_Obj);

// gnm06TestMode.cpp
const AgpsFsmStateRow* Gnm01_25SendZxMsg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_26DiscardZxMsg(AgpsFsmObject* p_Obj);

// gnm30Config.cpp
const AgpsFsmStateRow* Gnm30_10GetConfig(AgpsFsmObject* p_Obj);

// gnm30HostCap.cpp
const AgpsFsmStateRow* Gnm30_12HostCapReq(AgpsFsmObject* p_Obj);

// gnm31UserCfg.cpp
const AgpsFsmStateRow* Gnm31_11UpdateUserCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm31_12UpdateSlpAddr(AgpsFsmObject* p_Obj);

// gnm32PltfmCfg.cpp
const AgpsFsmStateRow* Gnm32_13UpdatePltfmCfg(AgpsFsmObject* p_Obj);

// gnm33TraceCfg.cpp
const AgpsFsmStateRow* Gnm33_11UpdateIntrnlTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm33_12UpdateTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm33_13UpdateModIntrnlTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm33_14UpdateModTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm33_15UpdateMeTraceCfg(AgpsFsmObject* p_Obj);

// gnm34TaTraceCfg.cpp
const AgpsFsmStateRow* Gnm34_11UpdateIntrnlTaTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm34_12UpdateTaTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm34_13UpdateModIntrnlTaTraceCfg(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm34_14UpdateModTaTraceCfg(AgpsFsmObject* p_Obj);

// gnm41GeoFence.cpp
const AgpsFsmStateRow* Gnm41_01DiscardGeoFencePosnReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm41_02GeoFencePosnReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm41_03DiscardStopGeoFencePosnReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm41_04StopGeoFencePosn(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm41_05GeoFenceUpdateReq(AgpsFsmObject* p_Obj);

// gnm43PosCache.cpp
const AgpsFsmStateRow* Gnm01_09PosCacheReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_10PosCacheStopReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm01_11GetPosCacheRecords(AgpsFsmObject* p_Obj);

// gnm13Calib.cpp
const AgpsFsmStateRow* Gnm13_02HandleStoreCalibData(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm13_04HandleReadCalibReq(AgpsFsmObject* p_Obj);

// gnm12AidStatus.cpp
const AgpsFsmStateRow* Gnm12_16RejectAidStatusReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_17HandleAidStatusReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_18HandleAssistTimeout(AgpsFsmObject* p_Obj);

// gnm12NetPos.cpp
const AgpsFsmStateRow* Gnm12_11RejectGnssMsaReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_12ServiceGnssMsaReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_13RejectGnssMsbReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_14ServiceGnssMsbReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_15AbortReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_23AbortReqInReset(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_41RegUnsolPosReq(AgpsFsmObject* p_Obj);

// gnm18Assist.cpp
const AgpsFsmStateRow* Gnm18_11HandleGnssRefPos(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm18_12HandleUtcRefTime(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm18_13HandleGpsRefTime(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm12_19DeleteGpsCache(AgpsFsmObject* p_Obj);

// gnm18MoSession.cpp
const AgpsFsmStateRow* Gnm18_01HandleMoStartCnf(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm18_02HandleMoCompleteInd(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm18_03HandleMoAbortInd(AgpsFsmObject* p_Obj);

// gnm18Tploc.cpp
const AgpsFsmStateRow* Gnm19_04LocRetReq(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm18_11HandleTplocPosInd(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm18_12HandleTplocCnf(AgpsFsmObject* p_Obj);

// gnm20Triggered.cpp
const AgpsFsmStateRow* Gnm20_41HandleTriggeredStartCnf(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm20_42HandleTriggeredStartInd(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm20_43HandleCheckAreaIdEventCnf(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm20_44HandleTriggerPosInd(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm20_45HandleTriggeredStopInd(AgpsFsmObject* p_Obj);
const AgpsFsmStateRow* Gnm20_46HandleTriggeredStopCnf(AgpsFsmObject* p_Obj);

// gnm22ClockCalib.cpp
const AgpsFsmStateRow* Gnm22_11HandleCCLsimResp(AgpsFsmObject* p_Obj);

// gnm24TestLog.cpp
const AgpsFsmStateRow* Gnm24_02CmccHandleAgnssLog(AgpsFsmObject* p_Obj);

// gnm19AssistRefresh.cpp
const AgpsFsmStateRow* Gnm19_20HandleNarCellChange(AgpsFsmObject* p_Obj);

// gnm01DefaultHandler.cpp
const AgpsFsmStateRow* Gnm01_01DefaultMsgHandler(AgpsFsmObject* p_Obj);
