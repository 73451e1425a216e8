#pragma once
// Collects what passes the filters of the locatord trace service while it is alive, so tests can
// assert on exact trace texts. Starts the trace service with its start-up settings and a private
// trace directory (removed afterwards), and stops it again on destruction. Link portico.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "LbsOsaTrace.h"

namespace qxtest {

class TraceCapture {
public:
    struct Line {
        uint8_t module;
        uint8_t severity;
        std::string text;
    };

    TraceCapture() {
        char tmpl[] = "/tmp/qxtrace.XXXXXX";
        const char* dir = mkdtemp(tmpl);
        m_dir = dir != nullptr ? dir : "/tmp";
        LbsOsaTrace_DeInit();
        LbsOsaTrace_ResetConfig();
        LbsOsaTrace_UpdateTraceDir(m_dir.c_str());
        LbsOsaTrace_SetHook(&TraceCapture::Hook, this);
        LbsOsaTrace_Init();
    }
    ~TraceCapture() {
        LbsOsaTrace_SetHook(nullptr, nullptr);
        LbsOsaTrace_DeInit();
        LbsOsaTrace_ResetConfig();
        if (m_dir != "/tmp") {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::string& dir() const { return m_dir; }

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Texts traced on one module, in order.
    std::vector<std::string> texts(uint8_t module) const {
        std::vector<std::string> out;
        for (const Line& l : lines()) {
            if (l.module == module) out.push_back(l.text);
        }
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    static void Hook(void* context, uint8_t module, uint8_t severity, const char* text,
                     uint32_t length) {
        TraceCapture* self = static_cast<TraceCapture*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.push_back({module, severity, std::string(text, length)});
    }

    std::string m_dir;
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}  // namespace qxtest
