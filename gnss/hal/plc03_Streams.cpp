// Byte streams and payload byte streams.
#include <string.h>

#include "plc03_Fields.h"

int32_t plc03_05CodecByteStream(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx) {
    const uint32_t maxLen = f->part.bytes.maxLen;
    uint32_t len = maxLen;
    if (f->size != 0) {
        const PlcFieldDesc prefix = {PLC_FT_UINT, f->size,
                                     PlcRangePart{f->part.bytes.minLen, maxLen}};
        int32_t e = plc03_01CodecUInt(c, &prefix, &len);
        if (e != 0) return e;
        plc03_BeginField(c, ++*idx);
    }
    // The host side always keeps room for the longest stream; the wire side carries len bytes,
    // which a received frame must really hold.
    int32_t e = plc03_HostRoom(c, maxLen);
    if (e == 0) e = plc03_CopyBytes(c, len);
    if (e != 0) return e;
    c->hostPos += maxLen;
    c->wirePos += len;
    return 0;
}

int32_t plc01_02PutUInt32(PlcCodecCtx* c, uint32_t value, uint32_t min, uint32_t max) {
    if (value < min || value > max)
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "P INT B 4 [%d %d] V %d", int(min), int(max),
                          int(value));
    int32_t e = plc03_HostRoom(c, 4);
    if (e != 0) return e;
    memcpy(c->dst + c->hostPos, &value, 4);
    c->hostPos += 4;
    return 0;
}

int32_t plc02_02GetUInt32(PlcCodecCtx* c, uint32_t* value, uint32_t min, uint32_t max) {
    int32_t e = plc03_HostRoom(c, 4);
    if (e != 0) return e;
    uint32_t v;
    memcpy(&v, c->src + c->hostPos, 4);
    if (v < min || v > max)
        return plc03_Fail(c, E_PLC_ERR_OUT_OF_RANGE, "G INT B 4 [%d %d] V %d", int(min), int(max),
                          int(v));
    c->hostPos += 4;
    *value = v;
    return 0;
}

int32_t plc03_08CodecPayLoadByteStream(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx) {
    const uint32_t minLen = f->part.bytes.minLen;
    const uint32_t maxLen = f->part.bytes.maxLen;
    uint32_t len = 0;
    int32_t e;
    if (c->dir == PLC_DIR_DEC) {
        len = c->wireLen - c->wirePos;
        e = plc01_02PutUInt32(c, len, minLen, maxLen);
    } else {
        e = plc02_02GetUInt32(c, &len, minLen, maxLen);
    }
    if (e != 0) return e;
    plc03_BeginField(c, ++*idx);
    const uint32_t space =
        c->dir == PLC_DIR_DEC ? c->hostLen - c->hostPos : c->wireLen - c->wirePos;
    if (space < len)
        return plc03_Fail(c, c->dir == PLC_DIR_DEC ? E_PLC_ERR_DEC_BUF_LEN : E_PLC_ERR_ENC_BUF_LEN,
                          "%c PLBS SPACE %d < %d", plc03_DirChar(c), int(space), int(len));
    e = plc03_HostRoom(c, maxLen);
    if (e == 0) e = plc03_CopyBytes(c, len);
    if (e != 0) return e;
    c->hostPos += maxLen;
    c->wirePos += len;
    return 0;
}
