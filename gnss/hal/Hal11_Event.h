#pragma once
// Chip events: class 'B' frames the chip sends on its own.
#include <cstdint>

// true when the frame was an event and is done with.
bool Hal11_HandleEvent(uint8_t mid, const uint8_t* frame, uint16_t length);
