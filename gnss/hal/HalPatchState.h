#pragma once
// HAL state of each download (by patch letter and CPU) and the block reply that state expects;
// shared by the stop-and-wait and the fast download.
#include <cstdint>

// HAL state of a download of (cpu, letter); -1 when the letter has none for that CPU, or, with
// stopAndWait, when the stop-and-wait download does not carry that letter.
int32_t Hal_PatchHalState(uint8_t cpu, uint8_t letter, bool stopAndWait);
// CPU letter and upper-case message letter of the block reply that a download state expects;
// false for a state that is no download.
bool Hal_PatchStateReply(uint32_t state, uint8_t* cpu, uint8_t* letter);
