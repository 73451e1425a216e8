#include "PorticoMem.h"

#include <cstdint>
#include <cstdlib>

#include "LbsOsaTrace.h"

void* portico_Calloc(const char* file, const char* function, uint32_t line, size_t count,
                     size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "portico_Calloc : %zu x %zu overflows (%s %s %u)", count, size,
                          file ? file : "?", function ? function : "?", line);
        return nullptr;
    }
    void* block = calloc(count, size);
    if (block == nullptr) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "portico_Calloc : %zu x %zu failed (%s %s %u)", count, size,
                          file ? file : "?", function ? function : "?", line);
    }
    return block;
}
