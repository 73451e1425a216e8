#include "StopSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "StoppedOutput.h"

namespace {

// What the handler reaches: there is one StopSignals at a time.
std::atomic<int> noted{0};
int wakeWrite = -1;
sigset_t handled;

// Installed with SA_RESTART: a write of standard output that this signal finds waiting on its
// reader is made again once the handler has pointed standard output at the memory file, so that
// the piece it carried (stdio drops a buffer whose write fails) is sent on with the rest. Waits
// for input, a hub or a timer (poll, epoll, sleeps) still end at once: the kernel never restarts
// them after a handler. A runtime that runs the handler only once the call has returned
// (ThreadSanitizer) would restart the write on the reader that stopped and never run it: there the
// write is cut short instead (EINTR, or the bytes written so far), and its piece is lost.
#if defined(__SANITIZE_THREAD__)
constexpr int kRestart = 0;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kRestart = 0;
#else
constexpr int kRestart = SA_RESTART;
#endif
#else
constexpr int kRestart = SA_RESTART;
#endif

// Only async-signal-safe calls.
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
        noted.store(0);
        handled = held;
        struct sigaction catcher {};
        catcher.sa_handler = onStopSignal;
        catcher.sa_mask = held;
        catcher.sa_flags = kRestart;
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
