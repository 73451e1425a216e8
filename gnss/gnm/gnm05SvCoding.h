#pragma once
// Satellite numbers and signal codes of the records that leave GNM.
#include <cstdint>

// Satellite number of the chip's number n: QZSS n - 63, SBAS n + 120, GLONASS n + 1 (255 gives
// 0), any other constellation n + 1; all modulo 256.
uint8_t Gnm05_ConvertSvNumber(uint8_t gnssId, uint8_t chipNumber);

// Signal code of the NMEA input record from a NAF constellation and the chip's signal bit index
// (1-based); 0 outside the constellation's table.
uint32_t Gnm05_GetNmeaSignalCode(uint8_t nafId, uint8_t signalIndex);
