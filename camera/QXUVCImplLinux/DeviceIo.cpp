#include "DeviceIo.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace qx {
namespace {

class SystemIo final : public DeviceIo {
public:
    int Stat(const char* path, struct stat* st) override { return ::stat(path, st); }
    int Open(const char* path, int flags) override { return ::open(path, flags); }
    int Close(int fd) override { return ::close(fd); }
    ssize_t Read(int fd, void* data, size_t size) override { return ::read(fd, data, size); }
    int Ioctl(int fd, unsigned long request, void* arg) override {
        return ::ioctl(fd, request, arg);
    }
    void* Mmap(size_t length, int prot, int flags, int fd, off_t offset) override {
        return ::mmap(nullptr, length, prot, flags, fd, offset);
    }
    int Munmap(void* address, size_t length) override { return ::munmap(address, length); }
    int Select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors,
               timeval* timeout) override {
        return ::select(nfds, readable, writable, errors, timeout);
    }
    void SleepMs(int ms) override {
        if (ms <= 0) return;
        timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
        // A signal must not shorten the pause between two attempts.
        const int saved = errno;
        while (::nanosleep(&ts, &ts) == -1 && errno == EINTR) {
        }
        errno = saved;
    }
    int ClockGettime(clockid_t clock, timespec* ts) override { return ::clock_gettime(clock, ts); }
};

std::atomic<DeviceIo*> g_installed{nullptr};

}  // namespace

void DeviceIo::WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                         clockid_t clock, const timespec& deadline) {
    const std::chrono::nanoseconds at(TimespecNs(deadline));
    if (clock == CLOCK_REALTIME) {
        cond.wait_until(lock,
                        std::chrono::system_clock::time_point(
                            std::chrono::duration_cast<std::chrono::system_clock::duration>(at)));
        return;
    }
    // Any other clock: wait for the time that is left on it.
    timespec now{};
    if (ClockGettime(clock, &now) != 0) return;
    const int64_t left = TimespecNs(deadline) - TimespecNs(now);
    if (left > 0) cond.wait_for(lock, std::chrono::nanoseconds(left));
}

int64_t TimespecNs(const timespec& ts) {
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

timespec NsTimespec(int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000L;
        ts.tv_sec -= 1;
    }
    return ts;
}

DeviceIo& SystemDeviceIo() {
    static SystemIo io;
    return io;
}

DeviceIo& CurrentDeviceIo() {
    DeviceIo* io = g_installed.load();
    return io ? *io : SystemDeviceIo();
}

void SetDeviceIo(DeviceIo* io) {
    g_installed.store(io);
}

}  // namespace qx
