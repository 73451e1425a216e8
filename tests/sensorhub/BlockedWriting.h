#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include "ProcessState.h"

// Whether a thread of process pid is blocked in a write to descriptor fd: a program stuck on an
// output that takes nothing more.
inline bool BlockedWriting(pid_t pid, int fd) {
    return BlockedInSystemCall(pid, SYS_write, fd);
}
