#include "ConsoleInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

ConsoleInput::ConsoleInput(int stopFd) : stop(stopFd), previous(std::cin.rdbuf(this)) {}

ConsoleInput::~ConsoleInput() {
    std::cin.rdbuf(previous);
}

ConsoleInput::int_type ConsoleInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {stop, POLLIN, 0}};
        if (poll(p, stop >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;  // the stop shows on its descriptor
            return traits_type::eof();
        }
        if (stop >= 0 && p[1].revents != 0) return traits_type::eof();
        if (p[0].revents == 0) continue;
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n > 0) {
            setg(buffer, buffer, buffer + n);
            return traits_type::to_int_type(*gptr());
        }
        // Only a read cut short, or one of an input someone else made non-blocking, waits again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return traits_type::eof();
    }
}
