// Assistance injected from LSIM.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm18_11HandleGnssRefPos(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_11HandleGnssRefPos", "LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_12HandleUtcRefTime(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_12HandleUtcRefTime", "LSIM_GNM_POSN_ASSIST_UTC_TIME_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm18_13HandleGpsRefTime(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm18_13HandleGpsRefTime", "LSIM_GNM_POSN_ASSIST_TIME_IND");
    return nullptr;
}

const AgpsFsmStateRow* Gnm12_19DeleteGpsCache(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm12_19DeleteGpsCache", "LSIM_GNM_RESET_GPS_DATA_IND");
    return nullptr;
}
