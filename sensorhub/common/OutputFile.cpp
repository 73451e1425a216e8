#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

OutputFile::~OutputFile() {
    if (fd >= 0) ::close(fd);
}

int OutputFile::Open(const std::string& path, mode_t mode) {
    if (fd >= 0) return EBUSY;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
    return fd < 0 ? errno : 0;
}

int OutputFile::Write(const void* data, size_t length) {
    if (fd < 0) return EBADF;
    const auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, p + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // a device that takes nothing would loop for ever
        done += size_t(n);
    }
    return 0;
}

int OutputFile::Close() {
    if (fd < 0) return EBADF;
    const int result = ::close(fd);
    fd = -1;
    // After EINTR the descriptor is gone on Linux, and whether the data reached the file is
    // unknown: a failure.
    return result == 0 ? 0 : errno;
}
