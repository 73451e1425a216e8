#include "ReadFully.h"

#include <unistd.h>

#include <cerrno>

ssize_t ReadFully(int fd, void* buffer, size_t length) {
    size_t done = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (done < length) {
        const ssize_t n = ::read(fd, p + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}
