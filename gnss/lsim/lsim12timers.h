#pragma once
// LSIM's pool of 20 one-shot timers; slot i is bound to the timer id LSIM_TIMER_ID(i).
#include <cstdint>

#include "lsim01main.h"

typedef void (*LsimTimerCb)(uint32_t sourceId);

typedef struct LsimTimer {
    uint32_t v_TimerId;
    uint8_t v_Active;
    LsimTimerCb p_Callback;
    int32_t v_SourceId;  // -1 when free
    int32_t v_SourceType;
} LsimTimer;

extern LsimTimer vg_LSIM_TimerArray[LSIM_NUM_TIMERS];

void lsim12_00TimersInit(void);
// 1 when started; 0 when every slot runs (traced on the OS trace module, files flushed) or the
// messaging service refuses the timer (the slot stays free).
uint8_t lsim12_01StartTimer(LsimTimerCb p_Callback, int32_t sourceId, uint32_t durationMs,
                            int32_t sourceType);
uint8_t lsim12_02StopTimer(int32_t sourceId, int32_t sourceType);
void lsim12_04TimersDeinit(void);
