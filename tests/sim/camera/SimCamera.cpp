#include "SimCamera.h"

#include <sys/mman.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace qxsim {

namespace {
constexpr const char* kDevicePrefix = "/dev/video";
constexpr const char* kSysfsPrefix = "/sys/class/video4linux/video";
constexpr const char* kSysfsSuffix = "/device/interface";
constexpr unsigned kVideoMajor = 81;
// Descriptors of the model start here, clear of the process's own.
constexpr int kFirstFd = 100;

// The decimal number at the start of text, which must then end in suffix; -1 otherwise.
int numberBefore(const std::string& text, size_t start, const std::string& suffix) {
    size_t end = start;
    while (end < text.size() && end - start < 4 && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == start || text.compare(end, std::string::npos, suffix) != 0) return -1;
    return std::stoi(text.substr(start, end - start));
}
}  // namespace

std::shared_ptr<SimCameraDevice> SimCamera::AddCamera(qx::CameraModel model, int zNode, int lrNode,
                                                      int thirdNode, bool extendedExposure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = std::make_shared<SimCameraDevice>(model, extendedExposure);
    const int nodes[qx::kStreamCount] = {zNode, lrNode, thirdNode};
    for (int stream = 0; stream < qx::kStreamCount; ++stream) {
        if (nodes[stream] < 0) continue;
        m_nodes[nodes[stream]] = std::make_unique<SimVideoNode>(
            nodes[stream], qx::kInterfaceNames[model][stream], device, stream);
    }
    return device;
}

SimVideoNode& SimCamera::AddForeignNode(int index, const std::string& interfaceName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& slot = m_nodes[index];
    slot = std::make_unique<SimVideoNode>(index, interfaceName, nullptr, -1);
    return *slot;
}

SimVideoNode& SimCamera::Node(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& slot = m_nodes[index];
    if (!slot) slot = std::make_unique<SimVideoNode>(index, "", nullptr, -1);
    return *slot;
}

SimVideoNode* SimCamera::Find(int index) {
    auto it = m_nodes.find(index);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

void SimCamera::FailIoctl(const IoctlFault& fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back({fault, 0});
}

void SimCamera::FailIoctlAlways(unsigned long request, int error, int node) {
    FailIoctl({request, node, 1, UINT32_MAX, error});
}

int SimCamera::DeviceNumber(const std::string& path) {
    const std::string prefix = kDevicePrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) return -1;
    return numberBefore(path, prefix.size(), "");
}

int SimCamera::InterfaceNumber(const std::string& path) {
    const std::string prefix = kSysfsPrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) return -1;
    return numberBefore(path, prefix.size(), kSysfsSuffix);
}

int SimCamera::Fail(SimRequest& record, int error) {
    record.result = -1;
    record.error = error;
    m_log.Add(record);
    errno = error;
    return -1;
}

int SimCamera::Stat(const char* path, struct stat* st) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Stat;
    record.path = path;
    const int n = DeviceNumber(path);
    record.node = n;
    SimVideoNode* node = n >= 0 ? Find(n) : nullptr;
    if (!node || !node->exists) return Fail(record, ENOENT);
    std::memset(st, 0, sizeof *st);
    if (node->charDevice) {
        st->st_mode = S_IFCHR | 0660;
        st->st_rdev = makedev(kVideoMajor, static_cast<unsigned>(n));
    } else {
        st->st_mode = S_IFREG | 0644;
    }
    m_log.Add(record);
    return 0;
}

int SimCamera::Open(const char* path, int /*flags*/) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Open;
    record.path = path;
    OpenFile file{};
    const int device = DeviceNumber(path);
    const int interface = InterfaceNumber(path);
    if (device >= 0) {
        SimVideoNode* node = Find(device);
        record.node = device;
        if (!node || !node->exists) return Fail(record, ENOENT);
        if (!node->charDevice) return Fail(record, ENODEV);
        if (node->openErrno) return Fail(record, node->openErrno);
        file = {device, false, 0, node->Device() ? node->Device()->Generation() : 0};
    } else if (interface >= 0) {
        SimVideoNode* node = Find(interface);
        record.node = interface;
        if (!node || !node->hasInterface) return Fail(record, ENOENT);
        if (node->interfaceOpenErrno) return Fail(record, node->interfaceOpenErrno);
        file = {interface, true, 0, 0};
    } else {
        return Fail(record, ENOENT);
    }
    // The lowest free number from the base, as the kernel hands them out.
    int fd = kFirstFd;
    while (m_files.count(fd)) ++fd;
    m_files[fd] = file;
    record.result = fd;
    m_log.Add(record);
    return fd;
}

int SimCamera::Close(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Close;
    auto it = m_files.find(fd);
    if (it == m_files.end()) return Fail(record, EBADF);
    record.node = it->second.node;
    m_files.erase(it);
    m_log.Add(record);
    return 0;
}

ssize_t SimCamera::Read(int fd, void* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Read;
    auto it = m_files.find(fd);
    if (it == m_files.end()) return Fail(record, EBADF);
    OpenFile& file = it->second;
    record.node = file.node;
    SimVideoNode* node = Find(file.node);
    if (!file.interfaceFile || !node) return Fail(record, EINVAL);
    if (node->interfaceReadErrno) return Fail(record, node->interfaceReadErrno);
    const std::string& text = node->interfaceText;
    const size_t left = file.offset < text.size() ? text.size() - file.offset : 0;
    const size_t n = std::min(left, size);
    std::memcpy(data, text.data() + file.offset, n);
    file.offset += n;
    record.result = static_cast<int>(n);
    m_log.Add(record);
    return static_cast<ssize_t>(n);
}

int SimCamera::FaultFor(unsigned long request, int node) {
    for (ActiveFault& active : m_faults) {
        const IoctlFault& f = active.fault;
        if (f.request != kAnyRequest && f.request != request) continue;
        if (f.node != kAnyNode && f.node != node) continue;
        const uint32_t number = ++active.seen;
        if (number >= f.nth && number - f.nth < f.count) return f.error;
    }
    return 0;
}

int SimCamera::Ioctl(int fd, unsigned long request, void* arg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Ioctl;
    record.request = request;
    auto it = m_files.find(fd);
    if (it == m_files.end()) return Fail(record, EBADF);
    const OpenFile& file = it->second;
    record.node = file.node;
    SimVideoNode* node = Find(file.node);
    if (file.interfaceFile) return Fail(record, ENOTTY);
    if (!node) return Fail(record, ENODEV);
    if (node->Device() && node->Device()->Generation() != file.generation) {
        return Fail(record, ENODEV);
    }
    if (const int injected = FaultFor(request, file.node)) {
        // Record what the request carried even though the camera never saw it.
        SimVideoNode::Describe(request, arg, record);
        return Fail(record, injected);
    }
    const int error = node->Ioctl(request, arg, record);
    if (error) return Fail(record, error);
    if (m_clock.EventDriven()) {
        // Time now waits for the stream's reader; it is known by its dequeues and selects.
        if (request == VIDIOC_STREAMON) m_scheduler->StreamOn(node->stream);
        if (request == VIDIOC_DQBUF) m_scheduler->NoteReader(*node->stream);
    }
    m_log.Add(record);
    return 0;
}

SimStream& SimCamera::Stream(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& slot = m_nodes[index];
    if (!slot) slot = std::make_unique<SimVideoNode>(index, "", nullptr, -1);
    return *slot->stream;
}

void SimCamera::FailSelect(int error, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selectError = error;
    m_selectFailures = count;
}

SimRequestLog SimCamera::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

size_t SimCamera::Mappings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mappings.size();
}

void* SimCamera::Mmap(size_t length, int, int, int fd, off_t offset) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Mmap;
    auto it = m_files.find(fd);
    if (it == m_files.end()) {
        Fail(record, EBADF);
        return MAP_FAILED;
    }
    const OpenFile& file = it->second;
    record.node = file.node;
    SimVideoNode* node = Find(file.node);
    if (file.interfaceFile || !node ||
        (node->Device() && node->Device()->Generation() != file.generation)) {
        Fail(record, ENODEV);
        return MAP_FAILED;
    }
    uint32_t index = 0;
    int error = 0;
    auto memory = node->stream->Map(offset, length, &index, &error);
    if (!memory) {
        Fail(record, error);
        return MAP_FAILED;
    }
    void* address = memory->data();
    m_mappings.emplace(address, Mapping{node->stream, index, length, std::move(memory)});
    record.value = static_cast<int32_t>(index);
    m_log.Add(record);
    return address;
}

int SimCamera::Munmap(void* address, size_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Munmap;
    auto it = m_mappings.find(address);
    // Only whole mappings are released; anything else is a fault of the caller.
    if (it == m_mappings.end() || it->second.length != length) return Fail(record, EINVAL);
    record.value = static_cast<int32_t>(it->second.index);
    if (auto stream = it->second.stream.lock()) stream->Unmap(it->second.index);
    m_mappings.erase(it);
    m_log.Add(record);
    return 0;
}

int SimCamera::Select(int nfds, fd_set* readable, fd_set* writable, fd_set* errors,
                      timeval* timeout) {
    std::vector<int> ready;
    std::vector<std::pair<int, std::shared_ptr<SimStream>>> watched;
    SimRequest record;
    record.kind = SimRequest::Select;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_selectFailures > 0) {
            --m_selectFailures;
            return Fail(record, m_selectError);
        }
        if (nfds < 0 || nfds > FD_SETSIZE) return Fail(record, EINVAL);
        for (int fd = 0; readable && fd < nfds; ++fd) {
            if (!FD_ISSET(fd, readable)) continue;
            auto it = m_files.find(fd);
            if (it == m_files.end()) return Fail(record, EBADF);
            const OpenFile& file = it->second;
            record.node = file.node;
            SimVideoNode* node = Find(file.node);
            // Plain files are always readable, and so is a node in error (gone, or reset).
            if (file.interfaceFile || !node ||
                (node->Device() && node->Device()->Generation() != file.generation)) {
                ready.push_back(fd);
            } else {
                watched.emplace_back(fd, node->stream);
            }
        }
    }

    const int64_t span =
        timeout ? int64_t(timeout->tv_sec) * 1000000000LL + int64_t(timeout->tv_usec) * 1000LL
                : INT64_MAX / 4;
    const int64_t deadline = m_clock.NowNs(CLOCK_MONOTONIC) + span;
    for (;;) {
        std::vector<uint64_t> seen;
        for (auto& w : watched) seen.push_back(w.second->Changes());
        for (auto& w : watched) {
            if (w.second->Readable()) ready.push_back(w.first);
        }
        const int64_t left = deadline - m_clock.NowNs(CLOCK_MONOTONIC);
        if (!ready.empty() || left <= 0 || watched.empty()) break;
        if (watched.size() == 1 && m_clock.EventDriven()) {
            m_scheduler->NoteReader(*watched[0].second);
            m_scheduler->WaitSelect(*watched[0].second, seen[0], deadline);
        } else if (watched.size() == 1) {
            watched[0].second->WaitForChange(seen[0], m_clock.RealSpan(left));
        } else {
            std::this_thread::sleep_for(
                std::min(m_clock.RealSpan(left), std::chrono::nanoseconds(1000000)));
        }
    }

    if (readable) FD_ZERO(readable);
    if (writable) FD_ZERO(writable);
    if (errors) FD_ZERO(errors);
    for (int fd : ready) FD_SET(fd, readable);
    std::lock_guard<std::mutex> lock(m_mutex);
    record.result = static_cast<int>(ready.size());
    m_log.Add(record);
    return record.result;
}

void SimCamera::SleepMs(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimRequest record;
    record.kind = SimRequest::Sleep;
    record.sleepMs = ms;
    m_log.Add(record);
    if (ms > 0) m_clock.Advance(int64_t(ms) * 1000000);
}

int SimCamera::ClockGettime(clockid_t clock, timespec* ts) {
    if (!ts) {
        errno = EFAULT;
        return -1;
    }
    *ts = m_clock.Now(clock);
    if (m_clock.EventDriven()) m_scheduler->ClockRead();
    return 0;
}

void SimCamera::WaitUntil(std::condition_variable& cond, std::unique_lock<std::mutex>& lock,
                          clockid_t clock, const timespec& deadline) {
    if (m_clock.EventDriven()) {
        m_scheduler->WaitUntil(cond, lock, m_clock.MonotonicNs(clock, qx::TimespecNs(deadline)));
    } else {
        m_clock.WaitUntil(cond, lock, clock, qx::TimespecNs(deadline));
    }
}

}  // namespace qxsim
