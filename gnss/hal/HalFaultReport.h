#pragma once
// Chip fault reports: patch checksum errors and CPU stack dumps sent by the chip as class 'B'
// events, decoded into HAL traces. They run on the reader thread and never read beyond the
// frame length they are given.
#include <cstdint>

void Hal13_TesselPtcChkSumErr(const uint8_t* frame, uint16_t length);
void HAL13_TesselStackDumpHandler(const uint8_t* frame, uint16_t length);
void Hal12_BrindlePatchCheckSumErr(const uint8_t* frame, uint16_t length);
void HAL12_BrindleStackDumpHandler(const uint8_t* frame, uint16_t length);
// Traces the meaning of an exception vector and cause of the Brindle and Cobblerun chips.
void Hal12_ExceptionCodeReadon(uint8_t vector, uint8_t cause);
