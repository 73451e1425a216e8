// Assistance refresh on cell change.
// Not served yet: each handler traces the message it got and leaves GNM in its state.
#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm19_20HandleNarCellChange(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm19_20HandleNarCellChange", "LSIM_GNM_CELL_CHANGE_IND");
    return nullptr;
}
