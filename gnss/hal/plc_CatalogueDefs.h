// Builders for the constant field lists of the Zx message catalogues. They read like the
// catalogue notation: u(1, 0, 7) is a one-byte unsigned field of range 0..7, i(3) a three-byte
// signed field of the whole three-byte range, array(1, 1, 32, 40, elem) a one-byte count of
// 1..32 followed by that many 40-byte elements, and so on. Limits that the packed descriptor
// words cannot hold stop the build (field lists are constexpr).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plc_CatalogueTypes.h"

namespace plcdef {

constexpr uint32_t uMax(uint8_t n) {
    return n >= 4 ? 0xFFFFFFFFu : ((1u << (8u * n)) - 1u);
}
constexpr int32_t iMin(uint8_t n) {
    return n >= 4 ? INT32_MIN : -(1 << (8 * n - 1));
}
constexpr int32_t iMax(uint8_t n) {
    return n >= 4 ? INT32_MAX : (1 << (8 * n - 1)) - 1;
}

constexpr uint16_t packSize(uint16_t hostSize, uint8_t low) {
    return hostSize > 0x0FFF || low > 0x0F ? throw "size does not fit the descriptor"
                                           : uint16_t(hostSize << 4 | low);
}
template <size_t N>
constexpr uint8_t countOf(const PlcFieldDesc (&)[N]) {
    return N > 255 ? throw "too many fields" : uint8_t(N);
}

constexpr PlcFieldDesc u(uint8_t n) {
    return {PLC_FT_UINT, n, PlcRangePart{0, uMax(n)}};
}
constexpr PlcFieldDesc u(uint8_t n, uint32_t lo, uint32_t hi) {
    return {PLC_FT_UINT, n, PlcRangePart{lo, hi}};
}
constexpr PlcFieldDesc i(uint8_t n) {
    return {PLC_FT_INT, n, PlcRangePart{uint32_t(iMin(n)), uint32_t(iMax(n))}};
}
constexpr PlcFieldDesc i(uint8_t n, int32_t lo, int32_t hi) {
    return {PLC_FT_INT, n, PlcRangePart{uint32_t(lo), uint32_t(hi)}};
}
constexpr PlcFieldDesc u64(uint8_t n) {
    return {PLC_FT_UINT64, n, PlcU64Part{nullptr, nullptr}};
}
constexpr PlcFieldDesc i64(uint8_t n) {
    return {PLC_FT_INT64, n, PlcI64Part{nullptr, nullptr}};
}
template <size_t N>
constexpr PlcFieldDesc list(const uint8_t (&v)[N]) {
    return {PLC_FT_LIST, 1, PlcListPart{uint8_t(N), v}};
}
// Fixed byte stream of n bytes.
constexpr PlcFieldDesc bytes(uint16_t n) {
    return {PLC_FT_BYTES, 0, PlcBytesPart{n, n}};
}
// Byte stream with a p-byte length prefix within lo..hi.
constexpr PlcFieldDesc bytes(uint8_t p, uint16_t lo, uint16_t hi) {
    return {PLC_FT_BYTES, p, PlcBytesPart{lo, hi}};
}
// All payload bytes that are left, lo..hi of them.
constexpr PlcFieldDesc rest(uint16_t lo, uint16_t hi) {
    return {PLC_FT_PLBS, 4, PlcBytesPart{lo, hi}};
}
constexpr PlcFieldDesc pad(uint8_t n) {
    return {PLC_FT_PAD, n, PlcRangePart{0, 0}};
}
// n elements of host size s, no count on the wire.
template <size_t N>
constexpr PlcFieldDesc array(uint8_t n, uint16_t s, const PlcFieldDesc (&f)[N]) {
    return {PLC_FT_ARRAY, 0, PlcArrayPart{packSize(s, n), n, countOf(f), f}};
}
// A p-byte count within lo..hi, then that many elements of host size s.
template <size_t N>
constexpr PlcFieldDesc array(uint8_t p, uint8_t lo, uint8_t hi, uint16_t s,
                             const PlcFieldDesc (&f)[N]) {
    return {PLC_FT_ARRAY, p, PlcArrayPart{packSize(s, lo), hi, countOf(f), f}};
}
template <size_t N>
constexpr PlcFieldDesc structure(uint16_t s, const PlcFieldDesc (&f)[N]) {
    return {PLC_FT_STRUCT, 0, PlcStructPart{packSize(s, 0), countOf(f), f}};
}
template <size_t N>
constexpr PlcFieldDesc unionOf(uint8_t p, uint16_t s, const PlcUnionChoice (&c)[N]) {
    return {PLC_FT_UNION, p, PlcUnionPart{packSize(s, 0), uint8_t(N), c}};
}
template <size_t N>
constexpr PlcUnionChoice choice(uint8_t value, uint16_t s, const PlcFieldDesc (&f)[N]) {
    return {value, countOf(f), s, f};
}
constexpr PlcUnionChoice none(uint8_t value) {
    return {value, 0, 0, nullptr};
}

template <size_t N>
constexpr PlcMsgEntry msg(uint8_t id, uint16_t hostSize, bool sum, const PlcFieldDesc (&f)[N]) {
    return {id, countOf(f),
            uint16_t((hostSize > PLC_MSG_SIZE_MASK ? throw "host size too large" : hostSize) |
                     (sum ? PLC_MSG_SUM_FLAG : 0) | (PLC_MSG_KIND_FIELDS << PLC_MSG_KIND_SHIFT)),
            f, nullptr};
}

// Allowed values of the list fields.
constexpr uint8_t kGnssIds[] = {'G', 'E', 'R', 'S', 'Q', 'B', 0};
constexpr uint8_t kSignalIds[] = {0, 1, 2, 4, 8, 16};
constexpr uint8_t kRspStatus[] = {' ', 'C', 'G'};
constexpr uint8_t kCfgRspStatus[] = {' ', 'C', 'E', 'G'};
constexpr uint8_t kDbgTarget[] = {'G', 'S'};
constexpr uint8_t kMeDbgCmd[] = {'r', 'e', 'p', 's', 'q', 't', 'f', 'o'};

}  // namespace plcdef
