#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include "ProcessState.h"

// Whether a thread of process pid is blocked in a write to descriptor fd: a program stuck on an
// output that takes nothing more.
inline bool BlockedWriting(pid_t pid, int fd) {
    return BlockedInSystemCall(pid, SYS_write, fd);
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
