#include "FormatConverter.h"

namespace {

inline uint8_t convert(const uint8_t* sample) {
    const unsigned value = (unsigned(sample[0]) | (unsigned(sample[1]) << 8)) >> 2;
    return value > 255 ? 255 : uint8_t(value);
}

}  // namespace

void FormatConverter::Bayer10bitsToBayer8bits(const uint8_t* source, uint8_t* destination,
                                              size_t n) {
    constexpr size_t kGroup = 16;
    size_t i = 0;
    // Groups of 16: all 16 samples (32 bytes) are read before their 16 bytes are written, which
    // keeps the in-place case correct and lets the compiler vectorise the group.
    for (; i + kGroup <= n; i += kGroup) {
        uint8_t out[kGroup];
        for (size_t k = 0; k < kGroup; ++k) out[k] = convert(source + 2 * (i + k));
        for (size_t k = 0; k < kGroup; ++k) destination[i + k] = out[k];
    }
    // A last partial group stays inside the n samples given.
    for (; i < n; ++i) destination[i] = convert(source + 2 * i);
}
