// Zx codec: turns a host record into a complete Zx frame and a received frame back into the
// host record, driven by the message catalogues (plc_Catalogue.h). The codec keeps no state;
// every call works on the caller's buffers only, so it may run on any thread.
#pragma once

#include <stdint.h>

// Zx frame limits.
enum {
    PLC_ZX_HDR_LEN = 8,          // 'z' 'x' MC MID MIDEX LEN(2) HCS
    PLC_ZX_MAX_PL_LEN = 2039,    // LEN, payload sum included
    PLC_ZX_MAX_FRAME_LEN = 2048  // LEN + 9
};

// Header checksum of a Zx frame: the 8-bit sum of bytes 2 to 6 (MC, MID, MIDEX and LEN).
uint8_t plc01_00HeaderSum(const uint8_t* frame);

// Room the codec assumes behind a host record: the largest message record ('N' 'R').
// A decode target must offer this much, since the frame decides which message it holds.
enum { PLC_HOST_REC_MAX = 2456 };

enum { PLC_MAX_NESTING = 8, PLC_DETAIL_LEN = 128, PLC_EXT_ERR_STR_LEN = 256 };
enum { PLC_VERSION_BUF_LEN = 80 };

// Codec mode: which catalogue is searched first.
enum {
    PLC_CODEC_MODE_BOTH =
        0,  // encode host-to-chip first, decode chip-to-host first, then the other
    PLC_CODEC_MODE_CHIP = 1,  // code as the chip does
    PLC_CODEC_MODE_HOST = 2   // the daemon's mode
};

// Coding direction, also the index into g_CodecChar.
enum { PLC_DIR_ENC = 0, PLC_DIR_DEC = 1 };

enum PlcErrCode : int32_t {
    E_PLC_NO_ERR = 0,
    E_PLC_ERR_HEADER = 1,
    E_PLC_ERR_MISSED_MSG = 2,
    E_PLC_ERR_HEADER_CS = 3,
    E_PLC_ERR_MSG_CLASS = 4,
    E_PLC_ERR_MSG_ID = 5,
    E_PLC_ERR_HDR_LEN = 6,
    E_PLC_ERR_PL_LEN = 7,
    E_PLC_ERR_PAYLOAD_INSUFFICIENT = 20,
    E_PLC_ERR_PAYLOAD_CS = 21,
    E_PLC_ERR_PAYLOAD_EXCESS = 22,
    E_PLC_ERR_CHAR = 23,
    E_PLC_ERR_OUT_OF_RANGE = 24,
    E_PLC_ERR_SPEC = 50,
    E_PLC_ERR_CODEC_MODE = 51,
    E_PLC_ERR_DATA_TYPE = 52,
    E_PLC_ERR_MSG_KIND = 53,  // has no name in the error table
    E_PLC_ERR_TOO_MANY_NESTED = 54,
    E_PLC_ERR_FIELD_SIZE = 55,
    E_PLC_ERR_STRUCT_MISMATCH = 56,
    E_PLC_ERR_ENC_BUF_LEN = 57,
    E_PLC_ERR_MIN_GREATER_THAN_MAX = 58,
    E_PLC_ERR_DEC_BUF_LEN = 59,
    E_PLC_ERR_LAST_CODE = 255
};

// Result of every encode and decode.
struct PlcResult {
    int32_t errCode;
    uint8_t fieldIdx;  // 1-based field number at the innermost level
    uint16_t errPos;   // where the failing field started: host record offset (encode), payload
                       // offset (decode)
    uint8_t path[PLC_MAX_NESTING];  // per level, outermost first: kind << 6 | position
    char detail[PLC_DETAIL_LEN];
};

// Kinds in the top two bits of a path byte.
enum { PLC_PATH_ARRAY = 1, PLC_PATH_UNION = 2, PLC_PATH_FIELDS = 3 };

struct PlcErrName {
    int32_t code;
    const char* name;
};
extern const PlcErrName g_ErrCodeAsString[23];
extern const char* const g_CodecModeAsString[3];
extern const char g_CodecChar[2];

// Encodes the host record of message hdr[0] hdr[1] (extension byte hdr[2]) into a whole frame
// in buf. The record must hold the message's host record size. On success *frameLen is the
// frame length, 0 after a coding error. Returns the result's error code.
int32_t plc00_05EncodeMsg(uint32_t mode, const uint8_t* hdr, const void* hostRec, uint8_t* buf,
                          uint16_t bufSize, uint16_t* frameLen, PlcResult* res);

// Checks the frame of frameLen bytes (without padding) and fills hostRec, which must offer
// PLC_HOST_REC_MAX bytes. hdrOut receives class, message letter and extension once the
// header is long enough; *pos where decoding stopped in the frame.
int32_t plc00_03DecodeMsg(uint32_t mode, const uint8_t* frame, uint16_t frameLen, void* hostRec,
                          uint16_t* pos, PlcResult* res, uint8_t* hdrOut);

// Writes header, payload sum (sumFlag and a non-empty payload) and footer around plLen payload
// bytes already at offset 8 of buf.
int32_t plc00_10EncodeHdrPlCs(const uint8_t* hdr, uint8_t* buf, uint16_t bufSize, uint16_t plLen,
                              bool sumFlag, PlcResult* res);

// Writes the u16 little-endian sum of the first len bytes right after them; room is the size of
// the whole area from payload on.
int32_t plc00_14AddPlCs(uint8_t* payload, uint32_t room, uint16_t len);

// 16-bit byte sum, modulo 65536.
uint16_t plc00_PlSum(const uint8_t* data, uint32_t len);

void plc00_06GetErrAsString(int32_t code, char* buf, uint32_t size);

// Renders a result into buf of PLC_EXT_ERR_STR_LEN bytes, e.g.
// "E_PLC_ERR_OUT_OF_RANGE : PL->F(2)->A(3)->F(1) : D UINT B 1 [0 7] V 9".
void plc00_15GetExtErrAsString(const PlcResult* res, char* buf);

// Copies the codec version text with its terminator into buf of PLC_VERSION_BUF_LEN bytes.
void plc00_11GetPlcVersion(char* buf);

// LEN + 1 of a frame whose header is known to be present.
uint32_t plc00_09GetPayloadLength(const uint8_t* frame);

// The codec's trace hook: it prints nothing.
void plc04_01Printf(const char* fmt, ...);
