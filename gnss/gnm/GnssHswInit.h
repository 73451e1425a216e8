#pragma once
// Start and stop of locatord's modules: the trace service, the chip link's rings and debug-log
// manager, and the four module state machines of the module table.
#include <cstdint>

#include "AgpsFsm.h"

extern const AgpsFsmEntry g_AgpsFsmTable[];
// Non-zero once GNS_Initialize has spawned the modules.
extern uint8_t g_GnsInit;

// GNS_Initialize, then the socket server; once its loop ends (on a stop signal, or at once when
// it cannot be set up) the modules are stopped and the process ends (0 after a stop signal, 1
// after a failed set-up). Called on the main thread with the stop signals blocked.
void GNSS_HswInit(void);
// GNS_DeInitialize, then the socket server's stop, which ends the process.
void GNSS_HswDeInit(void);
// Once per process; later calls return at once.
void GNS_Initialize(void);
// Only after a successful GNS_Initialize.
void GNS_DeInitialize(void);
