// Assistance status requests from LSIM and their time-out.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm12_16RejectAidStatusReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_16RejectAidStatusReq", "LSIM_GNM_AID_STATUS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_17HandleAidStatusReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_17HandleAidStatusReq", "LSIM_GNM_AID_STATUS_REQ");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_18HandleAssistTimeout(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_18HandleAssistTimeout", "GNM_ASSIST_STATUS_TIMER_EXPIRY");
    return nullptr;
}
