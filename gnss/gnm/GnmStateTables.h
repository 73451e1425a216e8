#pragma once
// GNM's four states. A row lists a message id, its handler and whether that handler may return
// the next state; every table ends with the end row and the default row.
#include "AgpsFsm.h"

#define GNM_MODULE_ID 0x80u

extern const AgpsFsmStateRow a_GnmInitState[];
extern const AgpsFsmStateRow a_GnmIdleState[];
extern const AgpsFsmStateRow a_GnmActiveState[];
extern const AgpsFsmStateRow a_GnmResetState[];
