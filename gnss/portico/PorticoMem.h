#pragma once
// Zeroed allocation for locatord; blocks are released with the standard free.
#include <cstddef>
#include <cstdint>

// Returns a zeroed block of count x size bytes, or null when the allocation fails or the product
// does not fit in size_t. The caller's file, function and line name the failure in the trace.
void* portico_Calloc(const char* file, const char* function, uint32_t line, size_t count,
                     size_t size);

#define PORTICO_CALLOC(count, size) portico_Calloc(__FILE__, __func__, __LINE__, (count), (size))

// Test seam: while a hook is set, each allocation first asks it, with the calling function's
// name, whether to fail; a failure it asks for is traced as a real one. Null removes the hook.
typedef bool (*PorticoCallocFailHook)(void* context, const char* function);
void portico_SetCallocFailHook(PorticoCallocFailHook hook, void* context);
