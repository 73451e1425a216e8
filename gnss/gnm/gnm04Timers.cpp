// Expiries of GNM's general, clock-calibration and recovery timers.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm04_11GeneralTimerExpiry(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm04_11GeneralTimerExpiry", "GNM_GENERAL_TIMER_EXPIRY");
    return nullptr;
}

const AgpsFsmStateRow* Gnm04_22CCTimerExpiry(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm04_22CCTimerExpiry", "GNM_CLOCK_CALIB_EXPIRY");
    return nullptr;
}

const AgpsFsmStateRow* Gnm04_34RecoveryTimerExpiry(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm04_34RecoveryTimerExpiry", "GNM_RECOVERY_TIMER_EXPIRY");
    return nullptr;
}
