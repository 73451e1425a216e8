#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "ExecChild.h"

// The pseudo-terminal a program under test runs on (the kernel's default settings: line editing,
// signal keys, output processing) and, when its standard output goes elsewhere, the pipe that
// carries it. What the program writes to either is taken as it comes, so that it never waits on a
// full terminal or pipe, unless the test stops reading one, as a stalled consumer does. Both ends
// of the terminal stay open in the test, so that its settings can be read before, during and after
// the run.
class TerminalCapture {
public:
    TerminalCapture() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
            master_ = slave_ = -1;
            return;
        }
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
    }
    ~TerminalCapture() {
        for (int* fd : {&master_, &slave_, &pipe_}) Close(*fd);
    }
    TerminalCapture(const TerminalCapture&) = delete;
    TerminalCapture& operator=(const TerminalCapture&) = delete;

    bool opened() const { return master_ >= 0; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // Makes the terminal raw: the bytes as written, no line editing, no signal keys.
    void makeRaw() {
        struct termios raw {};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    // The read end of the pipe (or socket) that carries the program's standard output; taken
    // over.
    void takePipe(int readEnd) { pipe_ = readEnd; }
    // The reader of the pipe goes away, as "| head" does once it has its lines.
    void closePipe() { Close(pipe_); }
    // The reader of the pipe, or of the terminal, stops reading (it stays open).
    void stallPipe() { pipeStalled_ = true; }
    void stallTerminal() { terminalStalled_ = true; }
    // The reader of the pipe reads on.
    void resumePipe() { pipeStalled_ = false; }
    // From now on the reader of the pipe, or of the terminal, takes at most `bytes` every `everyMs`
    // milliseconds, as a consumer that works on each line takes them.
    void pacePipe(size_t bytes, int everyMs) { pipePace_ = Pace{bytes, Ms(everyMs), Clock::now()}; }
    void paceTerminal(size_t bytes, int everyMs) {
        terminalPace_ = Pace{bytes, Ms(everyMs), Clock::now()};
    }
    // One read of the terminal of at most `most` bytes, stalled or not; the bytes read.
    size_t readTerminalOnce(size_t most) {
        char buffer[4096];
        const ssize_t n = read(master_, buffer, std::min(most, sizeof(buffer)));
        if (n <= 0) return 0;
        terminal_.append(buffer, size_t(n));
        return size_t(n);
    }
    // One read of the pipe, stalled or not, as its reader takes it; the bytes read.
    size_t readPipeOnce() {
        char buffer[4096];
        const ssize_t n = pipe_ < 0 ? -1 : read(pipe_, buffer, sizeof(buffer));
        if (n <= 0) return 0;
        output_.append(buffer, size_t(n));
        return size_t(n);
    }
    // Bytes the pipe holds unread.
    size_t pendingInPipe() const {
        int n = 0;
        return pipe_ >= 0 && ioctl(pipe_, FIONREAD, &n) == 0 ? size_t(n) : 0;
    }

    struct termios settings() const {
        struct termios t {};
        tcgetattr(slave_, &t);
        return t;
    }
    // Types text on the terminal.
    void type(const std::string& text) { TypeOnTerminal(master_, text); }

    // Takes what came within ms milliseconds; false when nothing did.
    bool pump(int ms) {
        // A paced reader first waits for its turn, within ms.
        ms = awaitTurn(terminalPace_, ms);
        ms = awaitTurn(pipePace_, ms);
        pollfd p[2] = {{terminalStalled_ || !due(terminalPace_) ? -1 : master_, POLLIN, 0},
                       {pipeStalled_ || !due(pipePace_) ? -1 : pipe_, POLLIN, 0}};
        if (poll(p, 2, ms) <= 0) return false;
        bool got = false;
        char buffer[4096];
        if (p[0].revents & POLLIN) {
            const ssize_t n = read(master_, buffer, take(terminalPace_, sizeof(buffer)));
            if (n > 0) terminal_.append(buffer, size_t(n)), got = true;
        }
        if (p[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(pipe_, buffer, take(pipePace_, sizeof(buffer)));
            if (n > 0)
                output_.append(buffer, size_t(n)), got = true;
            else
                closePipe();  // the program closed it
        }
        return got;
    }
    // Takes what is still coming, until nothing more does for 50 ms.
    void drain() {
        while (pump(50)) {
        }
    }

    const std::string& terminal() const { return terminal_; }
    const std::string& output() const { return output_; }
    // Lines the pipe has carried.
    size_t outputLines() const {
        size_t lines = 0;
        for (char c : output_) lines += c == '\n';
        return lines;
    }

    static void Close(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }

private:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;
    // A reader that takes at most `bytes` at a time, the next time not before `next`; 0 bytes:
    // as much as comes.
    struct Pace {
        size_t bytes = 0;
        Ms every{0};
        Clock::time_point next{};
    };
    static bool due(const Pace& pace) { return pace.bytes == 0 || Clock::now() >= pace.next; }
    // Sleeps until the paced reader's turn, within ms; what is left of ms.
    static int awaitTurn(const Pace& pace, int ms) {
        if (due(pace)) return ms;
        const auto wait =
            std::min(Ms(ms), std::chrono::duration_cast<Ms>(pace.next - Clock::now()) + Ms(1));
        std::this_thread::sleep_for(wait);
        return ms - int(wait.count());
    }
    // How much the reader takes now; its next turn comes a pace later.
    static size_t take(Pace& pace, size_t most) {
        if (pace.bytes == 0) return most;
        pace.next = Clock::now() + pace.every;
        return std::min(most, pace.bytes);
    }

    int master_ = -1;
    int slave_ = -1;
    int pipe_ = -1;
    bool pipeStalled_ = false;
    bool terminalStalled_ = false;
    Pace pipePace_;
    Pace terminalPace_;
    std::string terminal_;
    std::string output_;
};
