// Service start and stop, clearing stored GNSS data, disabling GNSS, host status, and the refusals of requests that need a started chip.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_02ServiceStartReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_02ServiceStartReq", "GNM_SRVC_START_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_05DiscardPosReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_05DiscardPosReq", "GNM_REG_POS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_06ServiceStopReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_06ServiceStopReq", "GNM_SRVC_STOP_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_07DiscardClearGnss(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_07DiscardClearGnss", "GNM_CLEAR_GNSS_CACHE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_08HandleClearGnss(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_08HandleClearGnss", "GNM_CLEAR_GNSS_CACHE");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_22DisableGnss(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_22DisableGnss", "GNM_DISABLE_GNSS");
    return nullptr;
}

const AgpsFsmStateRow* Gnm03_18HandleHostStatus(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm03_18HandleHostStatus", "GNM_HOST_STATUS_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_27RefuseSyncReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_27RefuseSyncReq", "GNM_UPDATE_GEO_FENCE_POS_REQ");
    return nullptr;
}
