// Sequences of class 'N' chip reports through GNM's whole receive path: ring 0, the decoder, the
// dispatch, the data store's merge and the delivery to a client session whose output type, NMEA
// mask and positioning type come from the input. Every delivered text must be whole sentences
// with the terminator right after them; every record is 960 bytes and is encoded again into a
// buffer of the input's size (0 to 4096), which must hold the text and its terminator.
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GnmClientNavRecord.h"
#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "NMEA_Encode.h"
#include "gnm02Instance.h"
#include "gnm04Timers.h"
#include "gnm05NavData.h"
#include "gnm07ZxSend.h"
#include "gnm08RxData.h"
#include "gnm15DataStore.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

uint16_t g_BufSize;
uint16_t g_Mask;

void DrainRing(uint8_t ring) {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(ring, &room);
    std::vector<uint8_t> b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(ring, b.data(), uint16_t(b.size()));
}

void CheckText(const char* buf, uint32_t size, uint32_t count) {
    if (size <= 3) {
        if (count != 0) __builtin_trap();
        return;
    }
    if (count >= size || buf[count] != '\0' || strlen(buf) != count) __builtin_trap();
    if (count != 0 && (count < 2 || buf[count - 2] != '\r' || buf[count - 1] != '\n'))
        __builtin_trap();
}

void FixCb(uint32_t status, uint32_t, GnmFixData d) {
    if (status != 0) return;
    if (d.u32_DataKind == 0) {
        const char* text = static_cast<const char*>(d.p_Data);
        if (d.u16_Length == 0 || d.u16_Length >= 4096 || text[d.u16_Length] != '\0' ||
            strlen(text) != d.u16_Length || text[0] != '$')
            __builtin_trap();
        return;
    }
    if (d.u32_DataKind != 1 || d.u16_Length != GNM_CLIENT_NAV_RECORD_SIZE) __builtin_trap();
    GnmClientNavRecord rec;
    memcpy(&rec, d.p_Data, sizeof rec);
    NmeaInputRecord in;
    Gnm05_48CopyNavData(&rec, &in);
    // Exactly the input's size, so that a write past it is caught.
    std::vector<char> buf(g_BufSize);
    const uint32_t count =
        GNM_GNSS_Encode_NMEA(g_BufSize, g_BufSize ? buf.data() : nullptr, g_Mask, &in);
    CheckText(buf.data(), g_BufSize, count);
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    size_t take(void* out, size_t n) {
        const size_t k = size - pos < n ? size - pos : n;
        memcpy(out, data + pos, k);
        pos += k;
        return k;
    }
};

void SendReport(uint8_t mid, const uint8_t* payload, uint16_t plLen) {
    uint8_t frame[PLC_ZX_MAX_FRAME_LEN];
    memset(frame, 0, sizeof frame);
    memcpy(frame + PLC_ZX_HDR_LEN, payload, plLen);
    const uint8_t hdr[3] = {'N', mid, 0};
    PlcResult res;
    if (plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, plLen, true, &res) != 0) return;
    const uint16_t frameLen = uint16_t(PLC_ZX_HDR_LEN + plLen + (plLen ? 2 : 0) + 1);
    if (tmBufMgt_WriteData(TMBUF_SRC_HAL, TMBUF_CHIP_TO_GNM, frame, frameLen) != 0) return;
    GnmRxDataInd* msg = static_cast<GnmRxDataInd*>(calloc(1, sizeof(GnmRxDataInd)));
    msg->u32_Length = frameLen;
    AgpsFsmObject obj{GNM_MODULE_ID, GNM_RX_DATA_IND, msg};
    Gnm08_02HandleRxData(&obj);
    free(msg);
    Gnm07_03InitMsgQueue();
    DrainRing(TMBUF_CHIP_TO_GNM);
    DrainRing(TMBUF_GNM_TO_CHIP);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        tmBufMgt_Init();
        Gnm07_03InitMsgQueue();
        Gnm04_01InitTimers();
        init = true;
    }
    Input input{data, size};
    uint8_t mode = 0;
    input.take(&mode, 1);
    input.take(&g_Mask, 2);
    input.take(&g_BufSize, 2);
    g_BufSize %= 4097;

    Gnm15_00InitializeGNSSData();
    GnmInstance* instn = Gnm02_11ReqNewInstn();
    if (instn == nullptr || !Gnm02_13AddNafParams(instn, 5, nullptr)) {
        Gnm02_52DeInitializeInstances();
        return 0;
    }
    GnmNafRecord* n = static_cast<GnmNafRecord*>(instn->p_Record);
    static const uint8_t kOutputBits[] = {0x40, 0x15, 0x55};
    static const uint8_t kPosTypes[] = {GNM_POS_TYPE_SINGLE, GNM_POS_TYPE_PERIODIC,
                                        GNM_POS_TYPE_SINGLE_THEN_PERIODIC};
    n->u8_OutputBits = kOutputBits[mode % 3];
    n->u8_PosType = kPosTypes[(mode >> 2) % 3];
    n->u16_NmeaMask = g_Mask;
    n->u32_FixInterval = 1000;
    n->u32_State = GNM_NAF_STATE_POSITIONING;
    n->u32_CallbackKind = GNM_CB_KIND_FIX;
    n->callback.p_Fix = FixCb;

    static const uint8_t kMsgs[] = {'N', 'V', 'A', 'E', 'G', 'M', 'R'};
    uint8_t payload[PLC_ZX_MAX_PL_LEN];
    while (input.pos < input.size) {
        uint8_t sel = 0;
        uint16_t plLen = 0;
        input.take(&sel, 1);
        input.take(&plLen, 2);
        plLen %= PLC_ZX_MAX_PL_LEN - 1;
        memset(payload, 0, sizeof payload);
        plLen = uint16_t(input.take(payload, plLen));
        // Most reports are for the session; the others find no instance.
        if ((sel & 0x80) == 0 && plLen >= 2) {
            payload[0] = uint8_t(instn->u16_InstanceId);
            payload[1] = uint8_t(instn->u16_InstanceId >> 8);
        }
        SendReport(kMsgs[(sel & 0x7F) % sizeof kMsgs], payload, plLen);
    }
    Gnm02_52DeInitializeInstances();
    memset(&g_RecoveryTimer, 0, sizeof g_RecoveryTimer);
    return 0;
}
