// Chip fault reports on arbitrary frames: the first byte chooses the chip (its family and B0
// revision), the second the report; the rest is the frame, in a buffer of exactly its length.
#include <stdlib.h>
#include <string.h>

#include <cstddef>
#include <cstdint>

#include "Hal11_Event.h"
#include "Hal15_Revision.h"
#include "HalFaultReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const struct {
        uint32_t product, type, pMajor;
    } kChips[] = {{5, 2, 2}, {5, 1, 1}, {256, 3, 1}, {256, 3, 2}, {512, 4, 2}, {3431, 4, 1}};
    const auto& chip = kChips[data[0] % 6];
    g_RevisionCntxt.u32_ProductId = chip.product;
    g_RevisionCntxt.u32_RevInfoType = chip.type;
    g_RevisionCntxt.u32_PMajor = chip.pMajor;
    const uint8_t which = data[1];
    const size_t n = size - 2 > 0xFFFF ? 0xFFFF : size - 2;
    uint8_t* frame = static_cast<uint8_t*>(malloc(n == 0 ? 1 : n));
    if (frame == nullptr) return 0;
    if (n > 0) memcpy(frame, data + 2, n);
    const uint16_t len = uint16_t(n);
    switch (which % 7) {
        case 0:
            Hal13_TesselPtcChkSumErr(frame, len);
            break;
        case 1:
            Hal12_BrindlePatchCheckSumErr(frame, len);
            break;
        case 2:
            HAL13_TesselStackDumpHandler(frame, len);
            break;
        case 3:
            HAL12_BrindleStackDumpHandler(frame, len);
            break;
        case 4:
            if (n >= 2) Hal12_ExceptionCodeReadon(frame[0], frame[1]);
            break;
        default:
            // The event dispatch, as the reader calls it for a class 'B' frame.
            static const uint8_t kEvents[] = {'J', 'K', 'N'};
            Hal11_HandleEvent(kEvents[(which >> 3) % 3], frame, len);
            break;
    }
    free(frame);
    return 0;
}
