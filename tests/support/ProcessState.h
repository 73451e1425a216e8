#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// What a running process is doing, as the kernel shows it in /proc: seen without guessing how
// long anything takes.

// Whether a thread of process pid sleeps in a system call whose line in /proc (the call's number,
// then its arguments) begins with prefix.
inline bool SleepsInSystemCallLine(pid_t pid, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "syscall");
        std::string line;
        if (std::getline(in, line) && line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Whether a thread of process pid sleeps in system call `call` (a SYS_ number) on descriptor fd
// (its first argument).
inline bool BlockedInSystemCall(pid_t pid, long call, int fd) {
    char prefix[48];
    snprintf(prefix, sizeof(prefix), "%ld 0x%x ", call, unsigned(fd));
    return SleepsInSystemCallLine(pid, prefix);
}

// Whether a thread of process pid sleeps in system call `call`, whatever its arguments.
inline bool SleepsInSystemCall(pid_t pid, long call) {
    return SleepsInSystemCallLine(pid, std::to_string(call) + " ");
}

// What descriptor fd of process pid stands for ("/dev/null", a path, "socket:[...]"), or "" when
// the descriptor is closed.
inline std::string DescriptorTarget(pid_t pid, int fd) {
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof(target));
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// A task's state as /proc shows it in its stat file ('T' stopped by job control), or 0 once it is
// gone.
inline char TaskState(const std::string& statPath) {
    // Read with plain calls: the process may go between the open and the read (ESRCH).
    char buffer[512];
    const int fd = open(statPath.c_str(), O_RDONLY);
    const ssize_t n = fd < 0 ? -1 : read(fd, buffer, sizeof(buffer));
    if (fd >= 0) close(fd);
    const std::string stat(buffer, n > 0 ? size_t(n) : 0);
    const size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? 0 : stat[name + 2];
}

// Bytes process pid has taken through its read calls so far, as the kernel counts them (rchar),
// or 0 when that cannot be read: it grows once the process has taken what was typed.
inline unsigned long long BytesRead(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    unsigned long long value = 0;
    while (in >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

inline char ProcessState(pid_t pid) {
    return TaskState("/proc/" + std::to_string(pid) + "/stat");
}

// Whether every thread of process pid has stopped (SIGSTOP): past the call it was in, with nothing
// more done until it is continued.
inline bool AllThreadsStopped(pid_t pid) {
    namespace fs = std::filesystem;
    std::error_code error;
    size_t threads = 0;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (TaskState((task.path() / "stat").string()) != 'T') return false;
        ++threads;
    }
    return threads > 0;
}
