#include "StoppedOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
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

// A pseudo-terminal's driver and a socket give back the room a piece took only once their reader
// has taken all of it, and show nothing of what it took before: a page handed over at once shows
// a reader that takes 60 bytes every 20 ms as taking nothing for over a second. Handed over in
// pieces this small, the room comes back several times a second.
constexpr size_t kSmallPiece = 256;

// Where the captured output goes, and how to tell what it still holds for its reader.
struct Output {
    int fd;
    bool socket;
    // FIONREAD: a pipe's unread bytes; TIOCOUTQ: what a terminal's driver has yet to send (a
    // serial line shows room only once fewer than 256 bytes wait); 0 where that cannot be told.
    unsigned long queuedRequest;
    // The most one write hands over.
    size_t piece;
    // For a Unix stream socket: a socket of the kernel's socket diagnostics, and the inode of the
    // socket that reads, whose unread bytes it tells; -1 and 0 where that cannot be told.
    int diagnostics = -1;
    uint32_t reader = 0;
};

// Asks the kernel's socket diagnostics about the Unix socket with inode `inode`: its unread bytes
// (UDIAG_SHOW_RQLEN) or the inode of its peer (UDIAG_SHOW_PEER). -1 where it cannot tell.
int64_t unixSocketFact(int diagnostics, uint32_t inode, uint32_t show) {
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = ~0U;
    ask.request.udiag_ino = inode;
    ask.request.udiag_show = show;
    ask.request.udiag_cookie[0] = ask.request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (send(diagnostics, &ask, sizeof ask, 0) != ssize_t(sizeof ask)) return -1;
    // The answer is there once the request has been sent.
    alignas(nlmsghdr) char answer[1024];
    const ssize_t n = recv(diagnostics, answer, sizeof answer, MSG_DONTWAIT);
    if (n <= 0) return -1;
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (!NLMSG_OK(header, uint32_t(n)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
        return -1;
    const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
    if (message->udiag_ino != inode) return -1;
    int left = int(header->nlmsg_len - NLMSG_LENGTH(sizeof(unix_diag_msg)));
    for (auto* a = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(a, left);
         a = RTA_NEXT(a, left)) {
        if (show == UDIAG_SHOW_RQLEN && a->rta_type == UNIX_DIAG_RQLEN &&
            RTA_PAYLOAD(a) >= sizeof(unix_diag_rqlen))
            return static_cast<const unix_diag_rqlen*>(RTA_DATA(a))->udiag_rqueue;
        if (show == UDIAG_SHOW_PEER && a->rta_type == UNIX_DIAG_PEER &&
            RTA_PAYLOAD(a) >= sizeof(uint32_t))
            return *static_cast<const uint32_t*>(RTA_DATA(a));
    }
    return -1;
}

// A Unix stream socket's own queue shrinks only once a piece sent has been read whole, and what was
// sent before the stop went in pieces of a stdio buffer, which a slow reader takes over a second to
// read: the unread bytes of the socket that reads show every read. Watched where the kernel's
// socket diagnostics tell them.
void watchReader(Output& out, const struct stat& st) {
    int domain = 0, type = 0;
    socklen_t size = sizeof domain;
    if (getsockopt(out.fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) return;
    size = sizeof type;
    if (getsockopt(out.fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return;
    out.diagnostics = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (out.diagnostics < 0) return;
    const int64_t peer = unixSocketFact(out.diagnostics, uint32_t(st.st_ino), UDIAG_SHOW_PEER);
    if (peer > 0) {
        out.reader = uint32_t(peer);
    } else {
        close(out.diagnostics);
        out.diagnostics = -1;
    }
}

// What the output still holds for its reader, or -1 where that cannot be told.
int64_t queued(const Output& out) {
    if (out.diagnostics >= 0) return unixSocketFact(out.diagnostics, out.reader, UDIAG_SHOW_RQLEN);
    int n = 0;
    return out.queuedRequest != 0 && ioctl(out.fd, out.queuedRequest, &n) == 0 ? n : -1;
}

// Writes to the output only what it takes without waiting: each time poll shows room, at most a
// piece, which a pipe then takes whole (a terminal as much as it has room for); a socket is sent
// to without waiting, which leaves its open file as it is. The reader counts as taking the
// output while a write succeeds and also while what the output holds goes down: a pipe shows room
// only once a whole page of it is free, which a slow reader takes longer than the patience to
// free. lastTaken is when the reader last took something; false once it took nothing for the
// patience, or the write failed.
bool writeWhileTaken(const Output& out, const char* data, size_t size, int64_t& lastTaken) {
    size_t done = 0;
    int64_t held = -1;
    while (done < size) {
        const int64_t waited = monotonicMs() - lastTaken;
        if (waited >= kPatienceMs) return false;
        pollfd p{out.fd, POLLOUT, 0};
        const int ready = poll(&p, 1, int(std::min(kPatienceMs - waited, kLookMs)));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) {
            const int64_t now = queued(out);
            if (now >= 0 && held >= 0 && now < held) lastTaken = monotonicMs();
            held = now;
            continue;
        }
        if (p.revents & POLLNVAL) return false;
        const size_t chunk = std::min(size - done, out.piece);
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
    // A pipe takes pieces of PIPE_BUF bytes whole; a terminal and a socket get small ones.
    Output out{original, S_ISSOCK(st.st_mode), 0, PIPE_BUF};
    if (S_ISFIFO(st.st_mode))
        out.queuedRequest = FIONREAD;
    else if (isatty(original))
        out.queuedRequest = TIOCOUTQ;
    else if (out.socket)
        watchReader(out, st);
    if (out.socket || out.queuedRequest == TIOCOUTQ) out.piece = kSmallPiece;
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
    if (out.diagnostics >= 0) close(out.diagnostics);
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
