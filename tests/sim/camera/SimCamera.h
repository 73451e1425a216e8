#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceIo.h"
#include "InterfaceNames.h"
#include "SimCameraDevice.h"
#include "SimClock.h"
#include "SimRequestLog.h"
#include "SimScheduler.h"
#include "SimStream.h"
#include "SimVideoNode.h"

namespace qxsim {

// The simulated video bus that the transport talks to in place of the kernel: the /dev/videoN
// nodes with their sysfs interface files, the cameras behind them, open files, capture buffers
// and their mappings, every request in a log, and faults injected on demand. Pauses are recorded,
// not slept: they move the simulated clocks on (see SimClock). With an event-driven clock, waits
// of the transport move time on only when the device has nothing left to do (see SimScheduler).
class SimCamera : public qx::DeviceIo {
public:
    static constexpr unsigned long kAnyRequest = 0;
    static constexpr int kAnyNode = -1;

    // Fails matching ioctls number nth to nth + count - 1 (counted from 1 since the fault was
    // added) with error.
    struct IoctlFault {
        unsigned long request = kAnyRequest;
        int node = kAnyNode;
        uint32_t nth = 1;
        uint32_t count = 1;
        int error = EIO;
    };

    SimCamera() = default;
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    // A camera of the model with its Z, Left-Right and Third interfaces at the given
    // /dev/video numbers (a negative number leaves that interface out).
    std::shared_ptr<SimCameraDevice> AddCamera(qx::CameraModel model, int zNode, int lrNode,
                                               int thirdNode, bool extendedExposure = true);
    // A node that is no camera's, such as a webcam; its text is its interface name.
    SimVideoNode& AddForeignNode(int index, const std::string& interfaceName);
    // Any node, for odd interface names; it belongs to no camera.
    SimVideoNode& Node(int index);
    bool HasNode(int index) const { return m_nodes.count(index) != 0; }
    void RemoveNode(int index) { m_nodes.erase(index); }

    void FailIoctl(const IoctlFault& fault);
    // Shorthand: every matching ioctl fails from now on.
    void FailIoctlAlways(unsigned long request, int error, int node = kAnyNode);
    void ClearFaults() { m_faults.clear(); }

    // The capture side of node index (the node must exist).
    SimStream& Stream(int index);
    SimClock& Clock() { return m_clock; }
    // Moves an event-driven clock on.
    SimScheduler& Scheduler() { return *m_scheduler; }
    // The next count selects fail with error.
    void FailSelect(int error, uint32_t count = UINT32_MAX);

    // Only while no reader thread runs; Snapshot() may be taken at any time.
    SimRequestLog& Log() { return m_log; }
    SimRequestLog Snapshot() const;
    size_t Mappings() const;
    // Files open now (device nodes and interface files).
    size_t OpenFiles() const { return m_files.size(); }

    int Stat(const char* path, struct stat* st) override;
    int Open(const char* path, int flags) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* data, size_t size) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    void* Mmap(size_t length, int prot, int flags, int fd, off_t offset) override;
    int Munmap(void* address, size_t length) override;
    int Select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors,
               timeval* timeout) override;
    void SleepMs(int ms) override;
    int ClockGettime(clockid_t clock, timespec* ts) override;
    void WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                   clockid_t clock, const timespec& deadline) override;

private:
    struct OpenFile {
        int node;
        bool interfaceFile;
        size_t offset = 0;
        uint32_t generation = 0;  // of the camera when the device node was opened
    };
    struct ActiveFault {
        IoctlFault fault;
        uint32_t seen = 0;
    };
    struct Mapping {
        std::weak_ptr<SimStream> stream;
        uint32_t index;
        size_t length;
        std::shared_ptr<std::vector<uint8_t>> memory;
    };

    // Parses "/dev/videoN" or the sysfs interface path of node N; -1 when it is neither.
    static int DeviceNumber(const std::string& path);
    static int InterfaceNumber(const std::string& path);
    SimVideoNode* Find(int index);
    int FaultFor(unsigned long request, int node);
    int Fail(SimRequest& record, int error);

    mutable std::mutex m_mutex;
    std::map<int, std::unique_ptr<SimVideoNode>> m_nodes;
    std::map<int, OpenFile> m_files;
    std::vector<ActiveFault> m_faults;
    int m_selectError = 0;
    uint32_t m_selectFailures = 0;
    std::multimap<void*, Mapping> m_mappings;
    SimRequestLog m_log;
    SimClock m_clock;
    const std::shared_ptr<SimScheduler> m_scheduler = std::make_shared<SimScheduler>(m_clock);
};

// Installs a device-I/O backend for the transports created while it lives.
class ScopedDeviceIo {
public:
    explicit ScopedDeviceIo(qx::DeviceIo& io) { qx::SetDeviceIo(&io); }
    ~ScopedDeviceIo() { qx::SetDeviceIo(nullptr); }
    ScopedDeviceIo(const ScopedDeviceIo&) = delete;
    ScopedDeviceIo& operator=(const ScopedDeviceIo&) = delete;
};

}  // namespace qxsim
