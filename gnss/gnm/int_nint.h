#pragma once
// Scaled rounding: x times 10^k, rounded half away from zero (nint) or truncated (int), in double
// (R8) or single (R4) precision. Results beyond 32 bits give the nearest 32-bit limit and NaN
// gives 0, so that any input prints as a bounded number.
#include <cstdint>

extern const double R8_1eX[17];
extern const float R4_1eX[17];

int32_t nintX_R8(int k, double x);
int32_t nintX_R4(int k, float x);
int32_t nint_R8(double x);
int32_t nint_R4(float x);
int32_t intX_R8(int k, double x);
int32_t intX_R4(int k, float x);
