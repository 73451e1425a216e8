// Frames received from the chip.
#include "gnm08RxData.h"

#include <stdlib.h>
#include <string.h>

#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm07ZxSend.h"
#include "plc00_Codec.h"

namespace {

// Bytes in ring 0 that belong to frames nobody will read; only touched inside the ring lock.
uint32_t v_RxUnposted = 0;

// Takes n bytes out of ring 0 without a buffer of their size.
void DropRxBytes(uint32_t n) {
    uint8_t scratch[256];
    while (n > 0) {
        const uint16_t chunk = n > sizeof scratch ? uint16_t(sizeof scratch) : uint16_t(n);
        if (tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, scratch, chunk) != 0) return;
        n -= chunk;
    }
}

}  // namespace

void Gnm_ReceiveData(uint8_t source, uint16_t length, uint16_t, tmBufMgtStruct*) {
    if (source != TMBUF_SRC_HAL) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Invalid source %d", int(source));
        v_RxUnposted += length;
        return;
    }
    GnmRxDataInd* msg = static_cast<GnmRxDataInd*>(PORTICO_CALLOC(1, sizeof(GnmRxDataInd)));
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err2", "Gnm_ReceiveData");
        v_RxUnposted += length;
        return;
    }
    msg->u32_Length = length;
    msg->u32_SkipBefore = v_RxUnposted;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_RX_DATA_IND, msg) == 1)
        v_RxUnposted = 0;
    else
        v_RxUnposted += length;
}

const AgpsFsmStateRow* Gnm08_02HandleRxData(AgpsFsmObject* p_Obj) {
    const GnmRxDataInd* msg =
        static_cast<const GnmRxDataInd*>(Gnm01_HandlerEntry(p_Obj, "GNM_RX_DATA_IND"));
    if (msg == nullptr) return nullptr;
    DropRxBytes(msg->u32_SkipBefore);
    const uint32_t length = msg->u32_Length;
    uint8_t* frame = static_cast<uint8_t*>(PORTICO_CALLOC(1, size_t(length) + 1));
    if (frame == nullptr || length > TMBUF_RING_SIZE) {
        // The frame still leaves the ring, or every later read would start inside it.
        free(frame);
        DropRxBytes(length);
        return nullptr;
    }
    if (tmBufMgt_ReadAndUpdate(TMBUF_CHIP_TO_GNM, frame, uint16_t(length)) == 0) {
        if (length >= 2 && frame[0] == 'z' && frame[1] == 'x')
            Gnm08_01HandleZxMesg(frame, uint16_t(length));
        else
            GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm08_81 : Unsupported message received");
    }
    free(frame);
    return nullptr;
}

void Gnm08_01HandleZxMesg(const uint8_t* p_Frame, uint16_t length) {
    uint8_t head[PLC_ZX_HDR_LEN] = {0};
    memcpy(head, p_Frame, length < sizeof head ? length : sizeof head);
    if (head[2] == 'T' || head[2] == 'V' || head[2] == 'O') {
        Gnm06_01HandleTmZXData(p_Frame, length);
        return;
    }
    uint8_t record[GNM_RX_DECODE_BUF_LEN] = {};
    uint16_t pos = 0;
    PlcResult res;
    uint8_t hdr[3] = {0, 0, 0};
    if (plc00_03DecodeMsg(PLC_CODEC_MODE_HOST, p_Frame, length, record, &pos, &res, hdr) !=
        E_PLC_NO_ERR) {
        char text[PLC_EXT_ERR_STR_LEN];
        plc00_15GetExtErrAsString(&res, text);
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Error decoding MC %c MID %c  Error %s", head[2], head[3],
                  text);
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Error decoding Msg Header %X %X %X %X %X %X %X %X", head[0],
                  head[1], head[2], head[3], head[4], head[5], head[6], head[7]);
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNC-->GNM : zx%c%c(%d)", hdr[0], hdr[1], int(hdr[2]));
    Gnm07_09HandleAckMsg(hdr);
    switch (hdr[0]) {
        case 'A':
            Gnm19_30HandleAMessages(record, hdr);
            break;
        case 'C':
            Gnm35_00HandleCMessages(record, hdr);
            break;
        case 'D':
            Gnm35_01HandleDMessages(record, hdr);
            break;
        case 'F':
            Gnm40_10HandleFMessages(record, hdr);
            break;
        case 'N':
            Gnm14_60HandleNMessages(record, hdr);
            break;
        case 'P':
            Gnm08_69HandlePMessages(record, hdr);
            break;
        case 'X':
            Gnm08_79HandleXMessages(record, hdr);
            break;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm08_80 : Unsupported message received");
            break;
    }
}
