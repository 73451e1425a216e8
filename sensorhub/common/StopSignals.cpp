#include "StopSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "StandardOutputStream.h"
#include "StoppedOutput.h"

namespace {

// What the handler reaches: there is one StopSignals at a time.
std::atomic<int> noted{0};
int wakeWrite = -1;
sigset_t handled;

// Installed without SA_RESTART: the call this signal finds waiting (a write on a reader that
// stopped, an open of a FIFO, a driver's read or ioctl) ends instead of being made again, also
// where a runtime runs the handler only once the call has returned. Standard output's own stream
// (StandardOutputStream) carries the piece such a write held on into the diversion. Only
// async-signal-safe calls.
void onStopSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    if (noted.compare_exchange_strong(none, signal)) {
        struct sigaction defaultAction {};
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        for (int s = 1; s < NSIG; ++s)
            if (sigismember(&handled, s) == 1) sigaction(s, &defaultAction, nullptr);
        StoppedOutput::Divert();
        const char byte = 1;
        const ssize_t ignored = write(wakeWrite, &byte, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(std::initializer_list<int> signals, bool ignorePipe) {
    sigemptyset(&held);
    for (const int signal : signals) {
        struct sigaction action {};
        // A blocked signal is queued even when ignored: one ignored from the start is left alone.
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &savedMask);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
        StoppedOutput::Prepare();
        StandardOutputStream::Install();
        noted.store(0);
        handled = held;
        struct sigaction catcher {};
        catcher.sa_handler = onStopSignal;
        catcher.sa_mask = held;
        catcher.sa_flags = 0;
        for (int s = 1; s < NSIG; ++s)
            if (sigismember(&held, s) == 1) sigaction(s, &catcher, &savedActions[s]);
    } else {
        // Without a way to wake the run a held signal would never be seen: leave them as they were.
        pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    }
    if (ignorePipe) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        pipeIgnored = sigaction(SIGPIPE, &ignore, &savedPipe) == 0;
    }
}

StopSignals::~StopSignals() {
    // While a second signal still ends the run and a reader that has gone is a failed write.
    if (wakeRead >= 0) StoppedOutput::Deliver();
    if (pipeIgnored) sigaction(SIGPIPE, &savedPipe, nullptr);
    if (wakeRead < 0) return;
    // Held back in this thread again before the handler goes, then all put back as found.
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&held, s) == 1) sigaction(s, &savedActions[s], nullptr);
    close(wakeRead);
    close(wakeWrite);
    wakeWrite = -1;
    StoppedOutput::Release();
    StandardOutputStream::Remove();
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
}

void StopSignals::Open() {
    if (wakeRead >= 0) pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

void StopSignals::Hold() {
    if (wakeRead >= 0) pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

int StopSignals::take() {
    if (wakeRead < 0) return 0;
    const int signal = noted.load();
    // The handler has already given the signals their default action back.
    if (signal != 0) pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    return signal;
}
