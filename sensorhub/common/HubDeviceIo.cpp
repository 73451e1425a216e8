#include "HubDeviceIo.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace {

SystemHubDeviceIo& systemIo() {
    static SystemHubDeviceIo io;
    return io;
}

std::atomic<HubDeviceIo*> installed{nullptr};

}  // namespace

HubDeviceIo& HubDeviceIo::Instance() {
    HubDeviceIo* io = installed.load();
    return io ? *io : systemIo();
}

void HubDeviceIo::Install(HubDeviceIo* io) {
    installed.store(io);
}

int SystemHubDeviceIo::Open(const char* path, int flags) {
    // Never O_CREAT: a missing node must fail, not leave a regular file under /dev.
    return ::open(path, flags | O_CLOEXEC);
}

int SystemHubDeviceIo::Close(int fd) {
    return ::close(fd);
}

int SystemHubDeviceIo::Ioctl(int fd, unsigned long request, void* arg) {
    return ::ioctl(fd, request, arg);
}

ssize_t SystemHubDeviceIo::Read(int fd, void* buffer, size_t length) {
    return ::read(fd, buffer, length);
}

bool HubDeviceIo::ReadFirstLine(const std::string& path, std::string& line) {
    std::ifstream in(path);
    if (!in) return false;
    line.clear();
    std::getline(in, line);
    return !in.bad();
}
