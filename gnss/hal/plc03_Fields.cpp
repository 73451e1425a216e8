// Field lists, structures, arrays and unions, and the error bookkeeping of the walk.
#include "plc03_Fields.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

int32_t plc03_Fail(PlcCodecCtx* c, int32_t code, const char* fmt, ...) {
    c->res->errCode = code;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(c->res->detail, sizeof c->res->detail, fmt, ap);
    va_end(ap);
    return code;
}

void plc03_BeginField(PlcCodecCtx* c, uint8_t idx) {
    c->res->fieldIdx = idx;
    c->res->errPos = uint16_t(c->dir == PLC_DIR_ENC ? c->hostPos : c->wirePos);
}

int32_t plc03_HostRoom(PlcCodecCtx* c, uint32_t n) {
    if (n <= c->hostLen - c->hostPos) return 0;
    return plc03_Fail(c, E_PLC_ERR_STRUCT_MISMATCH, "%c HOST T %u > S %u", plc03_DirChar(c),
                      c->hostPos + n, c->hostLen);
}

int32_t plc03_WireRoom(PlcCodecCtx* c, uint32_t n) {
    const uint32_t left = c->wireLen - c->wirePos;
    if (n <= left) return 0;
    if (c->dir == PLC_DIR_DEC)
        return plc03_Fail(c, E_PLC_ERR_PAYLOAD_INSUFFICIENT, "D PL LEFT %u < %u", left, n);
    return plc03_Fail(c, E_PLC_ERR_ENC_BUF_LEN, "E BUF LEFT %u < %u", left, n);
}

int32_t plc03_CopyBytes(PlcCodecCtx* c, uint32_t n) {
    int32_t e = plc03_HostRoom(c, n);
    if (e == 0) e = plc03_WireRoom(c, n);
    if (e != 0) return e;
    if (c->dir == PLC_DIR_ENC)
        memcpy(c->dst + c->wirePos, c->src + c->hostPos, n);
    else
        memcpy(c->dst + c->hostPos, c->src + c->wirePos, n);
    return 0;
}

void plc03_11SetExtErrField(PlcCodecCtx* c, uint8_t level, uint8_t kind, uint32_t pos) {
    if (level >= 1 && level <= PLC_MAX_NESTING)
        c->res->path[level - 1] = uint8_t(kind << 6 | (pos & 0x3F));
}

int32_t plc03_06CodecFields(PlcCodecCtx* c, const PlcFieldDesc* fields, uint8_t count) {
    // Each level owns one path byte, so a ninth level could not be reported.
    if (c->level >= PLC_MAX_NESTING)
        return plc03_Fail(c, E_PLC_ERR_TOO_MANY_NESTED, "%c NEST %d > %d", plc03_DirChar(c),
                          c->level + 1, PLC_MAX_NESTING);
    const uint8_t level = ++c->level;
    uint8_t idx = 0;
    int32_t e = 0;
    for (uint8_t n = 0; n < count && e == 0; ++n) {
        const PlcFieldDesc* f = &fields[n];
        if (f->type == PLC_FT_PAD) {
            e = plc03_HostRoom(c, f->size);
            if (e == 0) c->hostPos += f->size;
            continue;
        }
        plc03_BeginField(c, ++idx);
        // The prefix or value must be there before the field is coded; a payload byte stream
        // may be empty on decode.
        if (!(c->dir == PLC_DIR_DEC && f->type == PLC_FT_PLBS)) e = plc03_WireRoom(c, f->size);
        if (e != 0) break;
        switch (f->type) {
            case PLC_FT_UINT:
                e = plc03_01CodecUInt(c, f, nullptr);
                break;
            case PLC_FT_UINT64:
                e = plc03_14CodecUInt64(c, f);
                break;
            case PLC_FT_INT:
                e = plc03_02CodecInt(c, f);
                break;
            case PLC_FT_INT64:
                e = plc03_13CodecInt64(c, f);
                break;
            case PLC_FT_LIST:
                e = plc03_10CodecUIntList(c, f);
                break;
            case PLC_FT_BYTES:
                e = plc03_05CodecByteStream(c, f, &idx);
                break;
            case PLC_FT_UNION:
                e = plc03_04CodecUnion(c, f, &idx);
                break;
            case PLC_FT_ARRAY:
                e = plc03_03CodecArray(c, f, &idx);
                break;
            case PLC_FT_STRUCT:
                e = plc03_12CodecStruct(c, f);
                break;
            case PLC_FT_PLBS:
                e = plc03_08CodecPayLoadByteStream(c, f, &idx);
                break;
            default:
                e = plc03_Fail(c, E_PLC_ERR_DATA_TYPE, "%c TYPE %d ERR\n", plc03_DirChar(c),
                               int(f->type));
                break;
        }
    }
    if (e != 0) plc03_11SetExtErrField(c, level, PLC_PATH_FIELDS, idx > 0 ? idx - 1u : 0u);
    --c->level;
    return e;
}

int32_t plc03_12CodecStruct(PlcCodecCtx* c, const PlcFieldDesc* f) {
    const uint32_t size = f->part.st.hostSize4 >> 4;
    const uint32_t start = c->hostPos;
    int32_t e = plc03_06CodecFields(c, f->part.st.fields, f->part.st.fieldCount);
    if (e != 0) return e;
    if (c->hostPos - start != size)
        return plc03_Fail(c, E_PLC_ERR_STRUCT_MISMATCH, "%c S T %d != S %d\n", plc03_DirChar(c),
                          int(c->hostPos - start), int(size));
    return 0;
}

int32_t plc03_03CodecArray(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx) {
    const PlcArrayPart& a = f->part.array;
    const uint32_t elemSize = a.elemSizeMinCount >> 4;
    const uint8_t minCount = a.elemSizeMinCount & 0x0F;
    uint32_t count = a.maxCount;
    if (f->size == 1 || f->size == 2) {
        const PlcFieldDesc prefix = {PLC_FT_UINT, f->size, PlcRangePart{minCount, a.maxCount}};
        int32_t e = plc03_01CodecUInt(c, &prefix, &count);
        if (e != 0) return e;
        plc03_BeginField(c, ++*idx);
    } else if (f->size != 0 || minCount != a.maxCount) {
        return plc03_Fail(c, E_PLC_ERR_FIELD_SIZE, "%c ARR B %d L [%d %d]", plc03_DirChar(c),
                          f->size, minCount, a.maxCount);
    }
    const uint32_t start = c->hostPos;
    const uint32_t room = uint32_t(a.maxCount) * elemSize;
    const uint8_t level = ++c->level;
    int32_t e = 0;
    for (uint32_t n = 0; n < count && e == 0; ++n) {
        const uint32_t elemStart = c->hostPos;
        e = plc03_06CodecFields(c, a.fields, a.fieldCount);
        if (e == 0 && c->hostPos - elemStart != elemSize)
            e = plc03_Fail(c, E_PLC_ERR_STRUCT_MISMATCH, "%c A %d T %d != S %d\n", plc03_DirChar(c),
                           int(n), int(c->hostPos - elemStart), int(elemSize));
        if (e != 0) plc03_11SetExtErrField(c, level, PLC_PATH_ARRAY, n);
    }
    --c->level;
    if (e != 0) return e;
    if (c->hostPos - start > room)
        return plc03_Fail(c, E_PLC_ERR_SPEC, "%c ARR T %d > S %d", plc03_DirChar(c),
                          int(c->hostPos - start), int(room));
    c->hostPos = start;
    e = plc03_HostRoom(c, room);
    if (e == 0) c->hostPos = start + room;
    return e;
}

int32_t plc03_09CodecUnionChoice(PlcCodecCtx* c, const PlcUnionChoice* ch, uint32_t selector) {
    const uint32_t start = c->hostPos;
    int32_t e = plc03_06CodecFields(c, ch->fields, ch->fieldCount);
    if (e != 0) return e;
    if (c->hostPos - start != ch->hostSize)
        return plc03_Fail(c, E_PLC_ERR_STRUCT_MISMATCH, "%c U %d T %d != S %d\n", plc03_DirChar(c),
                          int(selector), int(c->hostPos - start), int(ch->hostSize));
    return 0;
}

int32_t plc03_04CodecUnion(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx) {
    const PlcUnionPart& u = f->part.un;
    const uint32_t size = u.hostSize4 >> 4;
    const PlcFieldDesc prefix = {PLC_FT_UINT, f->size, PlcRangePart{0, 0xFFFFFFFFu}};
    uint32_t selector = 0;
    int32_t e = plc03_01CodecUInt(c, &prefix, &selector);
    if (e != 0) return e;
    uint8_t k = 0;
    while (k < u.choiceCount && u.choices[k].value != selector) ++k;
    if (k == u.choiceCount) {
        if (f->size == 1) {
            // The selector byte comes from outside; keep the text printable and whole.
            const int shown = isprint(int(selector)) ? int(selector) : '?';
            return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c UNION CHOICE %u('%c') INV",
                              plc03_DirChar(c), selector, shown);
        }
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "%c UNION CHOICE %u INV", plc03_DirChar(c),
                          selector);
    }
    plc03_BeginField(c, ++*idx);
    const PlcUnionChoice* ch = &u.choices[k];
    if (ch->hostSize > size)
        return plc03_Fail(c, E_PLC_ERR_STRUCT_MISMATCH, "%c U %d T %d != S %d\n", plc03_DirChar(c),
                          int(selector), int(ch->hostSize), int(size));
    const uint32_t start = c->hostPos;
    const uint8_t level = ++c->level;
    e = plc03_09CodecUnionChoice(c, ch, selector);
    if (e != 0) plc03_11SetExtErrField(c, level, PLC_PATH_UNION, k);
    --c->level;
    if (e != 0) return e;
    c->hostPos = start;
    e = plc03_HostRoom(c, size);
    if (e == 0) c->hostPos = start + size;
    return e;
}
