// Positioning requests of application sessions.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm01_04PositioningReq(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm01_04PositioningReq", "GNM_REG_POS_REQ");
    return nullptr;
}
