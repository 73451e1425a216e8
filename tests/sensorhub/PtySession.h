#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExecChild.h"

// Runs a program on a pseudo-terminal (echo off) and lets a test type lines and wait for text.
class PtySession {
public:
    PtySession(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env) {
        struct termios tio {};
        cfmakeraw(&tio);
        tio.c_lflag = ICANON;  // line input, no echo
        tio.c_oflag = 0;       // output as written
        tio.c_iflag = ICRNL;
        tio.c_cflag = CS8 | CREAD;
        tio.c_cc[VEOF] = 4;
        tio.c_cc[VMIN] = 1;
        pid_ = forkpty(&master_, nullptr, &tio, nullptr);
        if (pid_ == 0) {
            ExecChild(program, args, env);
        }
    }
    ~PtySession() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return pid_ > 0 && master_ >= 0; }
    pid_t pid() const { return pid_; }

    void send(const std::string& text) { TypeOnTerminal(master_, text); }

    // Sends the end-of-file character of the terminal.
    void sendEof() { send(std::string(1, '\x04')); }

    // Waits until text appears in the output after what earlier expects consumed.
    bool expect(const std::string& text, int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t at = output_.find(text, cursor_);
            if (at != std::string::npos) {
                cursor_ = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !pump(int(left.count()))) return false;
        }
    }

    // Collects output for ms milliseconds, however much keeps coming.
    void collect(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            pump(int(left.count()));
        }
    }

    // Output since the last expect, after waiting up to ms for more.
    std::string drain(int ms) {
        while (pump(ms)) {
        }
        return output_.substr(cursor_);
    }

    // Waits for the exit; returns the status or -1000 on time-out.
    int wait(int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pump(10);
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                // Everything the program wrote before it ended, however much the terminal still
                // holds (a loaded machine leaves more of it unread).
                while (pump(50)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
        }
        return -1000;
    }

    const std::string& output() const { return output_; }
    size_t cursor() const { return cursor_; }

private:
    bool pump(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof(buffer));
        if (n <= 0) return false;
        output_.append(buffer, size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    std::string output_;
    size_t cursor_ = 0;
};
