// Assistance refresh: its start and stop with the client sessions, and the cell change.
// Not served yet: each handler traces the message it got and leaves GNM in its state, each
// function traces that it was called.
#include "gnm19AssistRefresh.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm19_20HandleNarCellChange(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm19_20HandleNarCellChange", "LSIM_GNM_CELL_CHANGE_IND");
    return nullptr;
}

void Gnm19_13CheckStartNarInstance(const GnmNafRecord*) {
    Gnm01_PlaceholderCall("Gnm19_13CheckStartNarInstance");
}

void Gnm19_14StopNarInstance(void) {
    Gnm01_PlaceholderCall("Gnm19_14StopNarInstance");
}

void Gnm19_15CheckStopNarInstance(const GnmNafRecord*) {
    Gnm01_PlaceholderCall("Gnm19_15CheckStopNarInstance");
}

void Gnm19_18HandleNarNavUpdate(const GnmNafRecord*, const GnmNavSolution*) {
    Gnm01_PlaceholderCall("Gnm19_18HandleNarNavUpdate");
}

void Gnm19_16NarHandleAssistStatus(GnmInstance*, const GnmAsstStatus*) {
    Gnm01_PlaceholderCall("Gnm19_16NarHandleAssistStatus");
}
