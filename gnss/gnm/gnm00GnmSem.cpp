// Creation of the semaphore of GNM's synchronous calls, at module start-up.
#include "gnm00GnmSem.h"

#include <errno.h>

#include "GnmTrace.h"

sem_t g_GnmSem2;

void Gnm00_01CreateSem2(void) {
    if (sem_init(&g_GnmSem2, 0, 0) != 0)
        GNM_TRACE(LBS_OSA_SEV_ERROR, "SEM_INIT( g_GnmSem2) failed %d", errno);
}
