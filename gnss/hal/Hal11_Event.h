#pragma once
// Chip events: class 'B' frames the chip sends on its own, and the calibration wait.
#include <cstdint>

// true when the frame was an event and is done with.
bool Hal11_HandleEvent(uint8_t mid, const uint8_t* frame, uint16_t length);
// Waits up to 5000 ms for the calibration-complete event; 0 or -9.
int32_t Hal11_WaitCalibComplete(void);
void Hal02_HandlePtcChkSumErr(const uint8_t* frame, uint16_t length);
void Hal21_HandleHostStateEvnt(const uint8_t* frame, uint16_t length);
