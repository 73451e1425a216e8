#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// What a running process is doing, as the kernel shows it in /proc: seen without guessing how
// long anything takes.

// Whether a thread of process pid sleeps in system call `call` (a SYS_ number) on descriptor fd
// (its first argument).
inline bool BlockedInSystemCall(pid_t pid, long call, int fd) {
    namespace fs = std::filesystem;
    char prefix[48];
    snprintf(prefix, sizeof(prefix), "%ld 0x%x ", call, unsigned(fd));
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "syscall");
        std::string line;
        if (std::getline(in, line) && line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// What descriptor fd of process pid stands for ("/dev/null", a path, "socket:[...]"), or "" when
// the descriptor is closed.
inline std::string DescriptorTarget(pid_t pid, int fd) {
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof(target));
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}
