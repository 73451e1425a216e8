// The HAL reader thread, started by the link start: frame reassembly and routing to the reply
// handlers, the chip-event handler and the rings.
#include "Hal02_ChipRead.h"

#include <string.h>

#include "AgpsFsm.h"
#include "Hal11_Event.h"
#include "Hal15_Revision.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalLittleEndian.h"
#include "HalPatch.h"
#include "HalSettings.h"
#include "HalSleep.h"
#include "HalTrace.h"
#include "LbsOsaTrace.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

std::atomic<bool> g_ReadContinue{false};

namespace {
uint8_t s_readBuf[HAL_READ_BUF_LEN];
uint8_t s_carryBuf[HAL_CARRY_BUF_LEN];
uint16_t s_carryLen = 0;
uint8_t s_workBuf[HAL_WORK_BUF_LEN];
std::atomic<uint32_t> s_framesMissed{0};
uint32_t s_bytesSkipped = 0;

// Reply handlers by HAL state; states without one drop the frame as unexpected.
Hal02_RespHandler RespHandlerOf(uint32_t state) {
    switch (state) {
        case HAL_STATE_RESET_M:
        case HAL_STATE_RESET_P:
            return Hal17_HandleReset;
        case HAL_STATE_REV_P:
        case HAL_STATE_REV_M:
            return Hal15_HandleRevResp;
        case HAL_STATE_BAUD:
            return Hal18_HandleBaudResp;
        case HAL_STATE_HOST_STATE:
            return Hal21_HandleHostState;
        case HAL_STATE_CHIP_BUF:
            return Hal19_HandleBufferResp;
        case HAL_STATE_SETTINGS:
            return Hal20_HandleSSFUpdate;
        case HAL_STATE_UNLOAD:
            return Hal19_HandleUnloadResp;
        case HAL_STATE_PATCH_20:
        case HAL_STATE_PATCH_21:
            return Hal19_HandlePatchResp;
        default:
            if (state >= HAL_STATE_PATCH_FIRST && state <= HAL_STATE_PATCH_LAST)
                return Hal19_HandlePatchResp;
            return nullptr;
    }
}

}  // namespace

uint16_t Hal02_GetCarryOverLength(void) {
    return s_carryLen;
}
uint32_t Hal02_GetMissedFrames(void) {
    return s_framesMissed.load();
}

void Hal02_DeInitParser(void) {
    memset(s_carryBuf, 0, sizeof s_carryBuf);
    s_carryLen = 0;
    s_bytesSkipped = 0;
}

int Hal02_SendToDestBuf(const uint8_t* frame, uint16_t length, uint8_t ring) {
    if (frame == nullptr) {
        HAL_ERR("Hal02_SendToDestBuf: data pointer is Null");
        return -1;
    }
    if (length == 0) {
        HAL_ERR("Hal02_HandleResp: data length is zero");
        return -1;
    }
    uint16_t freeBytes = 0;
    if (tmBufMgt_GetBufAvSpace(ring, &freeBytes) != 0 || freeBytes < length ||
        tmBufMgt_WriteData(TMBUF_SRC_HAL, ring, frame, length) != 0) {
        HAL_ERR("Hal02_SendToDestBuf : Destination Buffer %d does not have space to write", ring);
        HAL_ERR(
            "Hal02_SendToDestBuf : Msg Not sent to destination MC- %c MID- %c MIDEX- %c  length %d",
            frame[2], frame[3], frame[4], int(length));
        return -1;
    }
    return 0;
}

void Hal02_HandleResp(const uint8_t* frame, uint16_t length) {
    Hal22_LockResp();
    if (Hal22_IsReplyTaken()) {
        HAL_DBG("Hal02_HandleResp : reply already taken, MSG ID %c  , MSG ID EXT %c", frame[3],
                frame[4]);
        Hal22_UnlockResp();
        return;
    }
    const uint32_t state = Hal22_GetHalState();
    Hal02_RespHandler handler = RespHandlerOf(state);
    if (handler != nullptr) {
        handler(frame, length);
    } else {
        HAL_WARN(
            "Hal02_HandleResp : Invalid HAL state %d,                                              "
            " MSG ID %c  , MSG ID EXT %c",
            int(state), frame[3], frame[4]);
    }
    Hal22_UnlockResp();
}

void Hal02_RouteFrame(const uint8_t* frame, uint16_t length) {
    const uint8_t mc = frame[2];
    const uint8_t mid = frame[3];
    if (mc == 'B') {
        if (!Hal11_HandleEvent(mid, frame, length)) Hal02_HandleResp(frame, length);
        return;
    }
    if (mc == 'D' && mid != 'D' && mid != 'I' && mid != 'L' && mid != 'T') {
        Hal02_SendToDestBuf(frame, length, TMBUF_CHIP_TO_DBG);
        return;
    }
    Hal02_SendToDestBuf(frame, length, TMBUF_CHIP_TO_GNM);
}

uint32_t Hal02_06ParsezxPacket(const uint8_t* buf, uint32_t length) {
    uint32_t pos = 0;
    while (pos < length) {
        const uint32_t left = length - pos;
        const uint8_t* p = buf + pos;
        if (left < HAL_ZX_HDR_LEN) break;
        if (p[0] != 'z' || p[1] != 'x') {
            HAL_DBG(
                "Hal02_06ParsezxPacket ZX Parser Error : Invalid zx header, bytes 0x%02x  0x%02x",
                p[0], p[1]);
            ++s_bytesSkipped;
            if (s_bytesSkipped % 1000 == 0)
                HAL_ERR(
                    "Hal02_06ParsezxPacket ZX Parser Error : %d bytes parsed without having valid "
                    "zx header",
                    int(s_bytesSkipped));
            ++pos;
            continue;
        }
        const uint8_t sum = plc01_00HeaderSum(p);
        if (sum != p[7]) {
            const uint32_t missed = ++s_framesMissed;
            HAL_ERR(
                "Hal02_06ParsezxPacket ZX Parser Error : ZX header checksum in rcvd 0x%02x , and "
                "calculated 0x%02x  Packet Missed - %d",
                p[7], sum, int(missed));
            ++pos;
            continue;
        }
        const uint32_t len = Hal_LoadLe16(p + 5);
        if (len > HAL_ZX_MAX_LEN) {
            const uint32_t missed = ++s_framesMissed;
            HAL_ERR(
                "Hal02_06ParsezxPacket ZX Parser Error : Payload length is %d   Packet Missed - %d",
                int(len), int(missed));
            ++pos;
            continue;
        }
        const uint32_t frameLen = len + 9;
        const uint32_t padding = (4 - frameLen % 4) % 4;
        if (left < frameLen + padding) break;
        if (p[8 + len] != '\n') {
            const uint32_t missed = ++s_framesMissed;
            HAL_ERR(
                "Hal02_06ParsezxPacket ZX Parser Error : Footer byte no available at correct "
                "position MC-%c MID-%c    Packet Missed - %d",
                p[2], p[3], int(missed));
            ++pos;
            continue;
        }
        if (s_bytesSkipped != 0) {
            HAL_INFO("Hal02_06ParsezxPacket  : Valid zx packet received after %d invalid bytes",
                     int(s_bytesSkipped));
            s_bytesSkipped = 0;
        }
        Hal02_RouteFrame(p, uint16_t(frameLen));
        pos += frameLen + padding;
    }
    return pos;
}

void Hal02_FeedBytes(const uint8_t* data, uint32_t length) {
    while (length > HAL_READ_BUF_LEN) {
        Hal02_FeedBytes(data, HAL_READ_BUF_LEN);
        data += HAL_READ_BUF_LEN;
        length -= HAL_READ_BUF_LEN;
    }
    // Whole reads are parsed in place; only a carried-over start is copied in front of them.
    const uint8_t* buf = data;
    uint32_t total = length;
    if (s_carryLen != 0) {
        memcpy(s_workBuf, s_carryBuf, s_carryLen);
        memcpy(s_workBuf + s_carryLen, data, length);
        buf = s_workBuf;
        total = s_carryLen + length;
    }
    s_carryLen = 0;
    uint32_t used = Hal02_06ParsezxPacket(buf, total);
    uint32_t rest = total - used;
    // A frame and its padding never exceed 2050 bytes; anything longer left over cannot be one
    // incomplete frame, so only its tail is kept.
    if (rest > HAL_CARRY_BUF_LEN - 1) {
        used = total - (HAL_CARRY_BUF_LEN - 1);
        rest = HAL_CARRY_BUF_LEN - 1;
    }
    memcpy(s_carryBuf, buf + used, rest);
    s_carryLen = uint16_t(rest);
}

void* Hal02_07ChipRead(void*) {
    if (Hal_CommsItfPrepareForRead())
        HAL_DBG("Hal02_07ChipRead : Hal_CommsItfPrepareForRead() Success");
    else
        HAL_WARN("Hal02_07ChipRead : Hal_CommsItfPrepareForRead() Failed");
    while (g_ReadContinue.load()) {
        if (!Hal_CommsItfIsDataAvailable()) continue;
        memset(s_readBuf, 0, sizeof s_readBuf);
        const int32_t n = Hal_CommsItfReadData(s_readBuf, sizeof s_readBuf);
        if (n < 1) {
            HAL_DBG("Hal02_07ChipRead : Data read length incorrect");
            // A hung-up line stays readable; do not spin at real-time priority.
            Hal_SleepMs(10);
            continue;
        }
        // The frames of one read wake each consumer once, and their trace lines go out in one
        // write per file.
        LbsOsaTrace_BeginBatch();
        AgpsFsm_HoldWakeups();
        Hal02_FeedBytes(s_readBuf, uint32_t(n));
        AgpsFsm_ReleaseWakeups();
        LbsOsaTrace_EndBatch();
    }
    Hal_CommsItfReaderLeft();
    return nullptr;
}
