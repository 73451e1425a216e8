#pragma once
// GNM's millisecond clock and the elapsed-time helpers built on it. Every tick GNM reads goes
// through g_GnmClockTicks, so that tests can put the clock anywhere (across its wrap, say).
#include <atomic>
#include <cstdint>

typedef uint32_t (*GnmClockFn)(void);

// Defaults to AgpsLinuxGetClockTicks: milliseconds wrapping at 2^32, 0 when unreadable.
extern std::atomic<GnmClockFn> g_GnmClockTicks;

uint32_t Gnm05_00GetClockTicks(void);

// 1 and the milliseconds since startTick in *elapsed (modulo 2^32); 0 when elapsed is null or
// the clock cannot be read, *elapsed then unwritten.
uint8_t Gnm05_01GetElapsedTime(uint32_t startTick, uint32_t* elapsed);

// b - a modulo 2^32: exact also when the counter wrapped between a and b.
uint32_t Gnm05_02GetTimeDiffMs(uint32_t a, uint32_t b);
