#include "StoppedOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

// How long the rest waits for a reader that takes nothing.
constexpr int64_t kPatienceMs = 1000;
// How often a wait for room looks whether the reader took something meanwhile, and how long a
// write that waits on a shared open file may last before it is cut short.
constexpr int64_t kLookMs = 50;
constexpr long kCutNs = 100 * 1000000L;

int original = -1;  // where standard output went before the stop
int capture = -1;   // the memory file that takes it from the stop on
int sink = -1;      // /dev/null, for a standard output let go
volatile sig_atomic_t diverted = 0;

int64_t monotonicMs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Whether standard output would take a write now without waiting. A pipe that shows writable holds
// a free page, so the next write of a stdio buffer fits.
bool outputTakesMore() {
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) &&
           !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Where the captured output goes, and how to tell what it still holds for its reader.
struct Output {
    int fd;
    bool socket;
    // FIONREAD: a pipe's unread bytes; TIOCOUTQ: what a terminal's driver has yet to send (a
    // serial line shows room only once fewer than 256 bytes wait); 0 where that cannot be told.
    unsigned long queuedRequest;
};

// What the output still holds for its reader, or -1 where that cannot be told.
int queued(const Output& out) {
    int n = 0;
    return out.queuedRequest != 0 && ioctl(out.fd, out.queuedRequest, &n) == 0 ? n : -1;
}

// Writes to the output only what it takes without waiting: each time poll shows room, at most
// PIPE_BUF bytes, which a pipe then takes whole (a terminal as much as it has room for); a socket
// is sent to without waiting, which leaves its open file as it is. The reader counts as taking the
// output while a write succeeds and also while what the output holds goes down: a pipe shows room
// only once a whole page of it is free, which a slow reader takes longer than the patience to
// free. lastTaken is when the reader last took something; false once it took nothing for the
// patience, or the write failed.
bool writeWhileTaken(const Output& out, const char* data, size_t size, int64_t& lastTaken) {
    size_t done = 0;
    int held = -1;
    while (done < size) {
        const int64_t waited = monotonicMs() - lastTaken;
        if (waited >= kPatienceMs) return false;
        pollfd p{out.fd, POLLOUT, 0};
        const int ready = poll(&p, 1, int(std::min(kPatienceMs - waited, kLookMs)));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) {
            const int now = queued(out);
            if (now >= 0 && held >= 0 && now < held) lastTaken = monotonicMs();
            held = now;
            continue;
        }
        if (p.revents & POLLNVAL) return false;
        const size_t chunk = std::min(size - done, size_t(PIPE_BUF));
        const ssize_t n = out.socket ? send(out.fd, data + done, chunk, MSG_DONTWAIT | MSG_NOSIGNAL)
                                     : write(out.fd, data + done, chunk);
        if (n > 0) {
            done += size_t(n);
            lastTaken = monotonicMs();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return false;
        }
    }
    return true;
}

void onCut(int) {}

// A write to an open file shared with others, which must not be made non-blocking, waits until
// all of it fits. While one of these lives, a timer of the calling thread alone interrupts it now
// and then: the write returns what it wrote so far, and the wait for the reader stays bounded.
// No other thread's call is interrupted.
class WriteCutter {
public:
    WriteCutter() {
        struct sigaction cut {};
        cut.sa_handler = onCut;
        sigemptyset(&cut.sa_mask);
        cut.sa_flags = 0;  // no restart: the write returns
        if (sigaction(SIGALRM, &cut, &savedAction) != 0) return;
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = gettid();
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
            sigaction(SIGALRM, &savedAction, nullptr);
            return;
        }
        created = true;
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &alarm, &savedMask);
        // Again and again, so that a tick that came just before the write still leaves one for it.
        const itimerspec every{{0, kCutNs}, {0, kCutNs}};
        armed = timer_settime(timer, 0, &every, nullptr) == 0;
    }
    ~WriteCutter() {
        if (!created) return;
        // A tick the deletion leaves is taken on its return, while the handler is still there.
        timer_delete(timer);
        pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
        sigaction(SIGALRM, &savedAction, nullptr);
    }
    WriteCutter(const WriteCutter&) = delete;
    WriteCutter& operator=(const WriteCutter&) = delete;

    bool armed = false;

private:
    struct sigaction savedAction {};
    timer_t timer{};
    bool created = false;
    sigset_t savedMask{};
};

// Sends what the memory file took since the stop.
bool sendCaptured() {
    struct stat st {};
    if (fstat(original, &st) != 0) return false;
    Output out{original, S_ISSOCK(st.st_mode), 0};
    // A socket shows room again as soon as a piece sent has been read whole, which is also when
    // what it holds goes down: only pipes and terminals are watched.
    if (S_ISFIFO(st.st_mode))
        out.queuedRequest = FIONREAD;
    else if (isatty(original))
        out.queuedRequest = TIOCOUTQ;
    // A terminal shows room for a single byte as room, and a write there waits until all of it
    // fits: it is written through an open file of its own that does not wait, so that the shared
    // one stays as it is. Where that cannot be opened (another user's terminal, as under su), the
    // shared one is written with each write cut short; a write that cannot be cut would wait for
    // good, so then the rest is dropped.
    std::optional<WriteCutter> cutter;
    if (S_ISCHR(st.st_mode)) {
        char path[40];
        snprintf(path, sizeof(path), "/proc/self/fd/%d", original);
        const int own = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own >= 0)
            out.fd = own;
        else if (!cutter.emplace().armed)
            return false;
    }
    char buffer[PIPE_BUF];
    off_t at = 0;
    int64_t lastTaken = monotonicMs();
    bool all = false;
    for (;;) {
        const ssize_t n = pread(capture, buffer, sizeof(buffer), at);
        if (n < 0 && errno == EINTR) continue;
        all = n == 0;
        if (n <= 0 || !writeWhileTaken(out, buffer, size_t(n), lastTaken)) break;
        at += n;
    }
    if (out.fd != original) close(out.fd);
    return all;
}

}  // namespace

void StoppedOutput::Prepare() {
    diverted = 0;
    sink = open("/dev/null", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    original = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (original >= 0) capture = memfd_create("stopped-output", MFD_CLOEXEC);
}

void StoppedOutput::Divert() {
    if (capture >= 0) {
        if (dup2(capture, STDOUT_FILENO) >= 0) diverted = 1;
    } else if (sink >= 0 && !outputTakesMore()) {
        dup2(sink, STDOUT_FILENO);
    }
}

bool StoppedOutput::Deliver() {
    if (!diverted) return true;
    // Into the memory file: it never waits.
    fflush(stdout);
    const bool all = sendCaptured();
    if (sink >= 0) dup2(sink, STDOUT_FILENO);
    diverted = 0;
    return all;
}

void StoppedOutput::Release() {
    // Diverted after the last delivery: standard output goes where it went.
    if (diverted && original >= 0) dup2(original, STDOUT_FILENO);
    diverted = 0;
    closeFd(original);
    closeFd(capture);
    closeFd(sink);
}
