#include "LogFileGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

LogFileGuard::~LogFileGuard() {
    if (m_fd >= 0) close(m_fd);
}

LogFileGuard::Prepared LogFileGuard::Prepare(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr && slash != path) {
        std::error_code ignored;
        std::filesystem::create_directories(std::string(path, slash), ignored);
    }
    // O_NONBLOCK: a FIFO without a reader fails at once instead of holding the run.
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd < 0) {
        // The open fails on a link, a FIFO nobody reads and a directory, among others.
        if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) return Prepared::NotAFile;
        return Prepared::Failed;
    }
    if (fstat(fd, &st) != 0) {
        close(fd);
        return Prepared::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return Prepared::NotAFile;
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return Prepared::File;
}

bool LogFileGuard::StillLeadsToTheFile(const char* path) const {
    if (m_fd < 0) return true;
    // lstat: a link now at the name is itself a different file, wherever it points.
    struct stat st;
    return lstat(path, &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}
