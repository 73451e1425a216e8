#include "StandardDescriptors.h"

#include <fcntl.h>

#include <cerrno>

void OpenClosedStandardDescriptors() {
    // Once the lower numbers are open, open takes the very number looked at.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR | O_NOCTTY);
}
