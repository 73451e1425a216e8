// Names of the codec's error codes, modes and directions, the rendered error text and the
// codec version.
#include <stdio.h>
#include <string.h>

#include "plc00_Codec.h"

const PlcErrName g_ErrCodeAsString[23] = {
    {E_PLC_NO_ERR, "E_PLC_NO_ERR"},
    {E_PLC_ERR_HEADER, "E_PLC_ERR_HEADER"},
    {E_PLC_ERR_MISSED_MSG, "E_PLC_ERR_MISSED_MSG"},
    {E_PLC_ERR_HEADER_CS, "E_PLC_ERR_HEADER_CS"},
    {E_PLC_ERR_MSG_CLASS, "E_PLC_ERR_MSG_CLASS"},
    {E_PLC_ERR_MSG_ID, "E_PLC_ERR_MSG_ID"},
    {E_PLC_ERR_HDR_LEN, "E_PLC_ERR_HDR_LEN"},
    {E_PLC_ERR_PL_LEN, "E_PLC_ERR_PL_LEN"},
    {E_PLC_ERR_PAYLOAD_INSUFFICIENT, "E_PLC_ERR_PAYLOAD_INSUFFICIENT"},
    {E_PLC_ERR_PAYLOAD_CS, "E_PLC_ERR_PAYLOAD_CS"},
    {E_PLC_ERR_PAYLOAD_EXCESS, "E_PLC_ERR_PAYLOAD_EXCESS"},
    {E_PLC_ERR_CHAR, "E_PLC_ERR_CHAR"},
    {E_PLC_ERR_OUT_OF_RANGE, "E_PLC_ERR_OUT_OF_RANGE"},
    {E_PLC_ERR_SPEC, "E_PLC_ERR_SPEC"},
    {E_PLC_ERR_DATA_TYPE, "E_PLC_ERR_DATA_TYPE"},
    {E_PLC_ERR_TOO_MANY_NESTED, "E_PLC_ERR_TOO_MANY_NESTED"},
    {E_PLC_ERR_FIELD_SIZE, "E_PLC_ERR_FIELD_SIZE"},
    {E_PLC_ERR_CODEC_MODE, "E_PLC_ERR_CODEC_MODE"},
    {E_PLC_ERR_STRUCT_MISMATCH, "E_PLC_ERR_STRUCT_MISMATCH"},
    {E_PLC_ERR_ENC_BUF_LEN, "E_PLC_ERR_ENC_BUF_LEN"},
    {E_PLC_ERR_DEC_BUF_LEN, "E_PLC_ERR_DEC_BUF_LEN"},
    {E_PLC_ERR_MIN_GREATER_THAN_MAX, "E_PLC_ERR_MIN_GREATER_THAN_MAX"},
    {E_PLC_ERR_LAST_CODE, "E_PLC_ERR_LAST_CODE"}};

const char* const g_CodecModeAsString[3] = {"BOTH", "CHIP", "HOST"};
const char g_CodecChar[2] = {'E', 'D'};

namespace {

const char kUnknownCode[] = "ERROR_CODE_UNKNOWN";
const char kVersion[] = "Fenrix3x A2.3, C2.1, D1.0, E0.4, F1.10, G1.0, N3.8, P1.1, V1.3, X1.4";
static_assert(sizeof kVersion <= PLC_VERSION_BUF_LEN, "version text must fit its buffer");

const char* errName(int32_t code) {
    for (const PlcErrName& e : g_ErrCodeAsString)
        if (e.code == code) return e.name;
    return kUnknownCode;
}

// Appends text to buf of size bytes, keeping it terminated; *at is the length so far.
void append(char* buf, size_t size, size_t* at, const char* text, size_t n) {
    if (*at + 1 >= size) return;
    const size_t room = size - 1 - *at;
    if (n > room) n = room;
    memcpy(buf + *at, text, n);
    *at += n;
    buf[*at] = '\0';
}

}  // namespace

void plc00_06GetErrAsString(int32_t code, char* buf, uint32_t size) {
    if (buf == nullptr || size == 0) return;
    snprintf(buf, size, "%s", errName(code));
}

void plc00_15GetExtErrAsString(const PlcResult* res, char* buf) {
    if (buf == nullptr) return;
    const size_t size = PLC_EXT_ERR_STR_LEN;
    size_t at = 0;
    buf[0] = '\0';
    if (res == nullptr) return;
    const char* name = errName(res->errCode);
    append(buf, size, &at, name, strlen(name));
    append(buf, size, &at, " : PL", 5);
    for (uint8_t b : res->path) {
        if (b == 0) continue;
        const uint8_t kind = b >> 6;
        char step[16];
        const int n = snprintf(step, sizeof step, "->%c(%d)",
                               kind == PLC_PATH_ARRAY   ? 'A'
                               : kind == PLC_PATH_UNION ? 'U'
                                                        : 'F',
                               b & 0x3F);
        append(buf, size, &at, step, size_t(n));
    }
    append(buf, size, &at, " : ", 3);
    const size_t detail = strnlen(res->detail, sizeof res->detail);
    if (detail == 0)
        append(buf, size, &at, "NO ERROR DETAIL", 15);
    else
        append(buf, size, &at, res->detail, detail);
}

void plc00_11GetPlcVersion(char* buf) {
    if (buf != nullptr) memcpy(buf, kVersion, sizeof kVersion);
}
