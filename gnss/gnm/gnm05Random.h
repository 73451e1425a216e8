#pragma once
#include <cstdint>

// A pseudo-random number between the two bounds (inclusive), in either order. The generator is
// reseeded with the current second on every call, so calls within one second agree.
uint32_t Gnm05_54GetRandomNumber(uint32_t bound1, uint32_t bound2);
