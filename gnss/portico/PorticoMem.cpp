// Zeroed allocation used by every module, with a failure hook for tests.
#include "PorticoMem.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "LbsOsaTrace.h"

namespace {
std::mutex v_HookMutex;
std::atomic<bool> v_HookSet{false};
PorticoCallocFailHook v_Hook = nullptr;
void* v_HookContext = nullptr;

bool InjectedFailure(const char* function) {
    if (!v_HookSet.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(v_HookMutex);
    return v_Hook != nullptr && v_Hook(v_HookContext, function != nullptr ? function : "");
}
}  // namespace

void portico_SetCallocFailHook(PorticoCallocFailHook hook, void* context) {
    std::lock_guard<std::mutex> lock(v_HookMutex);
    v_Hook = hook;
    v_HookContext = context;
    v_HookSet.store(hook != nullptr, std::memory_order_release);
}

void* portico_Calloc(const char* file, const char* function, uint32_t line, size_t count,
                     size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "portico_Calloc : %zu x %zu overflows (%s %s %u)", count, size,
                          file ? file : "?", function ? function : "?", line);
        return nullptr;
    }
    void* block = InjectedFailure(function) ? nullptr : calloc(count, size);
    if (block == nullptr) {
        LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_OSAL, LBS_OSA_SEV_ERROR, 0,
                          "portico_Calloc : %zu x %zu failed (%s %s %u)", count, size,
                          file ? file : "?", function ? function : "?", line);
    }
    return block;
}
