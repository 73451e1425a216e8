// Assistance status: requests from LSIM, their time-out and the chip's class A answers.
// Not served yet: each handler traces the message it got and leaves GNM in its state; the
// functions that take the chip's frames and ask for the status only trace that they were called.
#include "gnm12AidStatus.h"

#include "GnmChipMsgHandlers.h"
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
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_18HandleAssistTimeout",
                             "GNM_ASSIST_STATUS_TIMER_EXPIRY");
    return nullptr;
}

void Gnm19_30HandleAMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm19_30HandleAMessages");
}

void Gnm05_53HandleIntlAssistStatusReq(void) {
    Gnm01_PlaceholderCall("Gnm05_53HandleIntlAssistStatusReq");
}
