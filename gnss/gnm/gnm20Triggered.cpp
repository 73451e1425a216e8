// Triggered services.
// Not served yet: each handler traces the message it got and leaves GNM in its state; the start
// request is never sent, so client requests stay with the chip.
#include "gnm20Triggered.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm20_41HandleTriggeredStartCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm20_41HandleTriggeredStartCnf",
                             "GNM_LSIM_TRIGGERED_START_CNF");
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_42HandleTriggeredStartInd(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm20_42HandleTriggeredStartInd",
                             "LSIM_GNM_TRIGGERED_START_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_43HandleCheckAreaIdEventCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm20_43HandleCheckAreaIdEventCnf",
                             "GNM_LSIM_CHECK_AREAID_EVENT_CNF");
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_44HandleTriggerPosInd(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm20_44HandleTriggerPosInd", "LSIM_GNM_TRIGGER_POS_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_45HandleTriggeredStopInd(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm20_45HandleTriggeredStopInd",
                             "LSIM_GNM_TRIGGERED_STOP_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm20_46HandleTriggeredStopCnf(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm20_46HandleTriggeredStopCnf",
                             "GNM_LSIM_TRIGGERED_STOP_CNF");
    return nullptr;
}

uint8_t Gnm20_26SendMoPtStartReq(const GnmNafRecord*) {
    Gnm01_PlaceholderCall("Gnm20_26SendMoPtStartReq");
    return 0;
}

void Gnm20_24SendTriggeredStopReq(uint32_t, uint32_t, uint32_t) {
    Gnm01_PlaceholderCall("Gnm20_24SendTriggeredStopReq");
}

uint8_t Gnm20_14CheckForStopTrigger(GnmInstance*) {
    Gnm01_PlaceholderCall("Gnm20_14CheckForStopTrigger");
    return 0;
}

void Gnm20_28SendTriggerInd(GnmInstance*, const GnmAsstStatus*) {
    Gnm01_PlaceholderCall("Gnm20_28SendTriggerInd");
}

void Gnm20_32HandleTriggeredReporting(uint16_t, const GnmGadFix*, uint8_t) {
    Gnm01_PlaceholderCall("Gnm20_32HandleTriggeredReporting");
}
