#pragma once

#include <sys/types.h>

#include <string>

// The narrow point where the sensor-hub tools meet the kernel: every call that touches a hub node
// (or, for hubctl, a capture node) goes through the installed instance, whose default makes the
// real system call. A replacement must hand out descriptors that poll and epoll accept, so
// readiness waits stay real calls.
class HubDeviceIo {
public:
    virtual ~HubDeviceIo() = default;

    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual ssize_t Read(int fd, void* buffer, size_t length) = 0;
    // First line of a small text file (sysfs attributes), without its newline; false when the
    // file cannot be read.
    virtual bool ReadFirstLine(const std::string& path, std::string& line);

    // The instance in use; the system one unless a test installed another.
    static HubDeviceIo& Instance();
    // Installs io (not owned) in place of the current instance; null restores the system one.
    static void Install(HubDeviceIo* io);
};

// The real system calls.
class SystemHubDeviceIo : public HubDeviceIo {
public:
    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    ssize_t Read(int fd, void* buffer, size_t length) override;
};
