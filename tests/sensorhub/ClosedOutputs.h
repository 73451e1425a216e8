#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <vector>

#include "ProcessState.h"

// A program started by a shell with standard descriptors closed: the redirections that close
// them, and which they are.
struct ClosedOutputs {
    const char* redirections;
    std::vector<int> closed;

    // Every closed one stands for /dev/null in the running process pid, not for a device or file
    // the program opened.
    void expectOnNullDevice(pid_t pid) const {
        for (const int fd : closed) EXPECT_EQ(DescriptorTarget(pid, fd), "/dev/null") << fd;
    }
};

// Standard output closed, then standard output and error.
inline const std::vector<ClosedOutputs>& ClosedOutputCases() {
    static const std::vector<ClosedOutputs> cases{{">&-", {1}}, {">&- 2>&-", {1, 2}}};
    return cases;
}
