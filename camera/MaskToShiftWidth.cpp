#include "MaskToShiftWidth.h"

void maskToShiftWidth(uint32_t mask, int32_t& shift, int32_t& widthMinusOne) {
    shift = 0;
    while (shift < 32 && !(mask >> shift & 1)) ++shift;
    int32_t width = 0;
    while (shift + width < 32 && (mask >> (shift + width) & 1)) ++width;
    widthMinusOne = width - 1;
}
