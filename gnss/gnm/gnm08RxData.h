#pragma once
// Frames from the chip to GNM: ring 0's callback posts each frame's length to GNM, whose handler
// reads the frame out, decodes it and hands it on by message class.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "tmBufMgt.h"

// Room for the largest decoded record and more.
#define GNM_RX_DECODE_BUF_LEN 2728u

typedef struct GnmRxDataInd {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Length;
    // Bytes of earlier frames that could not be posted; they lie in ring 0 before this frame
    // and are dropped first, so that every read starts on a frame.
    uint32_t u32_SkipBefore;
} GnmRxDataInd;

// Callback of ring 0, on the chip link's reader thread inside the ring lock: only posts.
void Gnm_ReceiveData(uint8_t source, uint16_t length, uint16_t writePos, tmBufMgtStruct* ring);

// One whole frame read out of ring 0: test classes go on undecoded, the rest is decoded,
// acknowledges its queued frame and goes to the handler of its class.
void Gnm08_01HandleZxMesg(const uint8_t* p_Frame, uint16_t length);
