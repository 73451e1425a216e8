#include "LocatordHarness.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "GnssSandbox.h"

extern char** environ;

namespace gnsssim {

namespace {

using Clock = std::chrono::steady_clock;

// The daemon puts its standard error on /dev/null: a sanitizer built into it writes its reports
// to files here instead, one per process ("locatord.<pid>"), which the harness turns into test
// failures.
const char* const kReportDir = "/var/log/.gnss-sandbox/sanitizer";

// The test's own environment, with the thread sanitizer's reports sent to kReportDir (options
// given later win, so the test's own options are kept otherwise).
class DaemonEnvironment {
public:
    DaemonEnvironment() {
        std::string tsan = std::string("log_path=") + kReportDir + "/locatord";
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("TSAN_OPTIONS=", 0) == 0) {
                tsan = entry.substr(13) + ":" + tsan;
            } else {
                m_entries.push_back(entry);
            }
        }
        m_entries.push_back("TSAN_OPTIONS=" + tsan);
        for (std::string& entry : m_entries) m_pointers.push_back(&entry[0]);
        m_pointers.push_back(nullptr);
    }
    DaemonEnvironment(const DaemonEnvironment&) = delete;
    DaemonEnvironment& operator=(const DaemonEnvironment&) = delete;
    char* const* get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

// The reports the daemon's processes left, each after its file name; the files are removed.
std::string TakeSanitizerReports() {
    std::string reports;
    DIR* d = opendir(kReportDir);
    if (d == nullptr) return reports;
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string path = std::string(kReportDir) + "/" + e->d_name;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        reports += "--- " + path + "\n" + text.str();
        unlink(path.c_str());
    }
    closedir(d);
    return reports;
}

// The daemon's directories and the GPIO value as a fresh sandbox has them, so that a test never
// finds what an earlier test of the same process, or its daemon, left there (trace lines, NV
// data, configuration, firmware, modes, links).
bool ResetBoardFiles(std::string* why) {
    for (const char* dir : {"/var/log/gnss", "/etc/gnss"}) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        if (ec || mkdir(dir, 0755) != 0 || chown(dir, kLocatordUid, kLocatordUid) != 0) {
            if (why != nullptr) *why = std::string("fresh ") + dir + ": " + strerror(errno);
            return false;
        }
    }
    unlink(GNSS_SANDBOX_GPIO);
    const int fd = open(GNSS_SANDBOX_GPIO, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || close(fd) != 0 || chown(GNSS_SANDBOX_GPIO, kLocatordUid, kLocatordUid) != 0) {
        if (why != nullptr) *why = std::string("fresh " GNSS_SANDBOX_GPIO ": ") + strerror(errno);
        return false;
    }
    return true;
}

long MsSince(Clock::time_point t0) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name may hold blanks; the fields after it start behind the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t ppid = -1;
    rest >> state >> ppid;
    return ppid;
}

std::string ExeOf(pid_t pid) {
    char buf[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
}

// The command name and the state letter of the process ("" and 0 when it is gone).
std::pair<std::string, char> NameAndStateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {"", 0};
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || line.size() < close + 3)
        return {"", 0};
    return {line.substr(open + 1, close - open - 1), line[close + 2]};
}

// Children of parent that run the program (the daemon is found by what it runs, so that other
// children of the test do not count); with endedToo also one that has ended and is not reaped
// yet, known by its command name (its executable is no longer shown).
pid_t FindChildRunning(pid_t parent, const std::string& program, bool endedToo = false) {
    DIR* d = opendir("/proc");
    if (d == nullptr) return -1;
    // The kernel keeps the first 15 bytes of the program's file name as the command name.
    const std::string comm = program.substr(program.rfind('/') + 1).substr(0, 15);
    pid_t found = -1;
    while (struct dirent* e = readdir(d)) {
        char* end = nullptr;
        const long pid = strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || pid <= 0) continue;
        if (ParentOf(pid_t(pid)) != parent) continue;
        if (ExeOf(pid_t(pid)) != program &&
            !(endedToo && NameAndStateOf(pid_t(pid)) == std::make_pair(comm, 'Z'))) {
            continue;
        }
        found = pid_t(pid);
        break;
    }
    closedir(d);
    return found;
}

bool HasChild(pid_t parent) {
    DIR* d = opendir("/proc");
    if (d == nullptr) return false;
    bool found = false;
    while (struct dirent* e = readdir(d)) {
        char* end = nullptr;
        const long pid = strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || pid <= 0) continue;
        if (ParentOf(pid_t(pid)) == parent) found = true;
    }
    closedir(d);
    return found;
}

// Where the process sleeps in the kernel ("" when it runs or is gone).
std::string WaitChannelOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    std::getline(in, name);
    return name == "0" ? std::string() : name;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Fills the pipe so that its next write waits for a reader; the bytes written are counted.
bool FillPipe(int writeEnd, size_t* filled) {
    // The smallest pipe the kernel gives: fewer bytes to put in and to read back.
    fcntl(writeEnd, F_SETPIPE_SZ, 4096);
    const int flags = fcntl(writeEnd, F_GETFL);
    if (flags < 0 || fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    char chunk[4096];
    memset(chunk, '.', sizeof chunk);
    // Whole pages first, then single bytes until not even one fits.
    for (size_t size : {sizeof chunk, size_t(1)}) {
        for (;;) {
            const ssize_t n = write(writeEnd, chunk, size);
            if (n > 0) {
                *filled += size_t(n);
            } else if (n < 0 && errno == EAGAIN) {
                break;
            } else if (n < 0 && errno != EINTR) {
                return false;
            }
        }
    }
    // The started process shares this open file: its writes must wait, not fail.
    return fcntl(writeEnd, F_SETFL, flags) == 0;
}

struct InitArgs {
    const char* program;
    char* const* environment;
    int outFd;
    int uid;  // -1: the daemon runs as this process does
};

// pid 1 of the new PID namespace: runs the daemon as its child and ends with the daemon's end
// (128 + signal when a signal ended it).
int InitMain(void* arg) {
    const InitArgs* a = static_cast<const InitArgs*>(arg);
    const pid_t child = fork();
    if (child < 0) _exit(126);
    if (child == 0) {
        dup2(a->outFd, 1);
        dup2(a->outFd, 2);
        if (a->uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(a->uid)) != 0 ||
                            setuid(uid_t(a->uid)) != 0)) {
            _exit(126);
        }
        char* const argv[] = {const_cast<char*>(a->program), nullptr};
        execve(a->program, argv, a->environment);
        _exit(127);
    }
    close(a->outFd);
    int st = 0;
    while (waitpid(child, &st, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFSIGNALED(st) ? 128 + WTERMSIG(st) : WEXITSTATUS(st));
}

}  // namespace

LocatordHarness::LocatordHarness(std::string program) : m_program(RealPath(program)) {}

LocatordHarness::~LocatordHarness() {
    if (m_daemon > 0 && alive()) stop(SIGKILL, 2000);
    // A started process not drained (a test that failed before drain() or in it), and the
    // daemon it may have forked, which is then this subreaper's child.
    if (m_first > 0) {
        kill(m_first, SIGKILL);
        waitpid(m_first, nullptr, 0);
        const pid_t daemon = FindChildRunning(getpid(), m_program);
        if (daemon > 0) {
            kill(daemon, SIGKILL);
            waitpid(daemon, nullptr, 0);
        }
    }
    if (m_held >= 0) close(m_held);
    const std::string reports = TakeSanitizerReports();
    if (!reports.empty()) ADD_FAILURE() << "locatord's sanitizer reports:\n" << reports;
}

bool LocatordHarness::ready(std::string* why) {
    if (!EnterGnssSandbox(why)) return false;
    static bool boardLike = false;
    if (!boardLike) {
        // A tree under /tmp (a checkout built there) stays reachable through the new /tmp: it is
        // bound aside first and bound back at its own path afterwards.
        std::string keep;
        if (m_program.rfind("/tmp/", 0) == 0) keep = m_program.substr(0, m_program.find('/', 5));
        const std::string aside = "/var/log/.gnss-sandbox/tree";
        if (!keep.empty() && (mkdir(aside.c_str(), 0755) != 0 && errno != EEXIST)) {
            if (why != nullptr) *why = "mkdir " + aside + ": " + strerror(errno);
            return false;
        }
        if (!keep.empty() &&
            mount(keep.c_str(), aside.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            if (why != nullptr) *why = "bind " + keep + ": " + strerror(errno);
            return false;
        }
        if (mount("none", "/tmp", "tmpfs", 0, "size=4m,mode=1777") != 0) {
            if (why != nullptr) *why = std::string("tmpfs /tmp: ") + strerror(errno);
            return false;
        }
        if (!keep.empty() &&
            (mkdir(keep.c_str(), 0755) != 0 ||
             mount(aside.c_str(), keep.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)) {
            if (why != nullptr) *why = "bind back " + keep + ": " + strerror(errno);
            return false;
        }
        for (const char* path : {"/etc/gnss", "/var/log/gnss", GNSS_SANDBOX_GPIO}) {
            if (!handToDaemon(path)) {
                if (why != nullptr) *why = std::string("chown ") + path + ": " + strerror(errno);
                return false;
            }
        }
        boardLike = true;
    }
    if (!ResetBoardFiles(why)) return false;
    if ((mkdir(kReportDir, 0700) != 0 && errno != EEXIST) || !handToDaemon(kReportDir)) {
        if (why != nullptr) *why = std::string("report directory: ") + strerror(errno);
        return false;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        if (why != nullptr) *why = std::string("PR_SET_CHILD_SUBREAPER: ") + strerror(errno);
        return false;
    }
    return true;
}

bool LocatordHarness::handToDaemon(const std::string& path) {
    return chown(path.c_str(), kLocatordUid, kLocatordUid) == 0;
}

bool LocatordHarness::attachChip(const std::string& device) {
    return WriteHalConfig(device) && handToDaemon(device);
}

int LocatordHarness::connectClient(unsigned timeoutMs) {
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, "/tmp/gnss", sizeof addr.sun_path - 1);
    const auto t0 = Clock::now();
    do {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (connect(fd, reinterpret_cast<const struct sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (MsSince(t0) < long(timeoutMs));
    return -1;
}

bool LocatordHarness::readAll(int fd, unsigned timeoutMs) {
    const auto t0 = Clock::now();
    char buf[4096];
    for (;;) {
        const long left = long(timeoutMs) - MsSince(t0);
        if (left <= 0) return false;
        struct pollfd p = {fd, POLLIN, 0};
        const int r = poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        m_output.append(buf, size_t(n));
    }
}

pid_t LocatordHarness::findChildDaemon(unsigned timeoutMs) const {
    const auto t0 = Clock::now();
    const pid_t parent = m_init > 0 ? m_init : getpid();
    do {
        const pid_t pid = FindChildRunning(parent, m_program);
        if (pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (MsSince(t0) < long(timeoutMs));
    return -1;
}

pid_t LocatordHarness::startOnPipe(const int fds[2]) {
    const DaemonEnvironment environment;
    char* const argv[] = {&m_program[0], nullptr};
    const pid_t first = fork();
    if (first == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        execve(argv[0], argv, environment.get());
        _exit(127);
    }
    close(fds[1]);
    if (first < 0) close(fds[0]);
    return first;
}

bool LocatordHarness::start(unsigned timeoutMs) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t first = startOnPipe(fds);
    if (first < 0) return false;
    const bool eof = readAll(fds[0], timeoutMs);
    close(fds[0]);
    int st = 0;
    if (waitpid(first, &st, 0) == first) m_firstStatus = st;
    if (!eof) return false;
    m_daemon = findChildDaemon(timeoutMs);
    return m_daemon > 0;
}

bool LocatordHarness::startHeld() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    m_filling = 0;
    if (!FillPipe(fds[1], &m_filling)) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    const pid_t first = startOnPipe(fds);
    if (first < 0) return false;
    m_first = first;
    m_held = fds[0];
    m_output.clear();
    return true;
}

bool LocatordHarness::heldBeforeFork(unsigned timeoutMs) const {
    if (m_first <= 0) return false;
    const auto t0 = Clock::now();
    do {
        if (EndsWith(WaitChannelOf(m_first), "pipe_write") && !HasChild(m_first)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (MsSince(t0) < long(timeoutMs));
    return false;
}

bool LocatordHarness::drain(unsigned timeoutMs) {
    if (m_first <= 0 || m_held < 0) return false;
    const bool eof = readAll(m_held, timeoutMs);
    close(m_held);
    m_held = -1;
    m_output.erase(0, std::min(m_filling, m_output.size()));
    if (!eof) return false;
    int st = 0;
    if (waitpid(m_first, &st, 0) != m_first) return false;
    m_first = -1;
    m_firstStatus = st;
    // Orphaned by the started process's end, the daemon is this subreaper's child now.
    const auto t0 = Clock::now();
    do {
        m_daemon = FindChildRunning(getpid(), m_program, true);
        if (m_daemon > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (MsSince(t0) < long(timeoutMs));
    return false;
}

bool LocatordHarness::startUnderInit(unsigned timeoutMs) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const DaemonEnvironment environment;
    static InitArgs args;
    args = {m_program.c_str(), environment.get(), fds[1], -1};
    const size_t stackSize = 256 * 1024;
    std::vector<char> stack(stackSize);
    m_init = clone(InitMain, stack.data() + stackSize, CLONE_NEWPID | SIGCHLD, &args);
    close(fds[1]);
    if (m_init < 0) {
        close(fds[0]);
        return false;
    }
    const bool eof = readAll(fds[0], timeoutMs);
    close(fds[0]);
    if (!eof) return false;
    m_daemon = findChildDaemon(timeoutMs);
    if (m_daemon <= 0) return false;
    std::ifstream in("/proc/" + std::to_string(m_daemon) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("NSpid:", 0) != 0) continue;
        const size_t last = line.find_last_of(" \t");
        m_daemonNsPid = pid_t(atol(line.c_str() + last + 1));
    }
    return true;
}

int LocatordHarness::runToExit(unsigned timeoutMs, int uid) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    const DaemonEnvironment environment;
    static InitArgs args;
    args = {m_program.c_str(), environment.get(), fds[1], uid};
    const size_t stackSize = 256 * 1024;
    std::vector<char> stack(stackSize);
    const pid_t init = clone(InitMain, stack.data() + stackSize, CLONE_NEWPID | SIGCHLD, &args);
    close(fds[1]);
    if (init < 0) {
        close(fds[0]);
        return -1;
    }
    readAll(fds[0], timeoutMs);
    close(fds[0]);
    const auto t0 = Clock::now();
    int st = 0;
    for (;;) {
        const pid_t r = waitpid(init, &st, WNOHANG);
        if (r == init) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        if ((r < 0 && errno != EINTR) || MsSince(t0) > long(timeoutMs)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Still running: ending pid 1 ends the whole namespace.
    kill(init, SIGKILL);
    waitpid(init, &st, 0);
    return -1;
}

bool LocatordHarness::alive() const {
    if (m_daemon <= 0) return false;
    std::ifstream in("/proc/" + std::to_string(m_daemon) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

int LocatordHarness::stop(int signal, unsigned timeoutMs) {
    if (m_daemon <= 0) return -1;
    kill(m_daemon, signal);
    return waitForEnd(timeoutMs);
}

int LocatordHarness::waitForEnd(unsigned timeoutMs) {
    if (m_daemon <= 0) return -1;
    const pid_t waited = m_init > 0 ? m_init : m_daemon;
    const auto t0 = Clock::now();
    int st = 0;
    for (;;) {
        const pid_t r = waitpid(waited, &st, WNOHANG);
        if (r == waited) break;
        if (r < 0 && errno != EINTR) return -1;
        if (MsSince(t0) > long(timeoutMs)) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_daemon = -1;
    if (m_init > 0) {
        m_init = -1;
        // pid 1 passes on how the daemon ended; give it back in the form waitpid uses.
        if (WIFEXITED(st) && WEXITSTATUS(st) > 128) return WEXITSTATUS(st) - 128;
        return WIFEXITED(st) ? (WEXITSTATUS(st) << 8) : st;
    }
    return st;
}

bool LocatordHarness::writeTraceConfig(const std::vector<uint8_t>& everySeverity,
                                       bool allowedInfo) {
    constexpr size_t kSize = 156, kModules = 22;
    std::string file(kSize, '\0');
    memcpy(&file[0], "v.2.4.7", 7);
    file[13] = allowedInfo ? 1 : 0;  // after the 12-byte version and the flow-trace flag
    for (size_t m = 0; m < kModules; ++m) {
        const size_t at = 18 + 6 * m;
        file[at] = 2;  // to a file
        file[at + 2] = char(1024 & 0xFF);
        file[at + 3] = char(1024 >> 8);
        bool every = false;
        for (uint8_t e : everySeverity) every = every || e == m;
        file[at + 4] = char(every ? 0x1F : 0x07);
    }
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < kSize; ++i) sum += uint8_t(file[i]);
    sum = ~sum;
    for (size_t i = 0; i < 4; ++i) file[kSize - 4 + i] = char(uint8_t(sum >> (8 * i)));
    const char* const path = "/etc/gnss/GNSSLog.cfg";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!(out << file)) return false;
    }
    return handToDaemon(path);
}

bool LocatordHarness::waitForText(const std::string& path, const std::string& text,
                                  unsigned timeoutMs) {
    const auto t0 = Clock::now();
    do {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (MsSince(t0) < long(timeoutMs));
    return false;
}

std::string LocatordHarness::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace gnsssim
