// Zx frame header: 'z' 'x' MC MID MIDEX LEN(u16 LE) HCS, HCS the sum of bytes 2 to 6.
#include <stdio.h>

#include "HalLittleEndian.h"
#include "plc03_Fields.h"

uint8_t plc01_00HeaderSum(const uint8_t* frame) {
    return uint8_t(frame[2] + frame[3] + frame[4] + frame[5] + frame[6]);
}

int32_t plc01_01DecHeader(const uint8_t* frame, uint32_t frameLen, uint8_t* hdrOut, uint16_t* plLen,
                          PlcResult* res) {
    if (frame == nullptr || frameLen < PLC_ZX_HDR_LEN) {
        res->errCode = E_PLC_ERR_HDR_LEN;
        snprintf(res->detail, sizeof res->detail, "D HDR L %u < %d", frameLen, PLC_ZX_HDR_LEN);
        return res->errCode;
    }
    if (hdrOut != nullptr) {
        hdrOut[0] = frame[2];
        hdrOut[1] = frame[3];
        hdrOut[2] = frame[4];
    }
    const uint16_t len = Hal_LoadLe16(frame + 5);
    *plLen = len;
    res->errCode = E_PLC_NO_ERR;
    if (len > PLC_ZX_MAX_PL_LEN) {
        res->errCode = E_PLC_ERR_PL_LEN;
        snprintf(res->detail, sizeof res->detail, "D HDR PL %d > %d", len, PLC_ZX_MAX_PL_LEN);
    }
    // A wrong header sum says more than anything read from the header, so it wins.
    const uint8_t sum = plc01_00HeaderSum(frame);
    if (sum != frame[7]) {
        res->errCode = E_PLC_ERR_HEADER_CS;
        snprintf(res->detail, sizeof res->detail, "D HDR CS %d != %d", frame[7], sum);
    }
    return res->errCode;
}

void plc02_01EncHeader(const uint8_t* hdr, uint8_t* buf, uint16_t len) {
    buf[0] = 'z';
    buf[1] = 'x';
    buf[2] = hdr[0];
    buf[3] = hdr[1];
    buf[4] = hdr[2];
    Hal_StoreLe16(buf + 5, len);
    buf[7] = plc01_00HeaderSum(buf);
}
