// Non-volatile data frames of the chip.
// Not served yet: each function traces that it was called.
#include "GnmChipMsgHandlers.h"
#include "GnmTrace.h"

void Gnm08_79HandleXMessages(const void*, const uint8_t*) {
    Gnm01_PlaceholderCall("Gnm08_79HandleXMessages");
}
