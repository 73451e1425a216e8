#pragma once

#include <cstdlib>

// Releases what malloc, calloc or aligned_alloc gave (driver records of variable length).
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
