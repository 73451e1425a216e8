#pragma once
// Communication interface of the chip link: bring-up and stop of the serial link, reads and the
// wait for data (reader thread), writes and baud changes (HAL thread).
#include <cstdint>

#include "HalTypes.h"

bool Hal_CommsItfInitialize(void);
// Clears the reader's run flag, ends its wait with the waker byte and waits up to 2 s until the
// reader has seen the byte or has left its loop.
void Hal_CommsItfWakeReader(void);
// Called by the reader as it leaves its loop: a reader that found the run flag clear while busy
// never reads the waker byte, and the stop need not wait for it.
void Hal_CommsItfReaderLeft(void);
// Stops the wake-up thread, closes the port and the waker pipe and powers the chip off. Called
// once the reader has been joined, so that it never waits on a closed descriptor.
void Hal_CommsItfDeInitialize(void);
// true between a successful bring-up and the next stop.
bool Hal_CommsItfIsUp(void);
// One write; the count written or -1.
int32_t Hal_CommsItfWriteData(const uint8_t* data, uint16_t count);
// What is pending, coalesced until the line is idle for 1 ms; the count read or -1.
int32_t Hal_CommsItfReadData(uint8_t* buffer, uint32_t length);
// Waits for data or the waker byte; true when the port has data.
bool Hal_CommsItfIsDataAvailable(void);
int32_t Hal_CommsItfChangeBaud(uint32_t baud);
bool Hal_CommsItfPrepareForRead(void);
void Hal_CommsItfUpdateStatus(uint32_t status);
void Hal_CommsItfSetTransCfg(const HalCommConfig* config);
void Hal_CommsItfNotificationCb(void);
