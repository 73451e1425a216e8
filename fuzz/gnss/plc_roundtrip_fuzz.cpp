// Encode-then-decode round trips: the input picks a message of either catalogue, the values of
// an in-range record for it and the size of the output buffer. A record the buffer cannot hold
// may be refused for that reason alone; any other encode must decode back to the same record.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "PlcRecordGen.h"
#include "plc00_Codec.h"
#include "plc_Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PlcGenMsg msgs[128];
    static size_t toChip = 0, total = 0;
    if (total == 0) {
        toChip = plcGenListMessages(g_ListAll_Host2Chip, msgs, 128);
        total = toChip + plcGenListMessages(g_ListAll_Chip2Host, msgs + toChip, 128 - toChip);
    }
    PlcGenSource src;
    plcGenInit(&src, data, size, size, PLC_GEN_RANDOM);
    const uint32_t pickMsg = plcGenNext(&src);
    const uint32_t pickStyle = plcGenNext(&src);
    const uint32_t pickBuf = plcGenNext(&src);
    src.style = PlcGenStyle(pickStyle % 3);
    const size_t index = pickMsg % total;
    const PlcGenMsg& m = msgs[index];
    const bool sentToChip = index < toChip;

    const uint32_t hostSize = plcMsgHostSize(m.msg);
    std::vector<uint8_t> gen(PLC_HOST_REC_MAX);
    if (!plcGenRecord(&src, m.msg, gen.data(), gen.size())) __builtin_trap();
    std::vector<uint8_t> rec(gen.begin(), gen.begin() + hostSize);

    const bool both = (pickStyle >> 8) & 1;
    const uint32_t encMode = both         ? PLC_CODEC_MODE_BOTH
                             : sentToChip ? PLC_CODEC_MODE_HOST
                                          : PLC_CODEC_MODE_CHIP;
    const uint32_t decMode = both         ? PLC_CODEC_MODE_BOTH
                             : sentToChip ? PLC_CODEC_MODE_CHIP
                                          : PLC_CODEC_MODE_HOST;
    const uint8_t hdr[3] = {m.cls, m.msg->msgId, uint8_t(pickBuf >> 16)};
    const size_t bufSize =
        (pickBuf & 0x7) == 0 ? pickBuf % (PLC_ZX_MAX_FRAME_LEN + 1) : PLC_ZX_MAX_FRAME_LEN;
    std::vector<uint8_t> buf(bufSize);
    uint16_t len = 0;
    PlcResult res;
    int32_t e =
        plc00_05EncodeMsg(encMode, hdr, rec.data(), buf.data(), uint16_t(bufSize), &len, &res);
    if (e == E_PLC_ERR_ENC_BUF_LEN || e == E_PLC_ERR_PL_LEN) {
        if (len != 0) __builtin_trap();
        return 0;
    }
    if (e != 0 || len > bufSize || len > PLC_ZX_MAX_FRAME_LEN) __builtin_trap();

    std::vector<uint8_t> frame(buf.begin(), buf.begin() + len);
    std::vector<uint8_t> back(PLC_HOST_REC_MAX, 0);
    uint8_t hdrOut[3];
    uint16_t pos = 0;
    e = plc00_03DecodeMsg(decMode, frame.data(), len, back.data(), &pos, &res, hdrOut);
    if (e != 0 || memcmp(hdr, hdrOut, 3) != 0 || memcmp(rec.data(), back.data(), hostSize) != 0)
        __builtin_trap();
    return 0;
}
