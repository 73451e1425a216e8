// Random numbers between two bounds.
#include "gnm05Random.h"

#include <cstdlib>
#include <ctime>

#include "GnmTrace.h"

uint32_t Gnm05_54GetRandomNumber(uint32_t bound1, uint32_t bound2) {
    const uint32_t base = bound1 < bound2 ? bound1 : bound2;
    const uint32_t top = bound1 < bound2 ? bound2 : bound1;
    const uint32_t range = top - base;
    srand(static_cast<unsigned>(time(nullptr)));
    const float product = static_cast<float>(rand()) / 2147483648.0f * static_cast<float>(range);
    // Single precision may round the product past the range.
    const double value = static_cast<double>(product) + base;
    const uint32_t result = value >= top ? top : static_cast<uint32_t>(value);
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "GetRandNum: Min:%u Max:%u Random:%u", base, top, result);
    return result;
}
