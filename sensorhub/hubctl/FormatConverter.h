#pragma once

#include <cstddef>
#include <cstdint>

class FormatConverter {
public:
    // Turns n little-endian 10-bit Bayer samples (2 bytes each) into n 8-bit samples (the upper
    // 8 of the 10 bits, clamped to 255). source and destination may be the same buffer: byte i is
    // written only after sample i has been read.
    static void Bayer10bitsToBayer8bits(const uint8_t* source, uint8_t* destination, size_t n);
};
