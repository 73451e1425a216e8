#pragma once

#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace qx {

// Every system call by which the transport reaches a camera goes through this interface, so that
// tests can put a model of the camera in place of the kernel. Each operation behaves like the
// system call of the same name: -1 (or MAP_FAILED) with errno set on failure.
class DeviceIo {
public:
    virtual ~DeviceIo() = default;

    virtual int Stat(const char* path, struct stat* st) = 0;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    virtual ssize_t Read(int fd, void* data, size_t size) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void* Mmap(size_t length, int prot, int flags, int fd, off_t offset) = 0;
    virtual int Munmap(void* address, size_t length) = 0;
    virtual int Select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors,
                       timeval* timeout) = 0;
    virtual void SleepMs(int ms) = 0;
    virtual int ClockGettime(clockid_t clock, timespec* ts) = 0;

    // Waits on cond, whose mutex lock holds, until it is notified or clock (CLOCK_REALTIME or
    // CLOCK_MONOTONIC) reaches deadline; it may also return early, so callers test their
    // condition and the clock again. Timed waits of the transport go through here so that a
    // model of the camera can run them on its own clock.
    virtual void WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                           clockid_t clock, const timespec& deadline);
};

// Nanoseconds of ts, and the timespec of a nanosecond count.
int64_t TimespecNs(const timespec& ts);
timespec NsTimespec(int64_t ns);

// The real system calls.
DeviceIo& SystemDeviceIo();

// The backend that transports created from now on use; the system calls unless another one was
// installed. Objects keep the backend they were created with.
DeviceIo& CurrentDeviceIo();

// Installs io for transports created later; null restores the system calls. The caller keeps io
// alive as long as any object created with it.
void SetDeviceIo(DeviceIo* io);

}  // namespace qx
