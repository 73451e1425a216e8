// Frames received from the chip.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm08_02HandleRxData(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm08_02HandleRxData", "GNM_RX_DATA_IND");
    return nullptr;
}
