#pragma once
// The command-and-reply discipline of HAL commands to the chip, and the link steps of the HAL
// module: one command waits at a time; the HAL state names it, so the reader hands the reply to
// its handler, which fills the reply record and posts the acknowledgement semaphore.
#include <semaphore.h>

#include <cstdint>

#include "HalTypes.h"

#define HAL_CMD_TIMEOUT_MS 5000u

extern sem_t g_HandleAckSem;

uint32_t Hal22_GetHalState(void);
// Sets the HAL state without starting a command (idle, stopped).
void Hal22_SetHalState(uint32_t state);
// Starts a command: sets the HAL state and drops acknowledgements that arrived after their own
// command had given up, so that none of them is taken as this command's reply.
void Hal22_BeginCmd(uint32_t state);
// Waits for the reply: LINUX_SEM_POSTED, LINUX_SEM_TIMEOUT or LINUX_SEM_FAILED. After a time-out
// or failure the HAL state returns to idle, so that a late reply is dropped by the reader.
int Hal22_WaitReply(uint32_t timeoutMs);
// Posts the acknowledgement semaphore from a reply handler (traces a failed post).
void Hal22_PostAck(void);
// Called by a command once its wait was posted, before it reads its reply records: from then on
// until the next command starts, the reader drops replies, so that a reply the chip repeats
// changes nothing the command reads.
void Hal22_TakeReply(void);
// With the reply lock held: true once the current command has taken its reply.
bool Hal22_IsReplyTaken(void);
// Held by the reader around the reply dispatch, and by Hal22_BeginCmd and Hal22_WaitReply.
void Hal22_LockResp(void);
void Hal22_UnlockResp(void);

// Sends one whole frame: the length, or the last write result when the chip could not be written.
int32_t Hal22_ZxSendToChip(const uint8_t* frame, uint16_t length);
void Hal22_InvokeGnmCbHWStatus(uint32_t hwState);

// Link steps of the start and stop.
int32_t Hal22_GetHwRevision(int32_t* initCode);
int32_t Hal22_GetHwRevisionAfterInit(int32_t* initCode);
int32_t Hal22_InitPatches(int32_t* initCode);
void Hal22_DeInitializeChip(void);
void Hal22_SetTransportConfig(const HalCommConfig* config);
// true while the reader thread runs.
bool Hal22_IsLinkUp(void);
