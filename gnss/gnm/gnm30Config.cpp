// Configuration reads and the host capability.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm30_10GetConfig(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm30_10GetConfig", "GNM_GET_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm30_12HostCapReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm30_12HostCapReq", "GNM_HOST_CAPABILITY_IND");
    return nullptr;
}
