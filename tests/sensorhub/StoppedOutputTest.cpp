// What is written to standard output after a stop signal, sent on at the end, on each kind of
// output that can keep a writer waiting. Each run is a child of the test, so that its standard
// output can be anything and a write that waited for ever would only cost the child.
#include <fcntl.h>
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

#include <chrono>
#include <cstdio>
#include <string>

#include "StopSignals.h"
#include "StoppedOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Kind { Pipe, Socket, Terminal };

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
                if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0)
                    readEnd = ends[0], writeEnd = ends[1];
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

private:
    void fill() {
        const int flags = fcntl(writeEnd, F_GETFL);
        fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
        const std::string page(4096, 'x');
        while (write(writeEnd, page.data(), page.size()) > 0) {
        }
        fcntl(writeEnd, F_SETFL, flags);
    }
};

std::string Payload() {
    std::string text;
    for (int line = 0; text.size() < 200000; ++line)
        text += "line " + std::to_string(line) + " of what is written after the stop\n";
    return text;
}

// In the child: standard output on fd, a stop signal taken, the payload written through stdio,
// then sent on. Exit status: bit 0 when not all of it was taken, bit 1 when standard output was
// not let go afterwards.
[[noreturn]] void WriteAfterAStop(int fd, const std::string& payload) {
    dup2(fd, STDOUT_FILENO);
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
        {"terminal held by Ctrl-S", Terminal, true},
        {"terminal whose reader stopped with a little room", Terminal, true, true},
        {"pipe read to the end", Pipe, false},
        {"socket read to the end", Socket, false},
        {"terminal read to the end", Terminal, false},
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
        fflush(stdout);
        const pid_t child = fork();
        if (child == 0) WriteAfterAStop(out.writeEnd, payload);
        ASSERT_GT(child, 0);
        // The test's own copy would keep the reader from seeing the end.
        close(out.writeEnd);
        out.writeEnd = -1;

        // A generous watchdog: a child still waiting by then waits for good.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        std::string got;
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
            pollfd p{c.readerStops ? -1 : out.readEnd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(out.readEnd, buffer, sizeof(buffer));
            if (n > 0) got.append(buffer, size_t(n));
        }
        if (ended != child) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "still writing";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // What the child wrote before it ended.
        for (pollfd p{out.readEnd, POLLIN, 0}; !c.readerStops && poll(&p, 1, 0) == 1;) {
            char buffer[4096];
            const ssize_t n = read(out.readEnd, buffer, sizeof(buffer));
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        EXPECT_EQ(WEXITSTATUS(status), c.readerStops ? 1 : 0);
        if (!c.readerStops) {
            EXPECT_EQ(got.size(), payload.size());
            EXPECT_TRUE(got == payload);
        }
    }
}

}  // namespace
