#pragma once

#include <cstdio>

// Owns a stdio stream and closes it when it goes out of scope. close() reports whether buffered
// output reached the file, so that writers can tell a full disk from success.
class StdioFile {
public:
    StdioFile() = default;
    explicit StdioFile(FILE* f) : m_file(f) {}
    ~StdioFile() { close(); }
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    void reset(FILE* f) {
        close();
        m_file = f;
    }
    bool close() {
        if (!m_file) return true;
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok;
    }
    FILE* get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    FILE* m_file = nullptr;
};
