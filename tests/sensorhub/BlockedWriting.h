#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Whether a thread of process pid is blocked in a write to descriptor fd, as the kernel shows it
// in /proc (the system call a sleeping thread is in, and its first argument): a program stuck on
// an output that takes nothing more, seen without guessing how long that takes.
inline bool BlockedWriting(pid_t pid, int fd) {
    namespace fs = std::filesystem;
    char prefix[32];
    snprintf(prefix, sizeof(prefix), "%ld 0x%x ", long(SYS_write), unsigned(fd));
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "syscall");
        std::string line;
        if (std::getline(in, line) && line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}
