#include "MipiRateBand.h"

namespace {

void band(int32_t rate, int32_t step, int32_t& lo, int32_t& hi) {
    lo = rate / step * step;
    hi = lo + step;
}

void fixed(int32_t from, int32_t to, int32_t& lo, int32_t& hi) {
    lo = from;
    hi = to;
}

}  // namespace

bool mipiRateBand(int32_t c, int32_t& lo, int32_t& hi) {
    // No sensor runs this fast; clamping keeps lo + step in range for any input.
    constexpr int32_t kHighest = 1000000000;
    if (c > kHighest) c = kHighest;
    if (c >= 400) {
        band(c, 50, lo, hi);
    } else if (c >= 360) {
        fixed(360, 400, lo, hi);
    } else if (c >= 270) {
        band(c, 30, lo, hi);
    } else if (c > 250) {
        fixed(250, 270, lo, hi);
    } else if (c > 240) {
        fixed(240, 250, lo, hi);
    } else if (c > 210) {
        fixed(210, 240, lo, hi);
    } else if (c > 200) {
        fixed(200, 210, lo, hi);
    } else if (c > 160) {
        band(c, 20, lo, hi);
    } else if (c > 140) {
        band(c, 10, lo, hi);
    } else if (c > 110) {
        band(c, 15, lo, hi);
    } else if (c > 80) {
        band(c, 10, lo, hi);
    } else {
        lo = hi = 0;
        return false;
    }
    return true;
}
