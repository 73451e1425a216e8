#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// In a forked child: adds env to the environment and runs program with args; 127 when it
// cannot be run.
[[noreturn]] inline void ExecChild(const std::string& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& env) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Types text on a pseudo-terminal's master side; stops at the first failed write.
inline void TypeOnTerminal(int master, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(master, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}
