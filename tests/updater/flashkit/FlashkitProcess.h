#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace flashkit_test {

struct ProcessResult {
    int exitStatus = -1;  // -1 when the process did not exit normally
    std::string output;
};

// Runs program with args, FLASHKIT_SIM_STATE set to stateDir (when not empty) and input on its
// standard input (closed after it: end of input), in directory workDir; collects standard output.
// With runAs at 0 or above the program runs as that user and group, without supplementary groups
// (which needs root).
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& stateDir, const std::string& input,
                                const std::string& workDir, int runAs = -1) {
    ProcessResult result;
    int in[2], out[2];
    if (pipe(in) != 0) return result;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (runAs >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(runAs)) != 0 ||
                           setuid(uid_t(runAs)) != 0)) {
            _exit(125);
        }
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        if (!stateDir.empty()) setenv("FLASHKIT_SIM_STATE", stateDir.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) {
        ssize_t ignored = write(in[1], input.data(), input.size());
        (void)ignored;
    }
    close(in[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

// A fresh directory under /tmp, removed with everything in it when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char name[] = "/tmp/flashkit_test_XXXXXX";
        if (mkdtemp(name) != nullptr) m_path = name;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Every name in dir, hidden ones included, sorted.
inline std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(dir, error)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace flashkit_test
