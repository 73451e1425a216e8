// Feeds arbitrary byte streams to the Zx frame reassembly in chunks chosen by the input, and
// checks that every routed frame is well formed and nothing more than one frame is carried over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Hal02_ChipRead.h"
#include "tmBufMgt.h"

namespace {
uint8_t g_Out[TMBUF_RING_SIZE];

void Check(uint8_t ring) {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(ring, &room);
    const uint16_t fill = uint16_t(TMBUF_RING_SIZE - room);
    if (fill == 0) return;
    if (tmBufMgt_ReadAndUpdate(ring, g_Out, fill) != 0) abort();
    // Frames are stored back to back; each must be whole and end in its line feed.
    for (uint32_t pos = 0; pos < fill;) {
        if (fill - pos < 9 || g_Out[pos] != 'z' || g_Out[pos + 1] != 'x') abort();
        const uint32_t len = uint32_t(g_Out[pos + 5]) | uint32_t(g_Out[pos + 6]) << 8;
        if (len > HAL_ZX_MAX_LEN || fill - pos < len + 9 || g_Out[pos + 8 + len] != '\n') abort();
        pos += len + 9;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        tmBufMgt_Init();
        init = true;
    }
    Hal02_DeInitParser();
    if (size == 0) return 0;
    const uint32_t chunk = uint32_t(data[0]) * 24 + 1;
    ++data;
    --size;
    for (size_t pos = 0; pos < size;) {
        const uint32_t n = uint32_t(size - pos < chunk ? size - pos : chunk);
        Hal02_FeedBytes(data + pos, n);
        pos += n;
        if (Hal02_GetCarryOverLength() > HAL_CARRY_BUF_LEN - 1) abort();
        Check(TMBUF_CHIP_TO_GNM);
        Check(TMBUF_CHIP_TO_DBG);
    }
    return 0;
}
