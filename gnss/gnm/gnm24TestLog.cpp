// Test log lines: positioning start and stop, and the lines from LSIM.
// Not served yet: each handler traces the message it got and leaves GNM in its state, each
// function traces that it was called.
#include "gnm24TestLog.h"

#include "GnmHandlers.h"
#include "GnmTrace.h"

const AgpsFsmStateRow* Gnm24_02CmccHandleAgnssLog(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm24_02CmccHandleAgnssLog", "LSIM_GNM_CMCC_LOG_IND");
    return nullptr;
}

void Gnm24_07CmccLogGpsStart(const GnmInstance*) {
    Gnm01_PlaceholderCall("Gnm24_07CmccLogGpsStart");
}

void Gnm24_08CmccLogGpsStop(const GnmInstance*) {
    Gnm01_PlaceholderCall("Gnm24_08CmccLogGpsStop");
}

void Gnm24_06CmccLogNavPosition(const GnmInstance*, uint32_t, const GnmNavSolution*) {
    Gnm01_PlaceholderCall("Gnm24_06CmccLogNavPosition");
}

void Gnm24_05CmccLogGadPosition(const GnmInstance*, uint32_t, const void*) {
    Gnm01_PlaceholderCall("Gnm24_05CmccLogGadPosition");
}
