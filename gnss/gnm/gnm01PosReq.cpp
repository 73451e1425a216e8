// Positioning requests of application sessions and the chip's class N answers.
// Not served yet: each handler traces the message it got and leaves GNM in its state; the
// function that takes the chip's frames only traces that it was called.
#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_04PositioningReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_04PositioningReq", "GNM_REG_POS_REQ");
    return nullptr;
}

void Gnm14_60HandleNMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm14_60HandleNMessages");
}
