#pragma once
// When a session's next result is due, for its response deadline.
#include <cstdint>

// Milliseconds from now until the next expected result of a session of these kind bits (0x01
// one result within the time-out; 0x02 or 0x08 periodic; 0x04 results until the time-out), from
// its interval, start delay and time-out (ms) and its previous-update and start ticks. 0 for an
// unknown kind or a time-out already passed.
uint32_t Gnm05_08DetermineNextUpdateEvent(uint8_t kindBits, uint32_t interval, uint32_t startDelay,
                                          uint32_t prevUpdateTick, uint32_t timeout,
                                          uint32_t sessionStartTick);
