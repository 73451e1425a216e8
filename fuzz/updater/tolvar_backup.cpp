// Host-side backup of a depth-chip update, as read back by a later run.
#include <cstddef>
#include <cstdint>

#include "TolvarBackup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TolvarSavedData saved;
    if (size < 4) return 0;
    const uint32_t serial = uint32_t(data[0]) | uint32_t(data[1]) << 8;
    if (ParseTolvarBackup(data + 4, size - 4, serial, saved)) {
        for (int32_t words : saved.fileWords) {
            if (words < -1 || words > int32_t(TolvarSavedData::kFileBytes / 4) - 1)
                __builtin_trap();
        }
    }
    return 0;
}
