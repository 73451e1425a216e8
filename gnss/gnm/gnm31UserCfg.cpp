// User configuration updates.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm31_11UpdateUserCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm31_11UpdateUserCfg", "GNM_SET_USER_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm31_12UpdateSlpAddr(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm31_12UpdateSlpAddr", "GNM_SET_SLP_ADDR");
    return nullptr;
}
