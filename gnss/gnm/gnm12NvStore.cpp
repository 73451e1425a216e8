// The chip's non-volatile data kept by the host. Not served yet: the restores only trace that
// they were called.
#include "gnm12NvStore.h"

#include "GnmTrace.h"

void Gnm12_07RestoreGncNv(void) {
    Gnm01_PlaceholderCall("Gnm12_07RestoreGncNv");
}

void Gnm12_45RestoreVarMENv(void) {
    Gnm01_PlaceholderCall("Gnm12_45RestoreVarMENv");
}
