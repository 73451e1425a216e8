// The codec's trace hook. The codec reports through its result record; its own trace lines
// go nowhere.
#include "plc00_Codec.h"

void plc04_01Printf(const char* fmt, ...) {
    (void)fmt;
}
