// NMEA encoder on arbitrary fixes and buffer sizes 0 to 4096. The first byte chooses where the
// fix comes from: the encoder's input record as raw bytes, a solution image as raw bytes, or
// class 'N' chip reports decoded from frames (payloads framed here, so the field walk of the
// codec is reached). The text must fit the buffer with its terminator and consist of whole
// sentences.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "GnmChipNavRecords.h"
#include "GnmClientNavRecord.h"
#include "NMEA_Encode.h"
#include "gnm05NavData.h"
#include "plc00_Codec.h"

namespace {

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

void CheckText(const char* buf, uint32_t size, uint32_t count) {
    if (size <= 3) {
        if (count != 0) __builtin_trap();
        return;
    }
    if (count >= size || buf[count] != '\0' || strlen(buf) != count) __builtin_trap();
    if (count != 0 && (count < 2 || buf[count - 2] != '\r' || buf[count - 1] != '\n')) {
        __builtin_trap();
    }
}

void Encode(const NmeaInputRecord& in, uint16_t size, uint16_t mask) {
    // Exactly the caller's size, so that a write past it is caught.
    std::vector<char> buf(size);
    const uint32_t count = GNM_GNSS_Encode_NMEA(size, size ? buf.data() : nullptr, mask, &in);
    CheckText(buf.data(), size, count);
}

void FromSolution(const GnmNavSolution& soln, uint16_t size, uint16_t mask) {
    GnmClientNavRecord rec;
    Gnm05_28PopulateNavData(&rec, &soln, 0x55);
    NmeaInputRecord in;
    Gnm05_48CopyNavData(&rec, &in);
    Encode(in, size, mask);
}

// Each report: message selector, u16 payload length, payload.
void FromFrames(Input& input, uint16_t size, uint16_t mask) {
    static const uint8_t kMsgs[] = {'N', 'V', 'A', 'E', 'G', 'M', 'R'};
    static GnmNavSolution soln;
    memset(&soln, 0, sizeof(soln));
    static uint8_t host[PLC_HOST_REC_MAX];
    uint8_t frame[PLC_ZX_MAX_FRAME_LEN];
    while (input.pos < input.size) {
        uint8_t sel = 0;
        uint16_t plLen = 0;
        input.take(&sel, 1);
        input.take(&plLen, 2);
        plLen %= PLC_ZX_MAX_PL_LEN - 1;
        memset(frame, 0, sizeof(frame));
        plLen = uint16_t(input.take(frame + PLC_ZX_HDR_LEN, plLen));
        const uint8_t hdr[3] = {'N', kMsgs[sel % sizeof(kMsgs)], 0};
        PlcResult res;
        if (plc00_10EncodeHdrPlCs(hdr, frame, sizeof(frame), plLen, true, &res) != 0) continue;
        const uint16_t frameLen = uint16_t(PLC_ZX_HDR_LEN + plLen + (plLen ? 2 : 0) + 1);
        uint16_t pos = 0;
        uint8_t hdrOut[3];
        memset(host, 0, sizeof(host));
        if (plc00_03DecodeMsg(PLC_CODEC_MODE_HOST, frame, frameLen, host, &pos, &res, hdrOut) !=
            0) {
            continue;
        }
        switch (hdrOut[1]) {
            case 'N':
                memcpy(&soln.nav, host, sizeof(soln.nav));
                break;
            case 'V':
                memcpy(&soln.sv, host, sizeof(soln.sv));
                break;
            case 'A':
                memcpy(&soln.asst, host, sizeof(soln.asst));
                break;
            default:
                continue;
        }
        FromSolution(soln, size, mask);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input{data, size};
    uint8_t mode = 0;
    uint16_t bufSize = 0;
    uint16_t mask = 0;
    input.take(&mode, 1);
    input.take(&bufSize, 2);
    input.take(&mask, 2);
    bufSize %= 4097;
    switch (mode % 3) {
        case 0: {
            NmeaInputRecord in;
            memset(&in, 0, sizeof(in));
            input.take(&in, sizeof(in));
            Encode(in, bufSize, mask);
            break;
        }
        case 1: {
            static GnmNavSolution soln;
            memset(&soln, 0, sizeof(soln));
            input.take(&soln, sizeof(soln));
            FromSolution(soln, bufSize, mask);
            break;
        }
        default:
            FromFrames(input, bufSize, mask);
            break;
    }
    return 0;
}
