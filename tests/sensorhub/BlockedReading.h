#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

// Whether the main thread of process pid sleeps waiting for input, as the kernel shows it in /proc
// (its state, the system call it is in and that call's first argument): in a read of descriptor 0,
// or in a poll or a select, the only calls a console makes at a prompt that sleep. A prompt seen
// waiting, without guessing how long the console takes to get there.
inline bool BlockedReading(pid_t pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::string line;
    std::ifstream stat(task + "/stat");
    if (!std::getline(stat, line)) return false;
    const size_t name = line.rfind(')');
    if (name == std::string::npos || line.compare(name, 3, ") S") != 0) return false;
    std::ifstream call(task + "/syscall");
    if (!std::getline(call, line)) return false;
    const auto in = [&line](long nr, const char* first) {
        return line.rfind(std::to_string(nr) + " " + first, 0) == 0;
    };
    return in(SYS_read, "0x0 ") || in(SYS_poll, "") || in(SYS_ppoll, "") || in(SYS_select, "") ||
           in(SYS_pselect6, "");
}
