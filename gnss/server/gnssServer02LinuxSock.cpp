#include "gnssServer02LinuxSock.h"

#include <stdlib.h>
#include <unistd.h>

void gnssServer_Start(void) {
    // No client socket yet: the main thread only keeps the process alive.
    for (;;) pause();
}

void gnssServer_Stop(void) { exit(0); }
