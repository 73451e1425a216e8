// Arbitrary bytes from the chip through GNM's receive path: written into ring 0 as the chip link
// writes a frame, read out and handled by GNM's receive handler. The first input byte chooses
// whether the rest gets a well-formed Zx header around it (so that decoding reaches the fields),
// and whether an acknowledged frame waits in the queue for the answer.
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

void DrainRing(uint8_t ring) {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(ring, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(ring, b.data(), uint16_t(b.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        tmBufMgt_Init();
        Gnm07_03InitMsgQueue();
        init = true;
    }
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (size > PLC_ZX_MAX_FRAME_LEN) size = PLC_ZX_MAX_FRAME_LEN;

    if (mode & 0x02) {
        // A navigation start waiting for its answer, with the sequence the input may answer.
        uint8_t hdr[3] = {'N', 's', uint8_t(size > 2 ? data[2] & 0x7F : 1)};
        uint8_t rec[36] = {1, 0};
        rec[32] = 1;
        Gnm07_06EncodeNSend(hdr, rec, "fuzz");
    }

    std::vector<uint8_t> frame;
    if ((mode & 0x01) && size >= 3) {
        const size_t pl = size - 3;
        frame = {'z', 'x', data[0], data[1], data[2], uint8_t(pl), uint8_t(pl >> 8), 0};
        frame[7] = uint8_t(frame[2] + frame[3] + frame[4] + frame[5] + frame[6]);
        frame.insert(frame.end(), data + 3, data + size);
        frame.push_back('\n');
    } else {
        frame.assign(data, data + size);
    }
    if (!frame.empty() && tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, frame.data(),
                                             uint16_t(frame.size())) == 0) {
        GnmRxDataInd* msg = static_cast<GnmRxDataInd*>(calloc(1, sizeof(GnmRxDataInd)));
        msg->u32_Length = uint32_t(frame.size());
        AgpsFsmObject obj{GNM_MODULE_ID, GNM_RX_DATA_IND, msg};
        Gnm08_02HandleRxData(&obj);
        free(msg);
    }
    Gnm07_03InitMsgQueue();
    DrainRing(TMBUF_CHIP_TO_GNM);
    DrainRing(TMBUF_GNM_TO_CHIP);
    return 0;
}
