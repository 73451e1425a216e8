// Integer and list fields: little-endian on the wire, native integers in the host record.
#include <string.h>

#include "HalLittleEndian.h"
#include "plc03_Fields.h"

namespace {

// Host integers of 1, 2, 4 or 8 bytes, read and written as they lie in memory.
uint64_t readHostUnsigned(const uint8_t* p, uint32_t width) {
    switch (width) {
        case 1:
            return *p;
        case 2: {
            uint16_t v;
            memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            uint32_t v;
            memcpy(&v, p, 4);
            return v;
        }
        default: {
            uint64_t v;
            memcpy(&v, p, 8);
            return v;
        }
    }
}

int64_t readHostSigned(const uint8_t* p, uint32_t width) {
    switch (width) {
        case 1:
            return int8_t(*p);
        case 2: {
            int16_t v;
            memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            int32_t v;
            memcpy(&v, p, 4);
            return v;
        }
        default: {
            int64_t v;
            memcpy(&v, p, 8);
            return v;
        }
    }
}

void writeHost(uint8_t* p, uint64_t bits, uint32_t width) {
    switch (width) {
        case 1:
            *p = uint8_t(bits);
            break;
        case 2: {
            const uint16_t v = uint16_t(bits);
            memcpy(p, &v, 2);
            break;
        }
        case 4: {
            const uint32_t v = uint32_t(bits);
            memcpy(p, &v, 4);
            break;
        }
        default:
            memcpy(p, &bits, 8);
            break;
    }
}

int64_t signExtend(uint64_t v, uint32_t wireSize) {
    if (wireSize >= 8) return int64_t(v);
    const uint64_t sign = uint64_t(1) << (8 * wireSize - 1);
    v &= (sign << 1) - 1;
    return int64_t((v ^ sign) - sign);
}

// Reads one integer of wireSize bytes from the source side into *bits: from the host record
// (hostWidth bytes, signed or not) on encode, from the payload on decode. Both sides are
// room-checked here so that a write after the value check cannot fail half-way.
int32_t takeInteger(PlcCodecCtx* c, uint32_t wireSize, uint32_t hostWidth, bool isSigned,
                    uint64_t* bits) {
    int32_t e = plc03_HostRoom(c, hostWidth);
    if (e == 0) e = plc03_WireRoom(c, wireSize);
    if (e != 0) return e;
    if (c->dir == PLC_DIR_ENC) {
        const uint8_t* p = c->src + c->hostPos;
        *bits = isSigned ? uint64_t(readHostSigned(p, hostWidth)) : readHostUnsigned(p, hostWidth);
    } else {
        const uint64_t raw = Hal_LoadLeN(c->src + c->wirePos, wireSize);
        *bits = isSigned ? uint64_t(signExtend(raw, wireSize)) : raw;
    }
    return 0;
}

void putInteger(PlcCodecCtx* c, uint32_t wireSize, uint32_t hostWidth, uint64_t bits) {
    if (c->dir == PLC_DIR_ENC)
        Hal_StoreLeN(c->dst + c->wirePos, bits, wireSize);
    else
        writeHost(c->dst + c->hostPos, bits, hostWidth);
    c->hostPos += hostWidth;
    c->wirePos += wireSize;
}

// Whether an encoded value survives the trip through wireSize bytes.
bool fitsUnsigned(uint64_t v, uint32_t wireSize) {
    return wireSize >= 8 || (v >> (8 * wireSize)) == 0;
}
bool fitsSigned(int64_t v, uint32_t wireSize) {
    return wireSize >= 8 || signExtend(uint64_t(v), wireSize) == v;
}

}  // namespace

int32_t plc03_01CodecUInt(PlcCodecCtx* c, const PlcFieldDesc* f, uint32_t* value) {
    const uint8_t w = f->size;
    if (w < 1 || w > 4)
        return plc03_Fail(c, E_PLC_ERR_FIELD_SIZE, "%c UINT B %d", plc03_DirChar(c), w);
    const uint32_t hw = plc03_HostWidth(w);
    uint64_t bits = 0;
    int32_t e = takeInteger(c, w, hw, false, &bits);
    if (e != 0) return e;
    const uint32_t v = uint32_t(bits);
    if (v < f->part.range.min || v > f->part.range.max || !fitsUnsigned(v, w))
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c UINT B %d [%u %u] V %u", plc03_DirChar(c),
                          w, f->part.range.min, f->part.range.max, v);
    putInteger(c, w, hw, v);
    if (value != nullptr) *value = v;
    return 0;
}

int32_t plc03_02CodecInt(PlcCodecCtx* c, const PlcFieldDesc* f) {
    const uint8_t w = f->size;
    if (w < 1 || w > 4)
        return plc03_Fail(c, E_PLC_ERR_FIELD_SIZE, "%c INT B %d", plc03_DirChar(c), w);
    const uint32_t hw = plc03_HostWidth(w);
    uint64_t bits = 0;
    int32_t e = takeInteger(c, w, hw, true, &bits);
    if (e != 0) return e;
    const int32_t v = int32_t(int64_t(bits));
    const int32_t lo = int32_t(f->part.range.min);
    const int32_t hi = int32_t(f->part.range.max);
    if (v < lo || v > hi || !fitsSigned(v, w))
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c INT B %d [%d %d] V %d", plc03_DirChar(c),
                          w, lo, hi, v);
    putInteger(c, w, hw, uint64_t(int64_t(v)));
    return 0;
}

int32_t plc03_14CodecUInt64(PlcCodecCtx* c, const PlcFieldDesc* f) {
    const uint8_t w = f->size;
    if (w < 1 || w > 8)
        return plc03_Fail(c, E_PLC_ERR_FIELD_SIZE, "%c UINT B %d", plc03_DirChar(c), w);
    uint64_t v = 0;
    int32_t e = takeInteger(c, w, 8, false, &v);
    if (e != 0) return e;
    const uint64_t lo = f->part.u64.min != nullptr ? *f->part.u64.min : 0;
    const uint64_t hi = f->part.u64.max != nullptr ? *f->part.u64.max : UINT64_MAX;
    if (v < lo || v > hi || !fitsUnsigned(v, w))
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c INT B %d [(%x %x) (%x %x)] V (%x %x)",
                          plc03_DirChar(c), w, uint32_t(lo >> 32), uint32_t(lo), uint32_t(hi >> 32),
                          uint32_t(hi), uint32_t(v >> 32), uint32_t(v));
    putInteger(c, w, 8, v);
    return 0;
}

int32_t plc03_13CodecInt64(PlcCodecCtx* c, const PlcFieldDesc* f) {
    const uint8_t w = f->size;
    if (w < 1 || w > 8)
        return plc03_Fail(c, E_PLC_ERR_FIELD_SIZE, "%c INT B %d", plc03_DirChar(c), w);
    uint64_t bits = 0;
    int32_t e = takeInteger(c, w, 8, true, &bits);
    if (e != 0) return e;
    const int64_t v = int64_t(bits);
    const int64_t lo = f->part.i64.min != nullptr ? *f->part.i64.min : INT64_MIN;
    const int64_t hi = f->part.i64.max != nullptr ? *f->part.i64.max : INT64_MAX;
    if (v < lo || v > hi || !fitsSigned(v, w))
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c INT B %d [(%x %x) (%x %x)] V (%x %x)",
                          plc03_DirChar(c), w, uint32_t(uint64_t(lo) >> 32), uint32_t(lo),
                          uint32_t(uint64_t(hi) >> 32), uint32_t(hi), uint32_t(bits >> 32),
                          uint32_t(bits));
    putInteger(c, w, 8, bits);
    return 0;
}

int32_t plc03_10CodecUIntList(PlcCodecCtx* c, const PlcFieldDesc* f) {
    if (f->size != 1)
        return plc03_Fail(c, E_PLC_ERR_FIELD_SIZE, "%c UINT LIST B %d != 1", plc03_DirChar(c),
                          f->size);
    uint64_t v = 0;
    int32_t e = takeInteger(c, 1, 1, false, &v);
    if (e != 0) return e;
    bool listed = false;
    for (uint8_t k = 0; k < f->part.list.count && !listed; ++k)
        listed = f->part.list.values[k] == v;
    if (!listed)
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c UINT LIST %u INV", plc03_DirChar(c),
                          uint32_t(v));
    putInteger(c, 1, 1, v);
    return 0;
}
