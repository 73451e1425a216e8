// The chip's assistance status ('A' 'A') with LSIM and sessions waiting for it: arbitrary bytes
// either as a whole frame through GNM's receive path (decoded by the codec) or as the decoded
// record itself, which the codec would never hand over but GNM must not trust either. The first
// byte picks the path, who waits and which session asks; LSIM does not run, so every request
// GNM builds is dropped by the messaging service with its blocks freed.
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GnmChipMsgHandlers.h"
#include "GnmChipNavRecords.h"
#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "gnm02Instance.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "gnm12AidStatus.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

void DrainRing(uint8_t ring) {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(ring, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(ring, b.data(), uint16_t(b.size()));
}

GnmInstance* g_Sessions[3];

void MakeSessions() {
    g_Sessions[0] = Gnm02_11ReqNewInstn();
    Gnm02_13AddNafParams(g_Sessions[0], 1, nullptr);
    uint8_t modify = 0;
    g_Sessions[1] = Gnm02_12ReqAssistInstn(2, "fuzz", 0, &modify);
    g_Sessions[2] = Gnm02_11ReqNewInstn();
    Gnm02_14AddNarParams(g_Sessions[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        tmBufMgt_Init();
        Gnm07_03InitMsgQueue();
        MakeSessions();
        init = true;
    }
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const uint8_t allowed = data[1];
    data += 2;
    size -= 2;

    g_GnmAidPending.u8_ExternalRequest = mode & 0x01;
    g_GnmAidPending.u8_InternalRequest = (mode >> 1) & 0x01;
    // Which session asked: the kinds in table order, each with its own fields.
    for (int i = 0; i < 3; ++i) {
        GnmInstance* p = g_Sessions[i];
        if (p == nullptr || p->p_Record == nullptr) continue;
        const uint8_t asked = (mode >> (2 + i)) & 0x01;
        p->u8_TriggerMark = (mode >> 5) & 0x01;
        if (p->u32_Kind == GNM_INSTN_KIND_NAF) {
            GnmNafRecord* n = static_cast<GnmNafRecord*>(p->p_Record);
            n->u8_AssistNeeded = asked;
            n->u8_MoAllowed = 1;
            n->u8_PosType = allowed & 0x0F;
        } else if (p->u32_Kind == GNM_INSTN_KIND_ASSIST) {
            GnmAssistRecord* a = static_cast<GnmAssistRecord*>(p->p_Record);
            a->u8_AssistNeeded = asked;
            a->u8_AssistAllowed = 1;
            a->u8_RequestType = 0x14;
            a->u8_AllowedGnss = allowed;
        } else {
            static_cast<GnmNarRecord*>(p->p_Record)->u8_AssistNeeded = asked;
        }
    }

    if (mode & 0x80) {
        // The record as the handler gets it, of the codec's decode size.
        std::vector<uint8_t> record(PLC_HOST_REC_MAX, 0);
        memcpy(record.data(), data, size < record.size() ? size : record.size());
        const uint8_t hdr[3] = {'A', 'A', 0};
        Gnm19_30HandleAMessages(record.data(), hdr);
    } else {
        if (size > PLC_ZX_MAX_FRAME_LEN - 9) size = PLC_ZX_MAX_FRAME_LEN - 9;
        std::vector<uint8_t> frame = {'z', 'x', 'A', 'A', 0, uint8_t(size), uint8_t(size >> 8), 0};
        frame[7] = uint8_t(frame[2] + frame[3] + frame[4] + frame[5] + frame[6]);
        frame.insert(frame.end(), data, data + size);
        frame.push_back('\n');
        if (tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, frame.data(),
                               uint16_t(frame.size())) == 0) {
            GnmRxDataInd* msg = static_cast<GnmRxDataInd*>(calloc(1, sizeof(GnmRxDataInd)));
            msg->u32_Length = uint32_t(frame.size());
            AgpsFsmObject obj{GNM_MODULE_ID, GNM_RX_DATA_IND, msg};
            Gnm08_02HandleRxData(&obj);
            free(msg);
        }
    }
    Gnm07_03InitMsgQueue();
    DrainRing(TMBUF_CHIP_TO_GNM);
    DrainRing(TMBUF_GNM_TO_CHIP);
    return 0;
}
