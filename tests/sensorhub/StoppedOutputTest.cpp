// What is written to standard output after a stop signal, sent on at the end, on each kind of
// output that can keep a writer waiting. Each run is a child of the test, so that its standard
// output can be anything and a write that waited for ever would only cost the child.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "StopSignals.h"
#include "StoppedOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

// A terminal is raw (the bytes as written) unless cooked: the kernel's default settings, which
// turn each "\n" into "\r\n". A small socket has 4 KiB buffers at both ends.
enum Kind { Pipe, Socket, SmallSocket, Terminal, CookedTerminal };

// An output the child writes into and the test reads from.
struct Output {
    int writeEnd = -1;
    int readEnd = -1;

    explicit Output(Kind kind) {
        int ends[2] = {-1, -1};
        switch (kind) {
            case Pipe:
                if (pipe2(ends, O_CLOEXEC) == 0) readEnd = ends[0], writeEnd = ends[1];
                break;
            case Socket:
            case SmallSocket:
                if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0)
                    readEnd = ends[0], writeEnd = ends[1];
                if (kind == SmallSocket) {
                    const int size = 4096;
                    setsockopt(writeEnd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
                    setsockopt(readEnd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
                }
                break;
            case CookedTerminal:
                openpty(&readEnd, &writeEnd, nullptr, nullptr, nullptr);
                break;
            case Terminal:
                if (openpty(&readEnd, &writeEnd, nullptr, nullptr, nullptr) == 0) {
                    struct termios raw {};
                    tcgetattr(writeEnd, &raw);
                    cfmakeraw(&raw);  // the bytes as written
                    tcsetattr(writeEnd, TCSANOW, &raw);
                }
                break;
        }
    }
    ~Output() {
        for (int fd : {writeEnd, readEnd})
            if (fd >= 0) close(fd);
    }

    // Makes it take nothing more: a pipe or a socket full, a terminal held as by Ctrl-S.
    void hold(Kind kind) {
        if (kind == Terminal) {
            tcflow(writeEnd, TCOOFF);
            return;
        }
        fill();
    }

    // Fills it to the brim, then lets its reader take a few bytes and stop: the output shows room,
    // but less than a write of a page needs.
    void leaveLittleRoom() {
        fill();
        char taken[100];
        const ssize_t ignored = read(readEnd, taken, sizeof(taken));
        (void)ignored;
        pollfd p{writeEnd, POLLOUT, 0};
        poll(&p, 1, 30000);
    }

    // Fills it to the brim, a page at a time as stdio writes its buffer; the bytes written.
    size_t fill() {
        const int flags = fcntl(writeEnd, F_GETFL);
        fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
        const std::string page(4096, 'x');
        size_t written = 0;
        for (ssize_t n; (n = write(writeEnd, page.data(), page.size())) > 0;) written += size_t(n);
        fcntl(writeEnd, F_SETFL, flags);
        return written;
    }
};

std::string Payload(size_t size = 200000) {
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + " of what is written after the stop\n";
    return text;
}

// In the child: standard output on fd, a stop signal taken, the payload written through stdio,
// then sent on, as user runAs (-1: the test's). Exit status: bit 0 when not all of it was taken,
// bit 1 when standard output was not let go afterwards.
[[noreturn]] void WriteAfterAStop(int fd, const std::string& payload, int runAs) {
    dup2(fd, STDOUT_FILENO);
    if (runAs >= 0 &&
        (setgroups(0, nullptr) != 0 || setgid(gid_t(runAs)) != 0 || setuid(uid_t(runAs)) != 0))
        _exit(8);
    StopSignals stop({SIGTERM}, true);
    stop.Open();
    raise(SIGTERM);
    if (stop.take() != SIGTERM) _exit(4);
    fwrite(payload.data(), 1, payload.size(), stdout);
    const bool all = StoppedOutput::Deliver();
    struct stat st {};
    const bool letGo = fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode) &&
                       st.st_rdev == makedev(1, 3);  // /dev/null
    _exit((all ? 0 : 1) | (letGo ? 0 : 2));
}

// How the test reads the output while the child sends: not at all, as it comes, or at most
// `bytes` every `everyMs` milliseconds (a consumer that works on each line), and then, once it
// has `stopAfter` bytes, no more.
struct Reader {
    bool reads = true;
    size_t bytes = 4096;
    int everyMs = 0;
    size_t stopAfter = SIZE_MAX;
};
const Reader kStopped{false};
const Reader kFast{};
const Reader kSlow{true, 60, 20};

// What a child that wrote into an output after a stop left.
struct Sent {
    bool ended = false;  // before a generous watchdog; else the child was killed
    int status = 0;
    std::string got;
    Clock::duration afterLastRead{};  // from the test's last read to the child's end
};

// Runs WriteAfterAStop in a child with standard output on out, read by reader.
Sent SendAfterAStop(Output& out, const std::string& payload, const Reader& reader, int runAs = -1) {
    Sent sent;
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) WriteAfterAStop(out.writeEnd, payload, runAs);
    if (child < 0) return sent;
    // The test's own copy would keep the reader from seeing the end.
    close(out.writeEnd);
    out.writeEnd = -1;

    // A child still waiting by then waits for good.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    auto lastRead = Clock::now(), nextRead = Clock::now();
    pid_t ended = 0;
    while ((ended = waitpid(child, &sent.status, WNOHANG)) == 0 && Clock::now() < deadline) {
        const bool due =
            reader.reads && sent.got.size() < reader.stopAfter && Clock::now() >= nextRead;
        pollfd p{due ? out.readEnd : -1, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(out.readEnd, buffer, std::min(sizeof(buffer), reader.bytes));
        if (n <= 0) continue;
        sent.got.append(buffer, size_t(n));
        lastRead = Clock::now();
        nextRead = lastRead + std::chrono::milliseconds(reader.everyMs);
    }
    if (ended != child) {
        kill(child, SIGKILL);
        waitpid(child, &sent.status, 0);
        return sent;
    }
    sent.ended = true;
    sent.afterLastRead = Clock::now() - lastRead;
    // What the child wrote before it ended.
    for (pollfd p{out.readEnd, POLLIN, 0};
         reader.reads && sent.got.size() < reader.stopAfter && poll(&p, 1, 0) == 1;) {
        char buffer[4096];
        const ssize_t n = read(out.readEnd, buffer, sizeof(buffer));
        if (n <= 0) break;
        sent.got.append(buffer, size_t(n));
    }
    return sent;
}

// The bytes as written: a cooked terminal turns each "\n" into "\r\n".
std::string AsWritten(std::string got) {
    got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
    return got;
}

TEST(StoppedOutput, WaitsOnlyWhileTheReaderTakesTheOutputWhateverItIs) {
    struct Case {
        const char* what;
        Kind kind;
        bool readerStops;  // the output takes nothing from the start; else the test reads all
        bool littleRoom = false;  // the reader stopped with room for less than a page left
    };
    const Case cases[] = {
        {"full pipe", Pipe, true},
        {"full socket", Socket, true},
        {"full socket with small buffers", SmallSocket, true},
        {"terminal held by Ctrl-S", Terminal, true},
        {"terminal whose reader stopped with a little room", Terminal, true, true},
        {"pipe read to the end", Pipe, false},
        {"socket read to the end", Socket, false},
        {"socket with small buffers read to the end", SmallSocket, false},
        {"terminal read to the end", Terminal, false},
        {"cooked terminal read to the end", CookedTerminal, false},
    };
    const std::string payload = Payload();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output out(c.kind);
        ASSERT_GE(out.writeEnd, 0);
        if (c.littleRoom)
            out.leaveLittleRoom();
        else if (c.readerStops)
            out.hold(c.kind);
        const Sent sent = SendAfterAStop(out, payload, c.readerStops ? kStopped : kFast);
        ASSERT_TRUE(sent.ended) << "still writing";
        ASSERT_TRUE(WIFEXITED(sent.status)) << sent.status;
        EXPECT_EQ(WEXITSTATUS(sent.status), c.readerStops ? 1 : 0);
        if (!c.readerStops) {
            EXPECT_EQ(AsWritten(sent.got).size(), payload.size());
            EXPECT_TRUE(AsWritten(sent.got) == payload);
        }
    }
}

// A terminal or a socket shows what its reader took only once it took all of a piece it was
// handed: a reader that takes 60 bytes every 20 ms (a consumer that works on each line, a remote
// login over a slow link) still gets all of the output, more than the output holds, also through
// a terminal the child cannot open a second time (another user's, as under su). One that then
// stops for good is let go about a second after its last read.
TEST(StoppedOutput, AReaderThatTakesTheOutputSlowlyGetsAllOfIt) {
    constexpr int kOtherUser = 1001;
    struct Case {
        const char* what;
        Kind kind;
        int runAs;
        bool full;   // of pages written before the stop
        bool stops;  // for good, after a part of the output
    };
    const Case cases[] = {
        {"raw terminal", Terminal, -1, false, false},
        {"cooked terminal", CookedTerminal, -1, false, false},
        {"raw terminal of another user", Terminal, kOtherUser, false, false},
        {"socket with 4 KiB buffers", SmallSocket, -1, false, false},
        {"socket with 4 KiB buffers full of pages", SmallSocket, -1, true, false},
        {"raw terminal, the reader stops", Terminal, -1, false, true},
        {"socket with 4 KiB buffers full of pages, the reader stops", SmallSocket, -1, true, true},
    };
    // More than a terminal's or a small socket's buffers hold, so that most of it waits on the
    // reader.
    const std::string payload = Payload(40000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runAs >= 0 && geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
        Output out(c.kind);
        ASSERT_GE(out.writeEnd, 0);
        // Only the test's user may open it.
        if (c.runAs >= 0) {
            ASSERT_EQ(fchmod(out.writeEnd, 0600), 0);
        }
        const std::string before(c.full ? out.fill() : 0, 'x');
        Reader reader = kSlow;
        if (c.stops) reader.stopAfter = before.size() + 10000;
        const Sent sent = SendAfterAStop(out, payload, reader, c.runAs);
        ASSERT_TRUE(sent.ended) << "still writing";
        ASSERT_TRUE(WIFEXITED(sent.status)) << sent.status;
        if (c.stops) {
            EXPECT_EQ(WEXITSTATUS(sent.status), 1);
            // About a second; bounded generously.
            EXPECT_LT(sent.afterLastRead, std::chrono::seconds(10));
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(sent.status), 0);
        EXPECT_EQ(AsWritten(sent.got).size(), before.size() + payload.size());
        EXPECT_TRUE(AsWritten(sent.got) == before + payload);
    }
}

}  // namespace
