// Bounded copies and lengths used across the modules.
#include "PorticoString.h"

#include <cstring>

#include "LbsOsaTrace.h"

size_t AgpsLinuxMemcpy(void* dest, size_t destSize, const void* src, size_t count) {
    if (dest == nullptr || src == nullptr || count == 0) return 0;
    if (count > destSize) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "AgpsLinuxMemcpy : %zu bytes refused, room %zu", count, destSize);
        return 0;
    }
    memmove(dest, src, count);
    return count;
}

size_t AgpsLinuxStrlen(const char* text, size_t maxLen) {
    if (text == nullptr) return 0;
    return strnlen(text, maxLen);
}

size_t AgpsLinuxStrncpy(char* dest, size_t destSize, const char* src, size_t count) {
    if (dest == nullptr || destSize == 0) return 0;
    if (src == nullptr) {
        dest[0] = '\0';
        return 0;
    }
    size_t limit = count < destSize - 1 ? count : destSize - 1;
    size_t n = strnlen(src, limit);
    memcpy(dest, src, n);
    dest[n] = '\0';
    return n;
}
