#include "KeyBlock.h"

bool IsBlankKeyBlock(const uint8_t* bytes) {
    for (size_t i = 0; i < kKeyBlockSize; ++i) {
        if (bytes[i] != 0xFF) return false;
    }
    return true;
}
