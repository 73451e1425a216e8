// Every class 'B' reply and event handler, reached the way the reader reaches them: a frame with
// an arbitrary payload routed while the HAL state names the waiting command. The first input
// bytes choose the HAL state, the revision layout and the block states of a fast download.
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Hal02_ChipRead.h"
#include "Hal15_Revision.h"
#include "HalCommand.h"
#include "HalPatch.h"
#include "tmBufMgt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        tmBufMgt_Init();
        init = true;
    }
    if (size < 6) return 0;
    const uint8_t state = data[0] % 23;
    g_RevisionCntxt.u32_RevInfoType = data[1] % 5;
    static const uint32_t kProducts[] = {5, 256, 512, 3431};
    g_RevisionCntxt.u32_ProductId = kProducts[data[2] % 4];
    static uint32_t states[8];
    const bool withList = (data[3] & 0x80) != 0;
    for (int i = 0; i < 8; ++i) states[i] = (data[3] >> (i % 4)) % 5;
    Hal22_LockResp();
    g_FastPatchContext.p_BlockStates = withList ? states : nullptr;
    g_FastPatchContext.u16_BlockCount = withList ? 8 : 0;
    Hal22_UnlockResp();
    Hal22_SetHalState(state);

    // Frame: header with class 'B', the message letter and extension from the input, payload
    // from the rest.
    const size_t pl = size - 6 > 2039 ? 2039 : size - 6;
    std::vector<uint8_t> f = {'z', 'x', 'B', data[4], data[5], uint8_t(pl), uint8_t(pl >> 8), 0};
    f[7] = uint8_t(f[2] + f[3] + f[4] + f[5] + f[6]);
    f.insert(f.end(), data + 6, data + 6 + pl);
    f.push_back('\n');
    while (f.size() % 4 != 0) f.push_back(0);
    Hal02_DeInitParser();
    Hal02_FeedBytes(f.data(), uint32_t(f.size()));

    Hal22_LockResp();
    g_FastPatchContext.p_BlockStates = nullptr;
    g_FastPatchContext.u16_BlockCount = 0;
    Hal22_UnlockResp();
    return 0;
}
