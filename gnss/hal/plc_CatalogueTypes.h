// Structure of the Zx message catalogues: class entries, message entries, field descriptors.
// The catalogues are constant data; plc_CatalogueDefs.h builds them.
#pragma once

#include <stdint.h>

#include "plc00_Codec.h"

enum PlcFieldType : uint32_t {
    PLC_FT_UINT = 0,    // 1 to 4 wire bytes; host 1, 2 or (3 and 4) 4 bytes
    PLC_FT_UINT64 = 1,  // 1 to 8 wire bytes; host u64
    PLC_FT_INT = 2,     // as PLC_FT_UINT, signed
    PLC_FT_INT64 = 3,   // as PLC_FT_UINT64, signed, sign-extended from the top wire bit
    PLC_FT_LIST = 4,    // 1 byte that must be one of the listed values
    PLC_FT_BYTES = 5,   // fixed (prefix size 0) or length-prefixed byte stream
    PLC_FT_UNION = 6,   // selector, then the chosen member's fields
    PLC_FT_ARRAY = 7,   // optional count, then elements
    PLC_FT_STRUCT = 8,  // nested field list
    PLC_FT_PAD = 9,     // host bytes with nothing on the wire
    PLC_FT_PLBS = 10    // all remaining payload bytes; host u32 length then the bytes
};

struct PlcFieldDesc;

struct PlcUnionChoice {
    uint8_t value;
    uint8_t fieldCount;
    uint16_t hostSize;
    const PlcFieldDesc* fields;
};

// Type-specific parts of a field descriptor.
struct PlcRangePart {  // unsigned and signed; signed types compare the bits as i32
    uint32_t min;
    uint32_t max;
};
struct PlcU64Part {  // null: no bound (0, all ones)
    const uint64_t* min;
    const uint64_t* max;
};
struct PlcI64Part {  // null: no bound (the i64 extremes)
    const int64_t* min;
    const int64_t* max;
};
struct PlcListPart {
    uint8_t count;
    const uint8_t* values;
};
struct PlcBytesPart {  // byte stream and payload byte stream
    uint16_t minLen;
    uint16_t maxLen;
};
struct PlcArrayPart {
    uint16_t elemSizeMinCount;  // element host size << 4 | minimum count
    uint8_t maxCount;
    uint8_t fieldCount;
    const PlcFieldDesc* fields;
};
struct PlcStructPart {
    uint16_t hostSize4;  // host size << 4
    uint8_t fieldCount;
    const PlcFieldDesc* fields;
};
struct PlcUnionPart {
    uint16_t hostSize4;  // host size << 4, selector not included
    uint8_t choiceCount;
    const PlcUnionChoice* choices;
};

union PlcFieldPart {
    PlcRangePart range;
    PlcU64Part u64;
    PlcI64Part i64;
    PlcListPart list;
    PlcBytesPart bytes;
    PlcArrayPart array;
    PlcStructPart st;
    PlcUnionPart un;

    constexpr PlcFieldPart() : range{0, 0} {}
    constexpr PlcFieldPart(PlcRangePart p) : range(p) {}
    constexpr PlcFieldPart(PlcU64Part p) : u64(p) {}
    constexpr PlcFieldPart(PlcI64Part p) : i64(p) {}
    constexpr PlcFieldPart(PlcListPart p) : list(p) {}
    constexpr PlcFieldPart(PlcBytesPart p) : bytes(p) {}
    constexpr PlcFieldPart(PlcArrayPart p) : array(p) {}
    constexpr PlcFieldPart(PlcStructPart p) : st(p) {}
    constexpr PlcFieldPart(PlcUnionPart p) : un(p) {}
};

struct PlcFieldDesc {
    uint32_t type;  // PlcFieldType
    uint8_t
        size;  // wire size; prefix size for byte streams, arrays and unions; host bytes for pads
    PlcFieldPart part;
};

// Coding routine of a kind-3 message, in place of a field list. Encode: src is the host record,
// dst the payload; decode the reverse. Reports the bytes taken from src and written to dst.
typedef int32_t (*PlcMsgRoutine)(uint32_t dir, const uint8_t* src, uint32_t srcLen, uint8_t* dst,
                                 uint32_t dstLen, uint32_t* srcUsed, uint32_t* dstUsed,
                                 PlcResult* res);

enum {
    PLC_MSG_SIZE_MASK = 0x0FFF,
    PLC_MSG_SUM_FLAG = 0x1000,
    PLC_MSG_KIND_SHIFT = 13,
    PLC_MSG_KIND_EMPTY = 1,   // no payload fields
    PLC_MSG_KIND_FIELDS = 2,  // field list
    PLC_MSG_KIND_ROUTINE = 3  // coding routine of its own
};

struct PlcMsgEntry {
    uint8_t msgId;
    uint8_t fieldCount;
    uint16_t info;  // host size | payload-sum flag | kind << 13
    const PlcFieldDesc* fields;
    PlcMsgRoutine routine;
};

// A catalogue is a list of these, ended by an entry without a message list.
struct PlcClassEntry {
    uint8_t classId;
    uint8_t msgCount;
    const PlcMsgEntry* msgs;
};

inline uint16_t plcMsgHostSize(const PlcMsgEntry* m) {
    return m->info & PLC_MSG_SIZE_MASK;
}
inline bool plcMsgHasSum(const PlcMsgEntry* m) {
    return (m->info & PLC_MSG_SUM_FLAG) != 0;
}
inline uint32_t plcMsgKind(const PlcMsgEntry* m) {
    return m->info >> PLC_MSG_KIND_SHIFT;
}
