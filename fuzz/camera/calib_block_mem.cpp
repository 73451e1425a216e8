// Calibration block parsers on arbitrary bytes of any length.
#include <cstdint>
#include <cstring>
#include <vector>

#include "QXCalibRectParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copy so that any read past the input is caught.
    std::vector<uint8_t> block(data, data + size);
    QXCalibRectParameters p;
    const bool loaded = loadCalibRectParametersMem(p, block.data(), block.size());

    QXCalibRectParameters v1;
    if (loadCalibRectParametersMemV1(v1, block.data(), block.size()) && v1.versionNumber == 2) {
        // A version-2 block is carried unchanged: it serialises back to the same bytes.
        uint8_t again[kCalibBlockSize];
        int32_t length = 0;
        if (!loaded || !serializeCalibRectParameters(v1, again, length) ||
            length != int32_t(kCalibBlockSize) || std::memcmp(again, block.data(), length) != 0) {
            __builtin_trap();
        }
    }
    QXCalibRectParametersV0 v0;
    loadCalibRectParametersMemV0(v0, block.data(), block.size());

    if (loaded) {
        std::vector<uint8_t> region(4096, 0);
        if (!serializeCalibRectParametersToRegion(p, region.data(), region.size()))
            __builtin_trap();
        QXCalibRectParameters back;
        if (!loadCalibRectParametersMem(back, region.data(), region.size()) ||
            std::memcmp(&back, &p, sizeof(p)) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
