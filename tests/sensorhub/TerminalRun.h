#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "BlockedReading.h"
#include "BlockedWriting.h"
#include "ExecChild.h"
#include "ProcessState.h"
#include "TerminalCapture.h"

// Runs a program as a login shell would on its terminal: standard input and error on a
// pseudo-terminal (see TerminalCapture), which is the program's controlling terminal; standard
// output on the same terminal, or into a pipe (or a socket) that the test reads and may close as
// "| head" does, or stop reading as a stalled consumer does. Standard input can be a pipe instead,
// and standard error a pipe that nobody reads (see Streams).
class TerminalRun {
public:
    // Where standard output goes: the terminal with the kernel's default settings, or made raw
    // before the run (the bytes as written, as a program that drives it takes them), or a pipe, or
    // a Unix stream socket.
    enum class Output { Terminal, RawTerminal, Pipe, Socket };
    // Standard input or error elsewhere than on the terminal.
    enum Streams : unsigned {
        kInputFromPipe = 1,       // a pipe that stays open and empty, as in "sleep 600 | program"
        kErrorToStalledPipe = 2,  // a pipe that is never read: the program's writes fill it
    };

    // sigpipe: the disposition of SIGPIPE that the program starts with; ignored: a signal it
    // starts ignoring, as under nohup (0: none); pipeSize: what the output pipe holds (0: the
    // kernel's default); runAs: the user the program runs as, as under su (-1: the test's);
    // streams: Streams flags.
    TerminalRun(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env, bool outputToPipe = false,
                void (*sigpipe)(int) = SIG_DFL, int ignored = 0, int pipeSize = 0, int runAs = -1,
                unsigned streams = 0)
        : TerminalRun(program, args, env, outputToPipe ? Output::Pipe : Output::Terminal, sigpipe,
                      ignored, pipeSize, runAs, streams) {}
    // bufferSize: what the output pipe holds, or the size of each of the socket's buffers (0: the
    // kernel's default).
    TerminalRun(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env, Output output, void (*sigpipe)(int) = SIG_DFL,
                int ignored = 0, int bufferSize = 0, int runAs = -1, unsigned streams = 0) {
        if (!io_.opened()) return;
        if (output == Output::RawTerminal) io_.makeRaw();
        const bool captured = output == Output::Pipe || output == Output::Socket;
        int out[2] = {-1, -1};
        if (output == Output::Pipe && pipe2(out, O_CLOEXEC) != 0) return;
        if (output == Output::Socket &&
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0)
            return;
        const bool sized =
            bufferSize <= 0 ||
            (output == Output::Pipe && fcntl(out[0], F_SETPIPE_SZ, bufferSize) == bufferSize) ||
            (output == Output::Socket &&
             setsockopt(out[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize) == 0 &&
             setsockopt(out[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize) == 0);
        if (!sized) {
            close(out[0]);
            close(out[1]);
            return;
        }
        if ((streams & kInputFromPipe) && pipe2(input_, O_CLOEXEC) != 0) return;
        if ((streams & kErrorToStalledPipe) && pipe2(error_, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(io_.slave(), TIOCSCTTY, 0);
            dup2(input_[0] >= 0 ? input_[0] : io_.slave(), STDIN_FILENO);
            dup2(captured ? out[1] : io_.slave(), STDOUT_FILENO);
            dup2(error_[1] >= 0 ? error_[1] : io_.slave(), STDERR_FILENO);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, sigpipe);
            if (ignored != 0) ::signal(ignored, SIG_IGN);
            if (runAs >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(runAs)) != 0 ||
                               setuid(uid_t(runAs)) != 0))
                _exit(126);
            ExecChild(program, args, env);
        }
        if (captured) {
            close(out[1]);
            io_.takePipe(out[0]);
        }
        // The test keeps the other ends open: input that never ends, error that is never read.
        TerminalCapture::Close(input_[0]);
        TerminalCapture::Close(error_[1]);
    }
    ~TerminalRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        TerminalCapture::Close(input_[1]);
        TerminalCapture::Close(error_[0]);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return pid_ > 0 && io_.opened(); }

    // The terminal's path, as the test's own end names it: what the program's descriptors show
    // may still be the test's own until the child has set them up.
    std::string terminalPath() const {
        const char* name = ttyname(io_.slave());
        return name ? name : "";
    }

    struct termios settings() const {
        return io_.settings();
    }

    // Types text on the terminal.
    void send(const std::string& text) { io_.type(text); }

    // Waits until text appears on the terminal after what earlier expects consumed.
    bool expect(const std::string& text, int timeoutMs) {
        return until(timeoutMs, [&] {
            const size_t at = io_.terminal().find(text, cursor_);
            if (at == std::string::npos) return false;
            cursor_ = at + text.size();
            return true;
        });
    }

    // Waits until text appears in the output pipe after what earlier calls consumed.
    bool expectOutput(const std::string& text, int timeoutMs) {
        return until(timeoutMs, [&] {
            const size_t at = io_.output().find(text, outputCursor_);
            if (at == std::string::npos) return false;
            outputCursor_ = at + text.size();
            return true;
        });
    }

    // Waits until the output pipe has carried n lines.
    bool readLines(size_t n, int timeoutMs) {
        return until(timeoutMs, [&] { return io_.outputLines() >= n; });
    }
    // Waits until the terminal and the output pipe together have carried more than n bytes.
    bool received(size_t n, int timeoutMs) {
        return until(timeoutMs, [&] { return io_.terminal().size() + io_.output().size() > n; });
    }

    // The reader of the output pipe, or of the terminal, stops reading (it stays open): the
    // program's writes fill it.
    void stallOutput() { io_.stallPipe(); }
    void stallTerminal() { io_.stallTerminal(); }
    // ... reads on, or reads once while stalled (the bytes read).
    void resumeOutput() { io_.resumePipe(); }
    size_t readOutputOnce() { return io_.readPipeOnce(); }
    size_t readTerminalOnce(size_t most) { return io_.readTerminalOnce(most); }
    // ... or reads on slowly: at most `bytes` every `everyMs` milliseconds (see TerminalCapture).
    void paceOutput(size_t bytes, int everyMs) { io_.pacePipe(bytes, everyMs); }
    void paceTerminal(size_t bytes, int everyMs) { io_.paceTerminal(bytes, everyMs); }
    // Bytes the output pipe holds unread.
    size_t pendingOutput() const { return io_.pendingInPipe(); }
    // Waits until a thread of the program is blocked writing to descriptor fd (its standard
    // output, say), as the kernel shows it.
    bool blockedWriting(int fd, int timeoutMs) {
        return until(timeoutMs, [&] { return BlockedWriting(pid_, fd); });
    }
    // Waits until a thread of the program sleeps in system call `call` (SYS_openat, say), as the
    // kernel shows it.
    bool blockedIn(long call, int timeoutMs) {
        return until(timeoutMs, [&] { return SleepsInSystemCall(pid_, call); });
    }
    // Waits until the program waits for input (see BlockedReading).
    bool blockedReading(int timeoutMs) {
        return until(timeoutMs, [&] { return BlockedReading(pid_); });
    }

    // Bytes the program has read so far (see BytesRead).
    unsigned long long bytesRead() const { return BytesRead(pid_); }
    // Waits until the program has read more than `before` bytes and its main thread then sleeps:
    // it has taken what was typed since and waits in what that asked for (a device's read, say),
    // as the kernel shows it.
    bool asleepAfterReading(unsigned long long before, int timeoutMs) {
        const std::string main =
            "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/stat";
        return until(timeoutMs, [&] { return BytesRead(pid_) > before && TaskState(main) == 'S'; });
    }

    // The reader of the output pipe goes away.
    void closeOutput() { io_.closePipe(); }

    void sendSignal(int number) { kill(pid_, number); }
    // Waits until every thread of the program has stopped (after SIGSTOP), as the kernel shows it.
    bool stopped(int timeoutMs) {
        return until(timeoutMs, [&] { return AllThreadsStopped(pid_); });
    }
    pid_t pid() const { return pid_; }

    // Waits for the exit; returns the status, -signal, or -1000 on time-out.
    int wait(int timeoutMs) {
        int status = 0;
        const bool ended =
            until(timeoutMs, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) return -1000;
        exited_ = true;
        io_.drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    const std::string& terminal() const { return io_.terminal(); }
    const std::string& output() const { return io_.output(); }

private:
    template <typename Done>
    bool until(int timeoutMs, Done done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            io_.pump(10);
        }
        return true;
    }

    TerminalCapture io_;
    int input_[2] = {-1, -1};
    int error_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool exited_ = false;
    size_t cursor_ = 0;
    size_t outputCursor_ = 0;
};
