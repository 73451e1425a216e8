// Client frame decoder on arbitrary bytes: frame after frame as the receive side walks a buffer,
// then the input as the payload of a frame with a right check byte, so that the payload rules of
// every command are reached.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "agpscodec.h"
#include "gnssServer04ProcessCmd.h"

namespace {

// Decodes every frame of the buffer; each must take exactly its L + 17 bytes.
void Walk(const uint8_t* data, uint32_t size) {
    uint32_t offset = 0;
    while (offset < size) {
        SocketCommand cmd = {0, 0, nullptr};
        const uint32_t used = agpscodec_DecodeCommand(&cmd, data + offset, size - offset);
        if (used == 0) {
            if (cmd.payload != nullptr) __builtin_trap();
            return;
        }
        uint32_t length;
        memcpy(&length, data + offset + 12, 4);
        if (used > size - offset || used != length + SOCKET_FRAME_OVERHEAD) __builtin_trap();
        if (cmd.payload == nullptr || cmd.payload->length != length) __builtin_trap();
        gnssServer04_02ReleaseCommand(&cmd);
        offset += used;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    Walk(data, uint32_t(size));
    if (size < 4) return 0;
    // data: command id (one byte), then the payload.
    const uint32_t length = uint32_t(size - 1);
    std::vector<uint8_t> frame(SOCKET_FRAME_HEADER_SIZE + length + 1);
    const uint32_t head[4] = {AGPS_CODEC_MAGIC, data[0], 1u, length};
    memcpy(frame.data(), head, sizeof head);
    memcpy(frame.data() + SOCKET_FRAME_HEADER_SIZE, data + 1, length);
    uint8_t x = 0;
    for (size_t i = 0; i + 1 < frame.size(); ++i) x ^= frame[i];
    frame.back() = x;
    // Intact frames decode, except nested ones whose inner blocks do not fit.
    SocketCommand cmd = {0, 0, nullptr};
    const uint32_t used = agpscodec_DecodeCommand(&cmd, frame.data(), uint32_t(frame.size()));
    const int32_t rule = agpscodec_PayloadRule(data[0]);
    const bool nested = rule == SOCKET_LEN_NESTED12 || rule == SOCKET_LEN_NESTED20;
    if (used != frame.size() && !(nested && used == 0)) __builtin_trap();
    gnssServer04_02ReleaseCommand(&cmd);
    Walk(frame.data(), uint32_t(frame.size()));
    return 0;
}
