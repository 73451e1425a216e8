#pragma once
// GNM's timers on top of the messaging service's timers by id: a pool of 20 general timers with
// callbacks, the clock-calibration timer, and one recovery timer that serves up to 64 session
// deadlines. GNM's thread only.
#include <cstdint>

#include "GnmMsgList.h"

#define GNM_TIMER_NONE 255u
#define GNM_NUM_RECOVERY_TIMERS 64u

// Gets the slot number of the timer that expired.
typedef void (*GnmTimerCb)(uint8_t slot);

typedef struct GnmGeneralTimer {
    uint32_t u32_TimerId;
    uint8_t u8_Running;
    GnmTimerCb p_Callback;
} GnmGeneralTimer;

extern GnmGeneralTimer g_GnmGeneralTimers[GNM_NUM_GENERAL_TIMERS];

typedef struct GnmRecoveryEntry {
    uint16_t u16_InstanceId;
    uint32_t u32_DueTime;  // clock ticks
    uint8_t u8_Used;
} GnmRecoveryEntry;

typedef struct GnmRecoveryTimer {
    uint32_t u32_ArmedDueTime;
    uint8_t u8_Armed;
    GnmRecoveryEntry a_Entries[GNM_NUM_RECOVERY_TIMERS];
} GnmRecoveryTimer;

extern GnmRecoveryTimer g_RecoveryTimer;

// Every general slot free, without callback, with its fixed id.
void Gnm04_01InitTimers(void);

// The slot (0 to 19) of a new general timer, or GNM_TIMER_NONE for 0 ms or when every slot is
// in use.
uint8_t Gnm04_12StartGeneralTimer(uint32_t ms, GnmTimerCb callback);
// Stops the timer *handle names and sets *handle to GNM_TIMER_NONE; a handle above 19 or a slot
// that is not running is left alone.
void Gnm04_13StopGeneralTimer(uint8_t* handle);

void Gnm04_21CCStartTimer(uint32_t ms);
void Gnm04_23CCStopTimer(void);

// Sets (or moves) the deadline of an instance ms from now; the earliest deadline is armed.
void Gnm04_22StartRecoveryTimer(uint16_t instanceId, uint32_t ms);
void Gnm04_33StopRecoveryTimer(uint16_t instanceId);
