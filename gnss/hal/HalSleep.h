#pragma once
// Pauses of the chip link (power sequencing, settle times, bring-up steps).
#include <cstdint>

// Sleeps ms milliseconds; a signal does not cut the pause short.
void Hal_SleepMs(uint32_t ms);
