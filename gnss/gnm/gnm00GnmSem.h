#pragma once
// The one semaphore of GNM's synchronous calls: the caller waits on it, the handler posts it.
#include <semaphore.h>

extern sem_t g_GnmSem2;

// Creates it (value 0). Called before the modules spawn, so that it exists before any client
// can make a synchronous call; a failure is traced and start-up goes on.
void Gnm00_01CreateSem2(void);
