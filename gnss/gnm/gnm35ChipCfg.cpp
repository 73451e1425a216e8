// Configuration and debug-configuration replies of the chip.
// Not served yet: each function traces that it was called.
#include "gnm35ChipCfg.h"

#include "GnmChipMsgHandlers.h"
#include "GnmTrace.h"

void Gnm35_00HandleCMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm35_00HandleCMessages");
}

void Gnm35_01HandleDMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm35_01HandleDMessages");
}

void Gnm35_12SendDbgCfg(void) {
    Gnm01_PlaceholderCall("Gnm35_12SendDbgCfg");
}
