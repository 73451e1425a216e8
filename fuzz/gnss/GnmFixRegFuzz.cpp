// The five fix registrations with any arguments: the checks, the request record, the session's
// record and the chip start ('N' 's') encoded as GNM sends it. Whatever passes the checks must
// either encode, or hold a value the chip's start message cannot carry (the start is then not
// sent and the client hears so); an encoded start must decode to the values the client gave.
#include <stdint.h>
#include <string.h>

#include "gnm00PosApi.h"
#include "gnm01PosReq.h"
#include "plc00_Codec.h"

namespace {

void FixCb(uint32_t, uint32_t, GnmFixData) {}
void UpdateCb(uint32_t, uint32_t, uint32_t, const void*, uint32_t) {}

// The input, in this order; missing bytes are zero.
struct Input {
    uint8_t function;
    uint8_t noCallback;
    uint8_t outputType;
    uint16_t nmeaMask;
    uint32_t handle, fixRate, timeout, ageLimit;
    uint16_t horAcc, verAcc;
    uint32_t pTimeout, pAge, pInterval, pStart, pStop;
    uint16_t pFixes, pHor, pVer;
    uint16_t instanceId;
    uint32_t now;
};

bool ChipTakes(const GnmNavStartBody& b) {
    return b.u16_SessionId >= 1 && b.u8_Mode <= 2 && b.u32_StartTime <= 86400 &&
           b.u32_StopTime <= 8640000 && b.u32_FixInterval <= 60480000 &&
           b.u32_ResponseTime <= 3600000 && b.u32_AgeLimit <= 86400000 && b.u8_PosOutput >= 1 &&
           b.u8_PosOutput <= 63 && b.u16_ConstMask <= 127;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in;
    memset(&in, 0, sizeof in);
    memcpy(&in, data, size < sizeof in ? size : sizeof in);

    GnmFixArgs a;
    memset(&a, 0, sizeof a);
    a.function = GnmFixFunction(in.function % 5);
    a.handle = in.handle;
    if (a.function == GNM_FIX_UPDATES)
        a.callback.p_Update = (in.noCallback & 1) ? nullptr : UpdateCb;
    else
        a.callback.p_Fix = (in.noCallback & 1) ? nullptr : FixCb;
    a.outputType = in.outputType;
    a.nmeaMask = in.nmeaMask;
    a.fixRate = in.fixRate;
    a.timeout = in.timeout;
    a.ageLimit = in.ageLimit;
    a.horAcc = in.horAcc;
    a.verAcc = in.verAcc;
    a.params = {in.pTimeout, in.pAge,   in.pInterval, in.pStart,
                in.pStop,    in.pFixes, in.pHor,      in.pVer};

    const uint32_t checked = Gnm00_20CheckFixArgs(&a);
    if (checked != 0) {
        if (checked != 1) __builtin_trap();
        return 0;
    }
    GnmRegPosReq req;
    memset(&req, 0, sizeof req);
    Gnm00_21FillPosReq(&a, &req);
    if (req.u8_ReqKind != 1 && req.u8_ReqKind != 2 && req.u8_ReqKind != 4) __builtin_trap();
    if (req.u8_OutputBits != 0x40 && req.u8_OutputBits != 0x15 && req.u8_OutputBits != 0x55 &&
        req.u8_OutputBits != 0x20)
        __builtin_trap();
    if (req.u8_ReqKind != 1 && req.u32_FixInterval == 0) __builtin_trap();

    GnmNafRecord naf;
    memset(&naf, 0, sizeof naf);
    GnmInstance instn;
    memset(&instn, 0, sizeof instn);
    instn.u16_InstanceId = uint16_t(in.instanceId % GNM_MAX_INSTANCE_ID + 1);
    instn.u32_Kind = GNM_INSTN_KIND_NAF;
    instn.p_Record = &naf;
    Gnm01_12StorePosReq(&naf, &req, in.now);
    GnmNavStartBody body;
    Gnm05_56FillPosStart(&instn, &body);
    // Seconds go through milliseconds and back without loss.
    if (body.u32_StartTime != req.u32_StartTime || body.u32_StopTime != req.u32_StopTime)
        __builtin_trap();

    const uint8_t hdr[3] = {'N', 's', 1};
    static uint8_t frame[PLC_ZX_MAX_FRAME_LEN];
    uint16_t length = 0;
    PlcResult res;
    const bool encoded = plc00_05EncodeMsg(PLC_CODEC_MODE_HOST, hdr, &body, frame, sizeof frame,
                                           &length, &res) == E_PLC_NO_ERR;
    if (encoded != ChipTakes(body)) __builtin_trap();
    if (!encoded) return 0;

    static uint8_t decoded[PLC_HOST_REC_MAX];
    uint8_t got[3];
    uint16_t pos = 0;
    if (plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, frame, length, decoded, &pos, &res, got) !=
        E_PLC_NO_ERR)
        __builtin_trap();
    if (memcmp(decoded, &body, sizeof body) != 0) __builtin_trap();
    return 0;
}
