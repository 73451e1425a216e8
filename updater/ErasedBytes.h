#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// True when every byte reads 0xFF, as erased NOR flash does.
inline bool IsErased(const uint8_t* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0xFF; });
}
