#pragma once
// HAL reader thread: reassembles Zx frames from the serial byte stream and routes them: class
// 'B' to the chip-event and reply handlers, chip debug text to ring 2, everything else to ring 0.
#include <atomic>
#include <cstdint>

#define HAL_READ_BUF_LEN 6144u
#define HAL_CARRY_BUF_LEN 2048u
#define HAL_WORK_BUF_LEN 8192u
#define HAL_ZX_HDR_LEN 8u
#define HAL_ZX_MAX_LEN 2039u
#define HAL_ZX_MAX_FRAME 2048u

extern std::atomic<bool> g_ReadContinue;

// Reply handler of one HAL state, run on the reader thread.
typedef void (*Hal02_RespHandler)(const uint8_t* frame, uint16_t length);

void* Hal02_07ChipRead(void* arg);
// Parses newly read bytes behind what was carried over from the previous read; keeps the
// incomplete rest for the next call.
void Hal02_FeedBytes(const uint8_t* data, uint32_t length);
// Parses buf from its start, routes every good frame and returns how many bytes it used up; the
// rest (fewer than a whole frame and its padding) is for the next read.
uint32_t Hal02_06ParsezxPacket(const uint8_t* buf, uint32_t length);
// Routing of one good frame (length without padding).
void Hal02_RouteFrame(const uint8_t* frame, uint16_t length);
// Writes a routed frame into ring 0 or 2; 0 written, else dropped.
int Hal02_SendToDestBuf(const uint8_t* frame, uint16_t length, uint8_t ring);
// Hands a class 'B' frame that is no chip event to the reply handler of the current HAL state.
void Hal02_HandleResp(const uint8_t* frame, uint16_t length);
void Hal02_DeInitParser(void);
// Bytes kept for the next read.
uint16_t Hal02_GetCarryOverLength(void);
// Frames refused since program start (header sum, length or footer errors).
uint32_t Hal02_GetMissedFrames(void);
