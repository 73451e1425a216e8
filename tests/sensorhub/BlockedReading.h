#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

#include "ProcessState.h"

// Whether the main thread of process pid sleeps waiting for input, as the kernel shows it in /proc
// (its state, the system call it is in and that call's first argument): in a read of descriptor 0,
// or in a poll or a select, the only calls a console makes at a prompt that sleep. A prompt seen
// waiting, without guessing how long the console takes to get there.
inline bool BlockedReading(pid_t pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    if (TaskState(task + "/stat") != 'S') return false;
    std::string line;
    std::ifstream call(task + "/syscall");
    if (!std::getline(call, line)) return false;
    const auto in = [&line](long nr, const char* first) {
        return line.rfind(std::to_string(nr) + " " + first, 0) == 0;
    };
    return in(SYS_read, "0x0 ") || in(SYS_poll, "") || in(SYS_ppoll, "") || in(SYS_select, "") ||
           in(SYS_pselect6, "");
}
