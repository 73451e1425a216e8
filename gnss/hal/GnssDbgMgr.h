#pragma once
// Debug-log manager: a thread of its own takes the chip's debug-text frames out of ring 2 one at a
// time and prints each text on the trace module of the chip component that wrote it. Also holds
// the chip exception report, which the chip-event handler prints on trace module 23.
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

#include "tmBufMgt.h"

#define GNSSDBGMGR_HEADER_LEN 8u
#define GNSSDBGMGR_BODY_MAX 2040u  // payload and footer of the longest frame

extern sem_t g_SemLog;                      // posted once per frame written into ring 2
extern std::atomic<uint8_t> g_ContinueLog;  // run flag of the thread
extern pthread_t g_LogThrd;

// Creates the semaphore, registers the ring-2 callback and starts the thread (priority 99).
void GnssDbgMgr_Init(void);
// Stops the thread (flag, semaphore post, join), removes the ring-2 callback and destroys the
// semaphore.
void GnssDbgMgr_DeInit(void);

// Ring 2's write callback: one post per frame.
void GnssDbgMgr_ReadNtf(uint8_t source, uint16_t length, uint16_t writePos, tmBufMgtStruct* ring);

void* GnssDbgMgr_ThreadStart(void* arg);

// Prints the text of one debug frame (frameLength = payload length + 9, at most 2048). The footer
// byte is replaced by a string terminator.
void GnssDbgMgr_HandleDebugClass(uint8_t* frame, uint16_t frameLength);

// Prints the chip exception report of one frame on trace module 23 at info severity.
void GnssDbgMgr_HandleExceptionEvent(uint16_t frameLength, const uint8_t* frame);
