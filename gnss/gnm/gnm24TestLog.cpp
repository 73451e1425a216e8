// Test log lines from LSIM.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm24_02CmccHandleAgnssLog(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm24_02CmccHandleAgnssLog", "LSIM_GNM_CMCC_LOG_IND");
    return nullptr;
}
