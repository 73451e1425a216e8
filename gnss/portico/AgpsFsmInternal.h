#pragma once
// Links between the module queues and the timer service; not for users of the library.
#include <cstdint>

#include "AgpsFsm.h"

// Queues a timer expiry carrying its generation; 0 when the module is gone (payload freed).
uint8_t AgpsFsm_PostTimerExpiry(uint8_t module, AgpsMsgId timerId, uint32_t generation);
bool AgpsFsm_ModuleRunning(uint8_t module);

// True when the expiry of that generation is still wanted; it then counts as delivered.
bool AgpsFsmTimer_Claim(AgpsMsgId timerId, uint32_t generation);
void AgpsFsmTimer_CancelModule(uint8_t module);
void AgpsFsmTimer_StopService(void);
