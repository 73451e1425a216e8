// Start-up of GNM and the chip: GNM_INIT and GNM_DEINIT, the chip link's start, stop and status reports.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_00InitReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_00InitReq", "GNM_INIT");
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
