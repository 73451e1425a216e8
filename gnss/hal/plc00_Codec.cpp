// Message level of the Zx codec: catalogue look-up, whole-frame encode and decode, header,
// payload sum and footer.
#include <stdio.h>
#include <string.h>

#include "HalLittleEndian.h"
#include "plc03_Fields.h"
#include "plc_Catalogue.h"

namespace {

const uint32_t kSumLen = 2;
const uint32_t kFooterLen = 1;

void resetResult(PlcResult* res) {
    memset(res, 0, sizeof *res);
}

int32_t setError(PlcResult* res, int32_t code) {
    res->errCode = code;
    return code;
}

}  // namespace

uint16_t plc00_PlSum(const uint8_t* data, uint32_t len) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < len; ++k) sum += data[k];
    return uint16_t(sum);
}

int32_t plc00_04GetPayloadFields(const PlcClassEntry* list, uint8_t cls, uint8_t id,
                                 const PlcMsgEntry** msg) {
    for (; list->msgs != nullptr; ++list) {
        if (list->classId != cls) continue;
        for (uint8_t k = 0; k < list->msgCount; ++k) {
            if (list->msgs[k].msgId == id) {
                *msg = &list->msgs[k];
                return E_PLC_NO_ERR;
            }
        }
        return E_PLC_ERR_MSG_ID;
    }
    return E_PLC_ERR_MSG_CLASS;
}

namespace {

int32_t lookUp(const PlcClassEntry* first, const PlcClassEntry* second, uint8_t cls, uint8_t id,
               const PlcMsgEntry** msg) {
    const int32_t e1 = plc00_04GetPayloadFields(first, cls, id, msg);
    if (e1 == E_PLC_NO_ERR || second == nullptr) return e1;
    const int32_t e2 = plc00_04GetPayloadFields(second, cls, id, msg);
    if (e2 == E_PLC_NO_ERR) return e2;
    return e1 == E_PLC_ERR_MSG_ID || e2 == E_PLC_ERR_MSG_ID ? E_PLC_ERR_MSG_ID
                                                            : E_PLC_ERR_MSG_CLASS;
}

}  // namespace

int32_t plc00_07GetPayloadFieldsEnc(uint32_t mode, uint8_t cls, uint8_t id,
                                    const PlcMsgEntry** msg) {
    switch (mode) {
        case PLC_CODEC_MODE_BOTH:
            return lookUp(g_ListAll_Host2Chip, g_ListAll_Chip2Host, cls, id, msg);
        case PLC_CODEC_MODE_CHIP:
            return lookUp(g_ListAll_Chip2Host, nullptr, cls, id, msg);
        case PLC_CODEC_MODE_HOST:
            return lookUp(g_ListAll_Host2Chip, nullptr, cls, id, msg);
        default:
            return E_PLC_ERR_CODEC_MODE;
    }
}

int32_t plc00_08GetPayloadFieldsDec(uint32_t mode, uint8_t cls, uint8_t id,
                                    const PlcMsgEntry** msg) {
    switch (mode) {
        case PLC_CODEC_MODE_BOTH:
            return lookUp(g_ListAll_Chip2Host, g_ListAll_Host2Chip, cls, id, msg);
        case PLC_CODEC_MODE_CHIP:
            return lookUp(g_ListAll_Host2Chip, nullptr, cls, id, msg);
        case PLC_CODEC_MODE_HOST:
            return lookUp(g_ListAll_Chip2Host, nullptr, cls, id, msg);
        default:
            return E_PLC_ERR_CODEC_MODE;
    }
}

int32_t plc00_13CodecProcess(uint32_t dir, const PlcMsgEntry* msg, const uint8_t* src,
                             uint32_t srcLen, uint8_t* dst, uint32_t dstLen, uint32_t* srcUsed,
                             uint32_t* dstUsed, PlcResult* res) {
    *srcUsed = 0;
    *dstUsed = 0;
    switch (plcMsgKind(msg)) {
        case PLC_MSG_KIND_EMPTY:
            return E_PLC_NO_ERR;
        case PLC_MSG_KIND_FIELDS:
            break;
        case PLC_MSG_KIND_ROUTINE:
            if (msg->routine == nullptr) return setError(res, E_PLC_ERR_MSG_KIND);
            return msg->routine(dir, src, srcLen, dst, dstLen, srcUsed, dstUsed, res);
        default:
            return setError(res, E_PLC_ERR_MSG_KIND);
    }
    // The host side never goes past the message's own record, whatever room the caller has.
    const uint32_t hostSize = plcMsgHostSize(msg);
    const uint32_t hostLimit = dir == PLC_DIR_ENC ? srcLen : dstLen;
    PlcCodecCtx c;
    c.dir = dir;
    c.src = src;
    c.dst = dst;
    c.hostPos = 0;
    c.hostLen = hostSize < hostLimit ? hostSize : hostLimit;
    c.wirePos = 0;
    c.wireLen = dir == PLC_DIR_ENC ? dstLen : srcLen;
    c.level = 0;
    c.res = res;
    int32_t e = plc03_06CodecFields(&c, msg->fields, msg->fieldCount);
    if (e == 0 && c.hostPos != hostSize)
        e = plc03_Fail(&c, E_PLC_ERR_STRUCT_MISMATCH, "%c PL T %d != S %d\n", plc03_DirChar(&c),
                       int(c.hostPos), int(hostSize));
    *srcUsed = dir == PLC_DIR_ENC ? c.hostPos : c.wirePos;
    *dstUsed = dir == PLC_DIR_ENC ? c.wirePos : c.hostPos;
    return e;
}

int32_t plc00_14AddPlCs(uint8_t* payload, uint32_t room, uint16_t len) {
    if (payload == nullptr || uint32_t(len) + kSumLen > room) return E_PLC_ERR_ENC_BUF_LEN;
    const uint16_t sum = plc00_PlSum(payload, len);
    Hal_StoreLe16(payload + len, sum);
    return E_PLC_NO_ERR;
}

int32_t plc00_10EncodeHdrPlCs(const uint8_t* hdr, uint8_t* buf, uint16_t bufSize, uint16_t plLen,
                              bool sumFlag, PlcResult* res) {
    PlcResult scratch;
    if (res == nullptr) res = &scratch;
    const bool withSum = sumFlag && plLen > 0;
    const uint32_t len = plLen + (withSum ? kSumLen : 0);
    if (len > PLC_ZX_MAX_PL_LEN) {
        snprintf(res->detail, sizeof res->detail, "E HDR PL %d > %d", int(len), PLC_ZX_MAX_PL_LEN);
        return setError(res, E_PLC_ERR_PL_LEN);
    }
    const uint32_t frameLen = PLC_ZX_HDR_LEN + len + kFooterLen;
    if (hdr == nullptr || buf == nullptr || frameLen > bufSize) {
        snprintf(res->detail, sizeof res->detail, "E HDR BUF %d < %d", int(bufSize), int(frameLen));
        return setError(res, E_PLC_ERR_ENC_BUF_LEN);
    }
    plc02_01EncHeader(hdr, buf, uint16_t(len));
    if (withSum) plc00_14AddPlCs(buf + PLC_ZX_HDR_LEN, bufSize - PLC_ZX_HDR_LEN, plLen);
    buf[PLC_ZX_HDR_LEN + len] = '\n';
    return setError(res, E_PLC_NO_ERR);
}

int32_t plc00_05EncodeMsg(uint32_t mode, const uint8_t* hdr, const void* hostRec, uint8_t* buf,
                          uint16_t bufSize, uint16_t* frameLen, PlcResult* res) {
    PlcResult scratch;
    if (res == nullptr) res = &scratch;
    resetResult(res);
    if (mode > PLC_CODEC_MODE_HOST) return setError(res, E_PLC_ERR_CODEC_MODE);
    if (frameLen != nullptr) *frameLen = 0;
    if (hdr == nullptr) return setError(res, E_PLC_ERR_MSG_CLASS);
    const PlcMsgEntry* msg = nullptr;
    int32_t e = plc00_07GetPayloadFieldsEnc(mode, hdr[0], hdr[1], &msg);
    if (e != 0) return setError(res, e);
    const bool sum = plcMsgHasSum(msg);
    // The payload may use what is left after header, footer and, when present, the sum.
    const uint32_t reserved = PLC_ZX_HDR_LEN + kFooterLen + (sum ? kSumLen : 0);
    if (hostRec == nullptr || buf == nullptr || bufSize < PLC_ZX_HDR_LEN + kFooterLen) {
        snprintf(res->detail, sizeof res->detail, "E HDR BUF %d < %d", int(bufSize), int(reserved));
        return setError(res, E_PLC_ERR_ENC_BUF_LEN);
    }
    const uint32_t room = bufSize > reserved ? bufSize - reserved : 0;
    uint32_t hostUsed = 0;
    uint32_t plLen = 0;
    e = plc00_13CodecProcess(PLC_DIR_ENC, msg, static_cast<const uint8_t*>(hostRec),
                             PLC_HOST_REC_MAX, buf + PLC_ZX_HDR_LEN, room, &hostUsed, &plLen, res);
    if (e != 0) return e;
    e = plc00_10EncodeHdrPlCs(hdr, buf, bufSize, uint16_t(plLen), sum, res);
    if (e != 0) return e;
    if (frameLen != nullptr)
        *frameLen =
            uint16_t(PLC_ZX_HDR_LEN + plLen + (sum && plLen > 0 ? kSumLen : 0) + kFooterLen);
    return E_PLC_NO_ERR;
}

int32_t plc00_03DecodeMsg(uint32_t mode, const uint8_t* frame, uint16_t frameLen, void* hostRec,
                          uint16_t* pos, PlcResult* res, uint8_t* hdrOut) {
    PlcResult scratch;
    if (res == nullptr) res = &scratch;
    resetResult(res);
    if (pos != nullptr) *pos = 0;
    if (mode > PLC_CODEC_MODE_HOST) return setError(res, E_PLC_ERR_CODEC_MODE);
    uint16_t len = 0;
    int32_t e = plc01_01DecHeader(frame, frameLen, hdrOut, &len, res);
    if (e != 0) return e;
    if (uint32_t(len) + PLC_ZX_HDR_LEN + kFooterLen != frameLen) {
        snprintf(res->detail, sizeof res->detail, "D HDR PL %d != L %d",
                 int(len + PLC_ZX_HDR_LEN + kFooterLen), int(frameLen));
        return setError(res, E_PLC_ERR_PL_LEN);
    }
    const PlcMsgEntry* msg = nullptr;
    e = plc00_08GetPayloadFieldsDec(mode, frame[2], frame[3], &msg);
    if (e != 0) return setError(res, e);
    if (hostRec == nullptr) return setError(res, E_PLC_ERR_DEC_BUF_LEN);
    const bool sum = plcMsgHasSum(msg);
    const uint8_t* payload = frame + PLC_ZX_HDR_LEN;
    const uint32_t area = sum && len > kSumLen ? len - kSumLen : len;
    uint32_t used = 0;
    uint32_t hostUsed = 0;
    e = plc00_13CodecProcess(PLC_DIR_DEC, msg, payload, area, static_cast<uint8_t*>(hostRec),
                             PLC_HOST_REC_MAX, &used, &hostUsed, res);
    if (pos != nullptr) *pos = uint16_t(PLC_ZX_HDR_LEN + used);
    if (e != 0) return e;
    if (!sum || len == 0) return E_PLC_NO_ERR;
    if (area - used > 3) {
        snprintf(res->detail, sizeof res->detail, "D PL EXCESS %d > 3", int(area - used));
        return setError(res, E_PLC_ERR_PAYLOAD_EXCESS);
    }
    // The sum is the last two payload bytes. Up to three bytes between the fields and the sum
    // are tolerated and covered by the sum; a sum the fields would overlap is not there at all.
    if (len < kSumLen || used > len - kSumLen) {
        snprintf(res->detail, sizeof res->detail, "D PL CS L %d < %d", int(len),
                 int(used + kSumLen));
        return setError(res, E_PLC_ERR_PAYLOAD_INSUFFICIENT);
    }
    const uint16_t received = Hal_LoadLe16(payload + len - 2);
    const uint16_t computed = plc00_PlSum(payload, len - kSumLen);
    if (received != computed) {
        snprintf(res->detail, sizeof res->detail, "D PL CS %d != %d\n", int(received),
                 int(computed));
        return setError(res, E_PLC_ERR_PAYLOAD_CS);
    }
    if (pos != nullptr) *pos = uint16_t(PLC_ZX_HDR_LEN + len);
    return E_PLC_NO_ERR;
}

uint32_t plc00_09GetPayloadLength(const uint8_t* frame) {
    return uint32_t(Hal_LoadLe16(frame + 5)) + 1;
}
