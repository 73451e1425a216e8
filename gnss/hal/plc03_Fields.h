// Inside of the Zx codec: the walk over a message's field lists. Encode reads the host record
// and writes the payload; decode reads the payload and writes the host record. Every access is
// checked against the room of its side, so neither side is ever read or written past its end.
#pragma once

#include <stdint.h>

#include "plc00_Codec.h"
#include "plc_CatalogueTypes.h"

struct PlcCodecCtx {
    uint32_t dir;        // PLC_DIR_ENC or PLC_DIR_DEC
    const uint8_t* src;  // host record (encode) or payload (decode)
    uint8_t* dst;        // payload (encode) or host record (decode)
    uint32_t hostPos;
    uint32_t hostLen;
    uint32_t wirePos;
    uint32_t wireLen;
    uint8_t level;  // nesting levels open
    PlcResult* res;
};

// Codes one message body. Encode: src is the host record of srcLen bytes, dst the payload area;
// decode the reverse. *srcUsed and *dstUsed tell how far each side got, also after an error.
int32_t plc00_13CodecProcess(uint32_t dir, const PlcMsgEntry* msg, const uint8_t* src,
                             uint32_t srcLen, uint8_t* dst, uint32_t dstLen, uint32_t* srcUsed,
                             uint32_t* dstUsed, PlcResult* res);

// Catalogue look-up: 0, E_PLC_ERR_MSG_CLASS or E_PLC_ERR_MSG_ID.
int32_t plc00_04GetPayloadFields(const PlcClassEntry* list, uint8_t cls, uint8_t id,
                                 const PlcMsgEntry** msg);
int32_t plc00_07GetPayloadFieldsEnc(uint32_t mode, uint8_t cls, uint8_t id,
                                    const PlcMsgEntry** msg);
int32_t plc00_08GetPayloadFieldsDec(uint32_t mode, uint8_t cls, uint8_t id,
                                    const PlcMsgEntry** msg);

// Frame header.
int32_t plc01_01DecHeader(const uint8_t* frame, uint32_t frameLen, uint8_t* hdrOut, uint16_t* plLen,
                          PlcResult* res);
void plc02_01EncHeader(const uint8_t* hdr, uint8_t* buf, uint16_t len);

// Field walk.
int32_t plc03_06CodecFields(PlcCodecCtx* c, const PlcFieldDesc* fields, uint8_t count);
int32_t plc03_01CodecUInt(PlcCodecCtx* c, const PlcFieldDesc* f, uint32_t* value);
int32_t plc03_14CodecUInt64(PlcCodecCtx* c, const PlcFieldDesc* f);
int32_t plc03_02CodecInt(PlcCodecCtx* c, const PlcFieldDesc* f);
int32_t plc03_13CodecInt64(PlcCodecCtx* c, const PlcFieldDesc* f);
int32_t plc03_10CodecUIntList(PlcCodecCtx* c, const PlcFieldDesc* f);
int32_t plc03_05CodecByteStream(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx);
int32_t plc03_04CodecUnion(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx);
int32_t plc03_09CodecUnionChoice(PlcCodecCtx* c, const PlcUnionChoice* ch, uint32_t selector);
int32_t plc03_03CodecArray(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx);
int32_t plc03_12CodecStruct(PlcCodecCtx* c, const PlcFieldDesc* f);
int32_t plc03_08CodecPayLoadByteStream(PlcCodecCtx* c, const PlcFieldDesc* f, uint8_t* idx);
void plc03_11SetExtErrField(PlcCodecCtx* c, uint8_t level, uint8_t kind, uint32_t pos);

// Length of a payload byte stream: decode puts it into the host record, encode gets it.
int32_t plc01_02PutUInt32(PlcCodecCtx* c, uint32_t value, uint32_t min, uint32_t max);
int32_t plc02_02GetUInt32(PlcCodecCtx* c, uint32_t* value, uint32_t min, uint32_t max);

// Helpers shared by the field routines.
int32_t plc03_Fail(PlcCodecCtx* c, int32_t code, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void plc03_BeginField(PlcCodecCtx* c, uint8_t idx);
// Room checks: 0, or the error for running past the host record or the payload.
int32_t plc03_HostRoom(PlcCodecCtx* c, uint32_t n);
int32_t plc03_WireRoom(PlcCodecCtx* c, uint32_t n);
// Copies n bytes from the source side to the destination side after both room checks.
int32_t plc03_CopyBytes(PlcCodecCtx* c, uint32_t n);

inline char plc03_DirChar(const PlcCodecCtx* c) {
    return g_CodecChar[c->dir & 1];
}
inline uint32_t plc03_HostWidth(uint8_t wireSize) {
    return wireSize <= 2 ? wireSize : 4;
}
