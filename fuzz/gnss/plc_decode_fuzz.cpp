// Zx decoder on arbitrary bytes, in every codec mode and one it does not know. The bytes are
// decoded once as they come and once as the payload of a frame whose header and payload sum
// are made right, so that the field walk of every message gets exercised.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "plc00_Codec.h"

namespace {

void decodeAll(const std::vector<uint8_t>& frame) {
    static uint8_t host[PLC_HOST_REC_MAX];
    for (uint32_t mode = 0; mode <= 3; ++mode) {
        PlcResult res;
        uint16_t pos = 0;
        uint8_t hdr[3];
        const int32_t e =
            plc00_03DecodeMsg(mode, frame.data(), uint16_t(frame.size()), host, &pos, &res, hdr);
        if (e != res.errCode || pos > frame.size()) __builtin_trap();
        char text[PLC_EXT_ERR_STR_LEN];
        plc00_15GetExtErrAsString(&res, text);
        if (strlen(text) >= sizeof text) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    decodeAll(std::vector<uint8_t>(data, data + size));
    if (size < 3) return 0;
    // data: class, message letter, extension, payload.
    size_t len = size - 3;
    if (len > PLC_ZX_MAX_PL_LEN) len = PLC_ZX_MAX_PL_LEN;
    std::vector<uint8_t> frame = {'z',     'x',          data[0],           data[1],
                                  data[2], uint8_t(len), uint8_t(len >> 8), 0};
    frame[7] = uint8_t(frame[2] + frame[3] + frame[4] + frame[5] + frame[6]);
    frame.insert(frame.end(), data + 3, data + 3 + len);
    if (len >= 2) {
        uint32_t sum = 0;
        for (size_t k = 0; k < len - 2; ++k) sum += frame[8 + k];
        frame[8 + len - 2] = uint8_t(sum);
        frame[8 + len - 1] = uint8_t(sum >> 8);
    }
    frame.push_back('\n');
    decodeAll(frame);
    return 0;
}
