// Clock calibration answers from LSIM.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm22_11HandleCCLsimResp(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm22_11HandleCCLsimResp", "LSIM_GNM_CLOCK_CAL_IND");
    return nullptr;
}
