#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF,
// as in zlib); 0 for an empty buffer.
uint32_t Crc32(const uint8_t* bytes, size_t length);
