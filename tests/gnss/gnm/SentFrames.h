#pragma once
// Frames GNM sent towards the chip, read back as the chip would decode them: from ring 1 in
// place of the chip link, or from what the chip simulator received.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace gnmtest {

using Bytes = std::vector<uint8_t>;

struct SentFrame {
    uint8_t mc = 0, mid = 0, ext = 0;
    bool decoded = false;
    Bytes record;  // the host record as the chip's side of the codec fills it

    std::string name() const { return std::string{char(mc), char(mid)}; }
    // The first n bytes of the host record.
    Bytes head(size_t n) const { return Bytes(record.begin(), record.begin() + long(n)); }
};

// Decodes one whole host frame (header, payload, line end) as the chip does.
inline SentFrame DecodeHostFrame(const uint8_t* frame, size_t length) {
    SentFrame f;
    f.record.assign(PLC_HOST_REC_MAX, 0);
    uint8_t hdr[3] = {0, 0, 0};
    uint16_t pos = 0;
    PlcResult res;
    f.decoded = plc00_03DecodeMsg(PLC_CODEC_MODE_CHIP, frame, uint16_t(length), f.record.data(),
                                  &pos, &res, hdr) == E_PLC_NO_ERR;
    if (length >= 5) {
        f.mc = frame[2];
        f.mid = frame[3];
        f.ext = frame[4];
    }
    return f;
}

// Splits a stream of unpadded host frames.
inline std::vector<SentFrame> SplitHostFrames(const Bytes& bytes) {
    std::vector<SentFrame> out;
    size_t at = 0;
    while (at + PLC_ZX_HDR_LEN <= bytes.size()) {
        const size_t len = size_t(bytes[at + 5]) | size_t(bytes[at + 6]) << 8;
        const size_t whole = len + 9;
        if (at + whole > bytes.size()) break;
        out.push_back(DecodeHostFrame(bytes.data() + at, whole));
        at += whole;
    }
    return out;
}

// Everything in ring 1, taken out and split into frames.
inline std::vector<SentFrame> DrainSentFrames() {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    Bytes b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
    return SplitHostFrames(b);
}

inline std::vector<std::string> Names(const std::vector<SentFrame>& frames) {
    std::vector<std::string> out;
    for (const SentFrame& f : frames) out.push_back(f.name());
    return out;
}

}  // namespace gnmtest
