#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExecChild.h"

// Runs a program whose standard input is a pipe that stays open and empty for the whole run (as
// in "sleep 3 | program"), with standard output and error captured together.
struct PipeRun {
    int status = -1000;  // exit status, -signal, or -1000 when it did not end in time
    std::string output;

    PipeRun(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, int timeoutMs = 5000) {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            ExecChild(program, args, env);
        }
        close(in[0]);
        close(out[1]);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof(buffer));
            if (n <= 0) break;  // the program and its children closed their output
            output.append(buffer, size_t(n));
        }
        // The output ends when the program closes it; its exit may come a moment later.
        int raw = 0;
        pid_t ended = 0;
        while (pid > 0 && (ended = waitpid(pid, &raw, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            usleep(1000);
        if (ended == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
        } else if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
        }
        close(out[0]);
        close(in[1]);
    }
};
