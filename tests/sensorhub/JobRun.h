#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "BlockedWriting.h"
#include "ExecChild.h"
#include "TerminalCapture.h"

// Runs a program as a job-control shell runs a job: a "shell" (a child of the test) leads a
// session whose controlling terminal is a pseudo-terminal (see TerminalCapture), and
// starts the program in a process group of its own, either holding the terminal (the foreground
// group) or in the background, as "program > log &" does. Standard input and error are on the
// terminal; standard output goes into a pipe that the test reads. While the job runs, the shell can
// take the terminal back, as it does when a job is stopped and then continued in the background.
// The job's own state (running, stopped by job control, ended) is read from /proc, so that a test
// waits on what happened, never on time.
class JobRun {
public:
    // wait's result when the job was stopped by job control instead of ending.
    static constexpr int kStopped = -2000;

    // typedAhead: text typed on the terminal before the job starts, waiting for whoever reads it.
    JobRun(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& env, bool foreground,
           const std::string& typedAhead = "") {
        if (!io_.opened()) return;
        initial_ = io_.settings();
        send(typedAhead);
        int out[2], control[2], report[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(control, O_CLOEXEC) != 0 ||
            pipe2(report, O_CLOEXEC) != 0)
            return;
        shell_ = fork();
        if (shell_ == 0) {
            close(out[0]);
            close(control[1]);
            close(report[0]);
            runShell(program, args, env, foreground, out[1], control[0], report[1]);
        }
        close(out[1]);
        close(control[0]);
        close(report[1]);
        io_.takePipe(out[0]);
        control_ = control[1];
        report_ = report[0];
        if (!receive(&job_, sizeof(job_), 20000)) job_ = -1;
    }
    ~JobRun() {
        if (job_ > 0 && !ended_) killpg(job_, SIGKILL);
        for (int* fd : {&control_, &report_}) TerminalCapture::Close(*fd);
        if (shell_ > 0) waitpid(shell_, nullptr, 0);
    }
    JobRun(const JobRun&) = delete;
    JobRun& operator=(const JobRun&) = delete;

    bool started() const { return job_ > 0; }

    // The terminal's settings before the job started, and now.
    const struct termios& initial() const { return initial_; }
    struct termios settings() const {
        return io_.settings();
    }
    // Bytes typed on the terminal that nobody has read.
    int unreadInput() const {
        int n = -1;
        ioctl(io_.slave(), FIONREAD, &n);
        return n;
    }
    // The terminal's foreground process group.
    pid_t foreground() const { return tcgetpgrp(io_.master()); }
    pid_t job() const { return job_; }

    // The job's process state as /proc shows it ('T' stopped by job control), or 0 once it is
    // gone.
    char state() const { return ProcessState(job_); }
    bool stopped() const { return state() == 'T'; }

    // Types text on the terminal.
    void send(const std::string& text) { io_.type(text); }

    // Waits until the job's output has carried n lines; false also when it is stopped first.
    bool readLines(size_t n, int timeoutMs) {
        return until(timeoutMs, [&] { return io_.outputLines() >= n; });
    }
    // Waits until text appears on the terminal; false also when the job is stopped first.
    bool expect(const std::string& text, int timeoutMs) {
        return until(timeoutMs, [&] { return io_.terminal().find(text) != std::string::npos; });
    }

    // The shell takes the terminal back: the job is in the background from then on.
    bool toBackground() {
        const char c = 'b';
        char ack = 0;
        return write(control_, &c, 1) == 1 && receive(&ack, 1, 20000) && ack == c;
    }

    // As a shell's "kill -<signal> %job": the signal to the job's process group, then SIGCONT,
    // which a stopped job needs to take it and a running one ignores.
    void kill(int signal) {
        killpg(job_, signal);
        killpg(job_, SIGCONT);
    }

    // Waits for the job's end: its exit status, -signal, kStopped when job control stopped it, or
    // -1000 on time-out.
    int wait(int timeoutMs) {
        TerminalCapture::Close(control_);  // no more commands: the shell waits for the job
        int status = 0;
        const bool reported = until(timeoutMs, [&] {
            pollfd p{report_, POLLIN, 0};
            return poll(&p, 1, 0) == 1 && receive(&status, sizeof(status), 20000);
        });
        if (!reported) return stopped() ? kStopped : -1000;
        ended_ = true;
        io_.drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    const std::string& terminal() const { return io_.terminal(); }
    const std::string& output() const { return io_.output(); }

private:
    // The shell: leads the session on the terminal, starts the job, takes the terminal back when
    // told to, then reports how the job ended.
    [[noreturn]] void runShell(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& env, bool foreground, int out,
                               int control, int report) {
        setsid();
        ioctl(io_.slave(), TIOCSCTTY, 0);
        // As an interactive shell: job control never stops the shell itself.
        for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(s, SIG_IGN);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            if (foreground) tcsetpgrp(io_.slave(), getpid());
            for (int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGPIPE}) ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            dup2(io_.slave(), STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(io_.slave(), STDERR_FILENO);
            ExecChild(program, args, env);
        }
        // Both sides set the group, as a shell does, so that neither waits for the other.
        setpgid(job, job);
        if (foreground) tcsetpgrp(io_.slave(), job);
        close(out);
        (void)!write(report, &job, sizeof(job));
        char c;
        while (read(control, &c, 1) == 1) {
            tcsetpgrp(io_.slave(), getpgrp());
            (void)!write(report, &c, 1);
        }
        int status = 0;
        waitpid(job, &status, 0);
        (void)!write(report, &status, sizeof(status));
        _exit(0);
    }

    bool receive(void* data, size_t size, int timeoutMs) {
        pollfd p{report_, POLLIN, 0};
        return poll(&p, 1, timeoutMs) == 1 && read(report_, data, size) == ssize_t(size);
    }

    // Pumps the output until done holds; false at the time-out or when the job is stopped.
    template <typename Done>
    bool until(int timeoutMs, Done done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline || stopped()) return false;
            io_.pump(10);
        }
        return true;
    }

    TerminalCapture io_;
    struct termios initial_ {};
    pid_t shell_ = -1;
    pid_t job_ = -1;
    bool ended_ = false;
    int control_ = -1;
    int report_ = -1;
};
