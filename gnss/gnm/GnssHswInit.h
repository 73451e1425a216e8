#pragma once
// Start and stop of locatord's modules: the trace service, the chip link's rings and debug-log
// manager, and the four module state machines of the module table.
#include <cstdint>

#include "AgpsFsm.h"

extern const AgpsFsmEntry g_AgpsFsmTable[];
// Non-zero once GNS_Initialize has spawned the modules.
extern uint8_t g_GnsInit;

// GNS_Initialize, then the socket server on the calling thread (which it keeps).
void GNSS_HswInit(void);
// GNS_DeInitialize, then the socket server's stop, which ends the process.
void GNSS_HswDeInit(void);
// Once per process; later calls return at once.
void GNS_Initialize(void);
// Only after a successful GNS_Initialize.
void GNS_DeInitialize(void);
