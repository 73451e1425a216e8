// Clock calibration: answers from LSIM and the calibration timer.
// Not served yet: the handler traces the message it got and leaves GNM in its state; the timer
// expiry only traces that it arrived.
#include "gnm22ClockCalib.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm22_11HandleCCLsimResp(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm22_11HandleCCLsimResp", "LSIM_GNM_CLOCK_CAL_IND");
    return nullptr;
}

void Gnm22_13HandleCCTimerExpiry(void) {
    Gnm01_PlaceholderCall("Gnm22_13HandleCCTimerExpiry");
}

void Gnm22_10ActivateClockCalib(void) {
    Gnm01_PlaceholderCall("Gnm22_10ActivateClockCalib");
}

void Gnm22_12HandleCCHwResp(const void*) {
    Gnm01_PlaceholderCall("Gnm22_12HandleCCHwResp");
}
