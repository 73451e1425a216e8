// Raw Zx frames of the transparent test mode.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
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
