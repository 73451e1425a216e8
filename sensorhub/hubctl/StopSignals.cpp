#include "StopSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, &savedMask);
    descriptor = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without the descriptor a blocked signal would never be seen: leave them as they were.
    if (descriptor < 0) pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipe);
}

StopSignals::~StopSignals() {
    sigaction(SIGPIPE, &savedPipe, nullptr);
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
