#include "StopSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals(std::initializer_list<int> signals, bool ignorePipe) {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : signals) {
        struct sigaction action {};
        // A blocked signal is queued even when ignored: one ignored from the start is left alone.
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &savedMask);
    descriptor = signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without the descriptor a blocked signal would never be seen: leave them as they were.
    if (descriptor < 0) pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    if (ignorePipe) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        pipeIgnored = sigaction(SIGPIPE, &ignore, &savedPipe) == 0;
    }
}

StopSignals::~StopSignals() {
    if (pipeIgnored) sigaction(SIGPIPE, &savedPipe, nullptr);
    if (descriptor < 0) return;
    close(descriptor);
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
}

int StopSignals::take() {
    if (descriptor < 0) return 0;
    signalfd_siginfo info;
    if (read(descriptor, &info, sizeof(info)) != ssize_t(sizeof(info))) return 0;
    return int(info.ssi_signo);
}
