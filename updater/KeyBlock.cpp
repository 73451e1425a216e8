#include "KeyBlock.h"

#include "ErasedBytes.h"

bool IsBlankKeyBlock(const uint8_t* bytes) {
    return IsErased(bytes, kKeyBlockSize);
}
