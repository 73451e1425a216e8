#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {
std::atomic<unsigned> g_tempCounter{0};
constexpr int kNameAttempts = 100;
}  // namespace

AtomicFileWriter::AtomicFileWriter(const char* path, bool binary) : m_path(path ? path : "") {
    if (m_path.empty()) return;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = m_path + "." + std::to_string(getpid()) + "." +
                                std::to_string(g_tempCounter.fetch_add(1)) + ".tmp";
        // 0666 lets the process umask decide the mode, as for a file made by fopen.
        const int fd =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        m_file = fdopen(fd, binary ? "wb" : "w");
        if (!m_file) {
            close(fd);
            unlink(candidate.c_str());
            return;
        }
        m_tempPath = std::move(candidate);
        return;
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

void AtomicFileWriter::discard() {
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

bool AtomicFileWriter::commit() {
    if (!m_file) return false;
    bool ok = fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
    ok = (fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (ok) ok = rename(m_tempPath.c_str(), m_path.c_str()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    m_tempPath.clear();
    // Make the rename itself durable.
    const std::string::size_type slash = m_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : m_path.substr(0, slash + 1);
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}
