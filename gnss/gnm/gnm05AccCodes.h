#pragma once
// GAD uncertainty codes and metres: a horizontal code K stands for r = 10 x (1.1^K - 1) m, a
// vertical code K for h = 45 x (1.025^K - 1) m; 255 means not given.
#include <cstdint>

// Metres of a horizontal code (low 8 bits of k), rounded; 0 for 255. Codes so large that the
// metres leave 32 bits give 0xFFFFFFFF.
uint32_t Gnm05_14ConvertHorAccKtoMts(uint32_t k);
// Metres of a vertical code, rounded; 0 for 255.
uint32_t Gnm05_15ConvertVerAccKtoMts(uint32_t k);
// Horizontal code of a distance in metres, truncated.
uint8_t Gnm05_16ConvertHorAccMtstoK(uint32_t metres);
// Vertical code of a distance in metres, truncated and limited to 127, the largest 7-bit code.
uint8_t Gnm05_17ConvertVerAccMtstoK(uint32_t metres);

// The unrounded metres of a code, which callers that truncate use.
double Gnm05_HorAccKtoMetres(uint8_t k);
double Gnm05_VerAccKtoMetres(uint8_t k);
