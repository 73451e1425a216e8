#include "TerminalMode.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

int TerminalMode::raw() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    // A terminal held by another process group would stop the run at "stty raw" (SIGTTOU) and at
    // the read of a key (SIGTTIN). One that is not the run's controlling terminal names no group
    // for it and is switched as before.
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    if (foreground > 0 && foreground != getpgrp()) {
        keysRead = false;
        return 0;
    }
    noted = true;
    return system("/bin/stty raw");
}

int TerminalMode::restore() {
    if (!noted) return 0;
    noted = false;
    // Put in the background since raw, the run would be stopped here by SIGTTOU and never end;
    // with the signal held back, the terminal takes the settings all the same.
    sigset_t ttou, mask;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &mask);
    // "stty cooked" would not give back what the user had (it turns on ISTRIP, for one).
    const int result = tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    return result;
}
