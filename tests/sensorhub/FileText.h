#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

// Waits until the file holds text (an output file fills as the program's buffer is flushed, a
// hub's request log as the hub is asked); false after half a minute without it.
inline bool WaitForFileText(const std::string& path, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path, std::ios::binary);
        const std::string content(std::istreambuf_iterator<char>(in), {});
        if (content.find(text) != std::string::npos) return true;
        usleep(20000);
    }
    return false;
}
