#pragma once
// Zeroed allocation for locatord; blocks are released with the standard free.
#include <cstddef>
#include <cstdint>

// Returns a zeroed block of count x size bytes, or null when the allocation fails or the product
// does not fit in size_t. The caller's file, function and line name the failure in the trace.
void* portico_Calloc(const char* file, const char* function, uint32_t line, size_t count,
                     size_t size);

#define PORTICO_CALLOC(count, size) portico_Calloc(__FILE__, __func__, __LINE__, (count), (size))
