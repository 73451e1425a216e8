// Transparent test mode: raw Zx frames from the test client and the chip's test classes.
// Not served yet: each handler traces the message it got and leaves GNM in its state; the
// function that takes the chip's frames only traces that it was called.
#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_25SendZxMsg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_25SendZxMsg", "GNM_SEND_ZX_MES");
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_26DiscardZxMsg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_26DiscardZxMsg", "GNM_SEND_ZX_MES");
    return nullptr;
}

void Gnm06_01HandleTmZXData(const uint8_t*, uint32_t) {
    Gnm01_PlaceholderCall("Gnm06_01HandleTmZXData");
}
