#pragma once
// Little-endian integers as the chip's Zx frames, fault reports and settings files, the client
// socket's frames and locatord's own files carry them. Byte by byte, so any alignment and any
// host byte order will do.
#include <cstddef>
#include <cstdint>

inline uint16_t Hal_LoadLe16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Hal_LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Hal_LoadLe64(const uint8_t* p) {
    return uint64_t(Hal_LoadLe32(p)) | uint64_t(Hal_LoadLe32(p + 4)) << 32;
}
inline int16_t Hal_LoadLeS16(const uint8_t* p) {
    return int16_t(Hal_LoadLe16(p));
}
inline int32_t Hal_LoadLeS32(const uint8_t* p) {
    return int32_t(Hal_LoadLe32(p));
}
inline int64_t Hal_LoadLeS64(const uint8_t* p) {
    return int64_t(Hal_LoadLe64(p));
}

inline void Hal_StoreLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Hal_StoreLe32(uint8_t* p, uint32_t v) {
    Hal_StoreLe16(p, uint16_t(v));
    Hal_StoreLe16(p + 2, uint16_t(v >> 16));
}
inline void Hal_StoreLe64(uint8_t* p, uint64_t v) {
    Hal_StoreLe32(p, uint32_t(v));
    Hal_StoreLe32(p + 4, uint32_t(v >> 32));
}
inline void Hal_StoreLeS16(uint8_t* p, int16_t v) {
    Hal_StoreLe16(p, uint16_t(v));
}
inline void Hal_StoreLeS32(uint8_t* p, int32_t v) {
    Hal_StoreLe32(p, uint32_t(v));
}
inline void Hal_StoreLeS64(uint8_t* p, int64_t v) {
    Hal_StoreLe64(p, uint64_t(v));
}

// Fields of n bytes, 0 to 8, as the Zx codec's variable widths have them.
inline uint64_t Hal_LoadLeN(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t k = n; k > 0; --k) v = v << 8 | p[k - 1];
    return v;
}
inline void Hal_StoreLeN(uint8_t* p, uint64_t v, size_t n) {
    for (size_t k = 0; k < n; ++k) p[k] = uint8_t(v >> (8 * k));
}
