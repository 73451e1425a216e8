#pragma once
// The location-services module (0x83).
#include "AgpsFsm.h"

#define LSIM_MODULE_ID 0x83u

extern const AgpsFsmStateRow a_LSIMInitState[];
void lsim0_01Init(void);
void lsim0_02DeInit(void);
