#pragma once

#include <cstdint>

// Position and extent of the field a register mask selects: shift is the index of the lowest set
// bit (32 for 0), widthMinusOne the number of consecutive set bits from there, less one (31 for
// an all-ones mask, -1 for 0).
void maskToShiftWidth(uint32_t mask, int32_t& shift, int32_t& widthMinusOne);
