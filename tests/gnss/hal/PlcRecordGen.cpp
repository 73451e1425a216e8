#include "PlcRecordGen.h"

#include <string.h>

namespace {

struct Gen {
    PlcGenSource* s;
    uint8_t* host;
    size_t room;
    bool ok;
};

uint64_t next64(PlcGenSource* s) {
    return uint64_t(plcGenNext(s)) << 32 | plcGenNext(s);
}

// A value in [lo, hi]: often an end of the range, otherwise anywhere in it.
uint64_t pick(PlcGenSource* s, uint64_t lo, uint64_t hi) {
    const uint32_t how = plcGenNext(s) % 4;
    if (how == 0) return lo;
    if (how == 1) return hi;
    const uint64_t span = hi - lo;
    return span == UINT64_MAX ? next64(s) : lo + next64(s) % (span + 1);
}

int64_t pickSigned(PlcGenSource* s, int64_t lo, int64_t hi) {
    return int64_t(uint64_t(lo) + pick(s, 0, uint64_t(hi) - uint64_t(lo)));
}

uint32_t pickCount(PlcGenSource* s, uint32_t lo, uint32_t hi) {
    switch (s->style) {
        case PLC_GEN_FULL:
            return hi;
        case PLC_GEN_SMALL:
            return lo < hi ? lo + plcGenNext(s) % 2 : lo;
        default:
            return lo + plcGenNext(s) % (hi - lo + 1);
    }
}

void put(Gen* g, size_t at, const void* v, size_t n) {
    if (at + n > g->room) {
        g->ok = false;
        return;
    }
    memcpy(g->host + at, v, n);
}

void putUnsigned(Gen* g, size_t at, uint64_t v, uint32_t width) {
    const uint8_t b1 = uint8_t(v);
    const uint16_t b2 = uint16_t(v);
    const uint32_t b4 = uint32_t(v);
    put(g, at,
        width == 1   ? static_cast<const void*>(&b1)
        : width == 2 ? static_cast<const void*>(&b2)
        : width == 4 ? static_cast<const void*>(&b4)
                     : static_cast<const void*>(&v),
        width);
}

uint32_t hostWidth(uint8_t wire) {
    return wire <= 2 ? wire : 4;
}

size_t genFields(Gen* g, const PlcFieldDesc* f, uint8_t count, size_t at);

size_t genField(Gen* g, const PlcFieldDesc* f, size_t at) {
    PlcGenSource* s = g->s;
    switch (f->type) {
        case PLC_FT_PAD:
            return at + f->size;
        case PLC_FT_UINT: {
            const uint64_t top = f->size >= 4 ? UINT32_MAX : (uint64_t(1) << (8 * f->size)) - 1;
            const uint64_t hi = f->part.range.max < top ? f->part.range.max : top;
            putUnsigned(g, at, pick(s, f->part.range.min, hi), hostWidth(f->size));
            return at + hostWidth(f->size);
        }
        case PLC_FT_INT: {
            const int64_t half = int64_t(1) << (8 * f->size - 1);
            int64_t lo = int32_t(f->part.range.min), hi = int32_t(f->part.range.max);
            if (lo < -half) lo = -half;
            if (hi > half - 1) hi = half - 1;
            putUnsigned(g, at, uint64_t(pickSigned(s, lo, hi)), hostWidth(f->size));
            return at + hostWidth(f->size);
        }
        case PLC_FT_UINT64: {
            uint64_t lo = f->part.u64.min ? *f->part.u64.min : 0;
            uint64_t hi = f->part.u64.max ? *f->part.u64.max : UINT64_MAX;
            if (f->size < 8 && hi >> (8 * f->size)) hi = (uint64_t(1) << (8 * f->size)) - 1;
            putUnsigned(g, at, pick(s, lo, hi), 8);
            return at + 8;
        }
        case PLC_FT_INT64: {
            int64_t lo = f->part.i64.min ? *f->part.i64.min : INT64_MIN;
            int64_t hi = f->part.i64.max ? *f->part.i64.max : INT64_MAX;
            if (f->size < 8) {
                const int64_t half = int64_t(1) << (8 * f->size - 1);
                if (lo < -half) lo = -half;
                if (hi > half - 1) hi = half - 1;
            }
            putUnsigned(g, at, uint64_t(pickSigned(s, lo, hi)), 8);
            return at + 8;
        }
        case PLC_FT_LIST: {
            const uint8_t v = f->part.list.values[plcGenNext(s) % f->part.list.count];
            put(g, at, &v, 1);
            return at + 1;
        }
        case PLC_FT_BYTES:
        case PLC_FT_PLBS: {
            const uint32_t maxLen = f->part.bytes.maxLen;
            uint32_t len = maxLen;
            size_t data = at;
            if (f->type == PLC_FT_PLBS) {
                len = pickCount(s, f->part.bytes.minLen, maxLen);
                putUnsigned(g, at, len, 4);
                data += 4;
            } else if (f->size != 0) {
                len = pickCount(s, f->part.bytes.minLen, maxLen);
                putUnsigned(g, at, len, hostWidth(f->size));
                data += hostWidth(f->size);
            }
            for (uint32_t k = 0; k < len; ++k) {
                const uint8_t b = uint8_t(plcGenNext(s));
                put(g, data + k, &b, 1);
            }
            return data + maxLen;
        }
        case PLC_FT_UNION: {
            const PlcUnionPart& u = f->part.un;
            const PlcUnionChoice& ch =
                u.choices[s->style == PLC_GEN_FULL ? 0 : plcGenNext(s) % u.choiceCount];
            putUnsigned(g, at, ch.value, hostWidth(f->size));
            const size_t start = at + hostWidth(f->size);
            genFields(g, ch.fields, ch.fieldCount, start);
            return start + (u.hostSize4 >> 4);
        }
        case PLC_FT_ARRAY: {
            const PlcArrayPart& a = f->part.array;
            const uint32_t elemSize = a.elemSizeMinCount >> 4;
            uint32_t count = a.maxCount;
            size_t start = at;
            if (f->size != 0) {
                count = pickCount(s, a.elemSizeMinCount & 0x0F, a.maxCount);
                putUnsigned(g, at, count, hostWidth(f->size));
                start += hostWidth(f->size);
            }
            for (uint32_t e = 0; e < count; ++e)
                genFields(g, a.fields, a.fieldCount, start + size_t(e) * elemSize);
            return start + size_t(a.maxCount) * elemSize;
        }
        case PLC_FT_STRUCT:
            genFields(g, f->part.st.fields, f->part.st.fieldCount, at);
            return at + (f->part.st.hostSize4 >> 4);
        default:
            g->ok = false;
            return at;
    }
}

size_t genFields(Gen* g, const PlcFieldDesc* f, uint8_t count, size_t at) {
    for (uint8_t n = 0; n < count; ++n) at = genField(g, &f[n], at);
    return at;
}

}  // namespace

void plcGenInit(PlcGenSource* s, const uint8_t* data, size_t len, uint64_t seed,
                PlcGenStyle style) {
    s->data = data;
    s->len = data != nullptr ? len : 0;
    s->pos = 0;
    s->state = seed * 6364136223846793005ull + 1442695040888963407ull;
    s->style = style;
}

uint32_t plcGenNext(PlcGenSource* s) {
    if (s->pos + 4 <= s->len) {
        const uint8_t* p = s->data + s->pos;
        s->pos += 4;
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    }
    s->state = s->state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s->state >> 33);
}

bool plcGenRecord(PlcGenSource* s, const PlcMsgEntry* msg, uint8_t* host, size_t hostRoom) {
    memset(host, 0, hostRoom);
    Gen g = {s, host, hostRoom, true};
    const size_t end = genFields(&g, msg->fields, msg->fieldCount, 0);
    return g.ok && end <= hostRoom;
}

size_t plcGenListMessages(const PlcClassEntry* list, PlcGenMsg* out, size_t max) {
    size_t n = 0;
    for (; list->msgs != nullptr; ++list)
        for (uint8_t k = 0; k < list->msgCount && n < max; ++k)
            out[n++] = {list->classId, &list->msgs[k]};
    return n;
}
