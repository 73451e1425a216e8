// Start-up of GNM and the chip: GNM_INIT and GNM_DEINIT, the chip link's start, stop and status
// reports. GNM_INIT loads the configuration and readies the chip traffic; the chip is not started
// yet. The other handlers are not served yet: each traces the message it got and leaves GNM in its
// state.
#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "gnm04Timers.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "gnm30Config.h"
#include "tmBufMgt.h"

const AgpsFsmStateRow* Gnm01_00InitReq(AgpsFsmObject* p_Obj) {
    if (Gnm01_HandlerEntry(p_Obj, "GNM_INIT") == nullptr) return nullptr;
    Gnm30_00InitConfig();
    Gnm07_03InitMsgQueue();
    Gnm04_01InitTimers();
    tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, Gnm_ReceiveData);
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_01DeinitReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_01DeinitReq", "GNM_DEINIT");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_11SetHWRev(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_11SetHWRev", "GNM_HAL_HW_REV_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_12HalStartCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_12HalStartCnf", "GNM_HAL_START_CNF");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_13HalRestartCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_13HalRestartCnf", "GNM_HAL_START_CNF");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_14HalStopCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_14HalStopCnf", "GNM_HAL_STOP_CNF");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_15HandleHwStatus(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_15HandleHwStatus", "GNM_HW_STATUS_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_16HandleHWInitFail(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_16HandleHWInitFail", "GNM_HAL_INIT_FAIL");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_17HandleGetHwInitStatus(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_17HandleGetHwInitStatus", "GNM_HW_INIT_STATUS_REQ");
    return nullptr;
}
