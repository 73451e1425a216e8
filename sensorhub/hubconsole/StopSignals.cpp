#include "StopSignals.h"

#include <pthread.h>
#include <time.h>

#include <initializer_list>

StopSignals::StopSignals() {
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        // A blocked signal is queued even when ignored; one ignored from the start (a job
        // started in the background) is left alone.
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &previous);
}

StopSignals::~StopSignals() {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int StopSignals::Taken() {
    const struct timespec noWait {};
    const int signal = sigtimedwait(&held, nullptr, &noWait);
    return signal > 0 ? signal : 0;
}
