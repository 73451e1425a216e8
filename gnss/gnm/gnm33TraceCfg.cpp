// Trace and test-log (TA) configuration updates.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm33_11UpdateIntrnlTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm33_11UpdateIntrnlTraceCfg", "GNM_SET_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_12UpdateTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm33_12UpdateTraceCfg", "GNM_SET_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_13UpdateModIntrnlTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm33_13UpdateModIntrnlTraceCfg", "GNM_SET_MOD_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_14UpdateModTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm33_14UpdateModTraceCfg", "GNM_SET_MOD_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_15UpdateMeTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm33_15UpdateMeTraceCfg", "GNM_SET_ME_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_11UpdateIntrnlTaTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm34_11UpdateIntrnlTaTraceCfg", "GNM_SET_TA_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_12UpdateTaTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm34_12UpdateTaTraceCfg", "GNM_SET_TA_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_13UpdateModIntrnlTaTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm34_13UpdateModIntrnlTaTraceCfg", "GNM_SET_TA_MOD_TRACE_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_14UpdateModTaTraceCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm34_14UpdateModTaTraceCfg", "GNM_SET_TA_MOD_TRACE_CONFIG");
    return nullptr;
}
