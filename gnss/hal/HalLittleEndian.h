#pragma once
// Little-endian 32-bit words as Zx payloads, fault reports and settings-file headers carry them;
// byte by byte, so any alignment will do.
#include <cstdint>

inline uint32_t Hal_LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
