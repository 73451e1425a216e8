#pragma once
// Runs the real locatord inside the test's private mount namespace (see GnssSandbox.h), as a
// board would start it: from a shell, so that it forks and detaches, or as the child of the
// first process of a new PID namespace. The test process is a child subreaper, so the detached
// daemon stays its child and is reaped here. Must be created before the process starts threads.
// As on a board, "/tmp" is a tmpfs of its own (the client socket "/tmp/gnss" lives there) and
// "/etc/gnss", "/var/log/gnss" and the GPIO value belong to the daemon's user. The daemon puts
// its standard error on /dev/null, so a thread sanitizer built into it is told to write its
// reports to files in the sandbox; the harness fails the running test on any report it finds
// when it is destroyed.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gnsssim {

// The user locatord switches to once its client socket is set up.
constexpr unsigned kLocatordUid = 1001;

class LocatordHarness {
public:
    // program: path of the locatord executable.
    explicit LocatordHarness(std::string program);
    ~LocatordHarness();
    LocatordHarness(const LocatordHarness&) = delete;
    LocatordHarness& operator=(const LocatordHarness&) = delete;

    // Enters the sandbox and becomes a subreaper; false with the reason when that fails. Each
    // call starts from fresh board files: "/etc/gnss" and "/var/log/gnss" empty and the daemon
    // user's (mode 0755), the GPIO value an empty file of that user.
    bool ready(std::string* why);

    // Starts locatord from this process. Returns once the first process has exited and the
    // detached daemon is found; false when either did not happen within the time-out.
    bool start(unsigned timeoutMs = 5000);
    // Starts locatord from this process as start() does, but with its standard output and
    // error on a pipe that is already full, so that the started process is held in its first
    // write until drain(). False when it could not be started.
    bool startHeld();
    // Whether the started process (startHeld) is blocked writing into the full pipe and has not
    // forked yet; waits up to timeoutMs for it to get there.
    bool heldBeforeFork(unsigned timeoutMs) const;
    // Reads the pipe until every writer has closed it, reaps the started process and finds the
    // daemon it forked, running or already ended. False when that did not happen in time.
    bool drain(unsigned timeoutMs);
    pid_t firstPid() const { return m_first; }

    // Starts locatord as the child of pid 1 of a new PID namespace. Returns once its opening
    // lines are read; the daemon is then that child (pid() is its pid as seen from here).
    bool startUnderInit(unsigned timeoutMs = 5000);

    // Runs locatord as the child of pid 1 of a new PID namespace (as user uid unless -1) until
    // it ends; returns its exit code, -1 when it was still running after the time-out (it is
    // then killed) or ended by a signal.
    int runToExit(unsigned timeoutMs, int uid = -1);

    // What the program printed before it closed its standard output.
    const std::string& output() const { return m_output; }
    // Exit status of the first process (as waitpid gives it); -1 when not seen.
    int firstExitStatus() const { return m_firstStatus; }
    pid_t pid() const { return m_daemon; }
    // The pid the daemon has inside its PID namespace (startUnderInit only).
    pid_t pidInNamespace() const { return m_daemonNsPid; }
    bool alive() const;

    // Sends the signal and waits for the daemon to end; returns its wait status, -1 on time-out.
    int stop(int signal, unsigned timeoutMs = 5000);
    // Waits for the daemon to end by itself; its wait status, -1 on time-out.
    int waitForEnd(unsigned timeoutMs);

    // Makes a file the daemon needs after it gave up root (a chip simulator's pty) its user's.
    static bool handToDaemon(const std::string& path);
    // Names the serial device (a chip simulator's pty) in the HAL configuration and hands it to
    // the daemon's user.
    static bool attachChip(const std::string& device);
    // Connects a client to "/tmp/gnss", retrying until the daemon listens; -1 on time-out.
    static int connectClient(unsigned timeoutMs = 3000);

    // Writes "/etc/gnss/GNSSLog.cfg" with the trace service's start-up settings (each module to
    // its own file of 1024 KiB, errors, warnings and information), except that the modules given
    // trace every severity, and private information (positions) is traced when allowedInfo is
    // set; the file belongs to the daemon's user.
    static bool writeTraceConfig(const std::vector<uint8_t>& everySeverity,
                                 bool allowedInfo = false);

    // Waits until the file contains the text; false on time-out.
    static bool waitForText(const std::string& path, const std::string& text, unsigned timeoutMs);
    static std::string readFile(const std::string& path);

private:
    bool readAll(int fd, unsigned timeoutMs);
    // Starts the daemon from this process with its standard output and error on the pipe's write
    // end, which is closed here (the read end too when the start fails).
    pid_t startOnPipe(const int fds[2]);
    pid_t findChildDaemon(unsigned timeoutMs) const;

    std::string m_program;
    std::string m_output;
    int m_firstStatus = -1;
    pid_t m_daemon = -1;
    pid_t m_init = -1;  // startUnderInit: pid 1 of the new namespace, as seen from here
    pid_t m_daemonNsPid = -1;
    pid_t m_first = -1;    // startHeld: the started process, until drain() reaps it
    int m_held = -1;       // startHeld: the pipe's read end, until drain()
    size_t m_filling = 0;  // bytes put into the pipe before the start, not the program's
};

}  // namespace gnsssim
