#pragma once
#include <cstdint>

// Arithmetic sum of length bytes; 0 for length 0 or no bytes.
uint32_t Gnm05_53Calc16bitChecksum(const uint8_t* p_Bytes, uint16_t length);
