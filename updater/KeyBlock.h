#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kKeyBlockSize = 260;
// Where the camera keeps its copy of the key block (region 9 of the SPI flash).
constexpr uint32_t kKeyBlockAddress = 0xA8000;

// RSA-2048 public key as stored on the camera: the modulus as 64 little-endian u32 words, least
// significant first, then the public exponent as a little-endian u32.
struct KeyBlock {
    uint8_t bytes[kKeyBlockSize];
};

// The signing authority's key compiled into the updater (build setting QX_UPDATER_KEY_BLOCK).
const KeyBlock& BuiltInKeyBlock();

// True when all 260 bytes read 0xFF (an erased key-block region).
bool IsBlankKeyBlock(const uint8_t* bytes);
