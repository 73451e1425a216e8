#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BlockedWriting.h"
#include "ExecChild.h"

// Runs a program as a login shell would on its terminal: standard input and error on a
// pseudo-terminal with the kernel's default settings (line editing, signal keys, output
// processing), which is the program's controlling terminal; standard output on the same terminal,
// or into a pipe that the test reads and may close as "| head" does, or stop reading as a stalled
// consumer does. The test keeps the terminal
// open, so that its settings can be read before, during and after the run.
class TerminalRun {
public:
    // sigpipe: the disposition of SIGPIPE that the program starts with; ignored: a signal it
    // starts ignoring, as under nohup (0: none).
    TerminalRun(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env, bool outputToPipe = false,
                void (*sigpipe)(int) = SIG_DFL, int ignored = 0) {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        int out[2] = {-1, -1};
        if (outputToPipe && pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, STDIN_FILENO);
            dup2(outputToPipe ? out[1] : slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, sigpipe);
            if (ignored != 0) ::signal(ignored, SIG_IGN);
            ExecChild(program, args, env);
        }
        if (outputToPipe) {
            close(out[1]);
            pipe_ = out[0];
        }
    }
    ~TerminalRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, slave_, pipe_})
            if (fd >= 0) close(fd);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return pid_ > 0 && master_ >= 0; }

    struct termios settings() const {
        struct termios t {};
        tcgetattr(slave_, &t);
        return t;
    }

    // Types text on the terminal.
    void send(const std::string& text) { TypeOnTerminal(master_, text); }

    // Waits until text appears on the terminal after what earlier expects consumed.
    bool expect(const std::string& text, int timeoutMs) {
        return until(timeoutMs, [&] {
            const size_t at = terminal_.find(text, cursor_);
            if (at == std::string::npos) return false;
            cursor_ = at + text.size();
            return true;
        });
    }

    // Waits until the output pipe has carried n lines.
    bool readLines(size_t n, int timeoutMs) {
        return until(timeoutMs, [&] {
            size_t lines = 0;
            for (char c : output_) lines += c == '\n';
            return lines >= n;
        });
    }

    // The reader of the output pipe, or of the terminal, stops reading (it stays open): the
    // program's writes fill it.
    void stallOutput() { outputStalled_ = true; }
    void stallTerminal() { terminalStalled_ = true; }
    // Bytes the output pipe holds unread.
    size_t pendingOutput() const {
        int n = 0;
        return pipe_ >= 0 && ioctl(pipe_, FIONREAD, &n) == 0 ? size_t(n) : 0;
    }
    // Waits until a thread of the program is blocked writing to descriptor fd (its standard
    // output, say), as the kernel shows it.
    bool blockedWriting(int fd, int timeoutMs) {
        return until(timeoutMs, [&] { return BlockedWriting(pid_, fd); });
    }

    // The reader of the output pipe goes away.
    void closeOutput() {
        if (pipe_ >= 0) close(pipe_);
        pipe_ = -1;
    }

    void sendSignal(int number) { kill(pid_, number); }
    pid_t pid() const { return pid_; }

    // Waits for the exit; returns the status, -signal, or -1000 on time-out.
    int wait(int timeoutMs) {
        int status = 0;
        const bool ended =
            until(timeoutMs, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) return -1000;
        exited_ = true;
        while (pump(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    const std::string& terminal() const { return terminal_; }
    const std::string& output() const { return output_; }

private:
    template <typename Done>
    bool until(int timeoutMs, Done done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pump(10);
        }
        return true;
    }

    // Takes what the program wrote, so that it never waits on a full terminal or pipe.
    bool pump(int ms) {
        pollfd p[2] = {{terminalStalled_ ? -1 : master_, POLLIN, 0},
                       {outputStalled_ ? -1 : pipe_, POLLIN, 0}};
        if (poll(p, 2, ms) <= 0) return false;
        bool got = false;
        char buffer[4096];
        if (p[0].revents & POLLIN) {
            const ssize_t n = read(master_, buffer, sizeof(buffer));
            if (n > 0) terminal_.append(buffer, size_t(n)), got = true;
        }
        if (!outputStalled_ && (p[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(pipe_, buffer, sizeof(buffer));
            if (n > 0)
                output_.append(buffer, size_t(n)), got = true;
            else
                closeOutput();  // the program closed it
        }
        return got;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int pipe_ = -1;
    bool exited_ = false;
    bool outputStalled_ = false;
    bool terminalStalled_ = false;
    std::string terminal_;
    std::string output_;
    size_t cursor_ = 0;
};
