// Scaled rounding for the NMEA printers.
#include "int_nint.h"

const double R8_1eX[17] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                           1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
const float R4_1eX[17] = {1e0f, 1e1f,  1e2f,  1e3f,  1e4f,  1e5f,  1e6f,  1e7f, 1e8f,
                          1e9f, 1e10f, 1e11f, 1e12f, 1e13f, 1e14f, 1e15f, 1e16f};

namespace {

int Power(int k) {
    return k < 0 ? 0 : (k > 16 ? 16 : k);
}

// Truncates toward zero into 32 bits.
int32_t Truncate(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t nintX_R8(int k, double x) {
    const double v = x * R8_1eX[Power(k)];
    return Truncate(v > 0 ? v + 0.5 : v - 0.5);
}

int32_t nintX_R4(int k, float x) {
    const float v = x * R4_1eX[Power(k)];
    return Truncate(v > 0 ? v + 0.5f : v - 0.5f);
}

int32_t nint_R8(double x) {
    return nintX_R8(0, x);
}

int32_t nint_R4(float x) {
    return nintX_R4(0, x);
}

int32_t intX_R8(int k, double x) {
    return Truncate(x * R8_1eX[Power(k)]);
}

int32_t intX_R4(int k, float x) {
    return Truncate(x * R4_1eX[Power(k)]);
}
