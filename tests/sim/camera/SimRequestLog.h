#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qxsim {

// One call that reached the simulated camera, with what it carried and how it ended.
struct SimRequest {
    enum Kind { Stat, Open, Close, Read, Ioctl, Sleep, Mmap, Munmap, Select, Clock };

    Kind kind = Ioctl;
    std::string path;           // Stat, Open
    int node = -1;              // /dev/videoN number the call concerned, -1 for none
    unsigned long request = 0;  // Ioctl
    int result = 0;
    int error = 0;  // errno of a failed call

    // Extension-unit queries.
    uint8_t unit = 0;
    uint8_t selector = 0;
    uint8_t query = 0;
    uint16_t size = 0;
    // SET_CUR: the bytes sent; GET_CUR: the bytes returned.
    std::vector<uint8_t> payload;

    // VIDIOC_G_CTRL, VIDIOC_S_CTRL, VIDIOC_QUERYCTRL: the control and the value moved.
    uint32_t controlId = 0;
    int32_t value = 0;

    int sleepMs = 0;  // Sleep

    // A selector-1 write that the command channel took as a new request (not a data page).
    bool isCommand = false;

    bool ok() const { return result >= 0; }
    bool IsXU(uint8_t sel, uint8_t q) const;
};

// Everything the simulated camera was asked, in order. Reader threads add to it while tests
// read it, so every access takes the log's own lock and readers get copies.
class SimRequestLog {
public:
    SimRequestLog() = default;
    SimRequestLog(const SimRequestLog& other) {
        std::lock_guard<std::mutex> lock(other.m_mutex);
        m_requests = other.m_requests;
        m_recording = other.m_recording;
    }
    SimRequestLog& operator=(const SimRequestLog&) = delete;

    void Add(SimRequest request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recording) m_requests.push_back(std::move(request));
    }
    // Off for long runs (benchmarks) that would otherwise keep every frame's requests.
    void SetRecording(bool on) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = on;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }
    std::vector<SimRequest> All() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    std::vector<SimRequest> Where(const std::function<bool(const SimRequest&)>& match) const;
    size_t Count(const std::function<bool(const SimRequest&)>& match) const;
    std::vector<SimRequest> Ioctls(unsigned long request) const;
    // Extension-unit transfers of one selector; query 0 means reads and writes.
    std::vector<SimRequest> XU(uint8_t selector, uint8_t query = 0) const;
    // The 256-byte requests that the command channel took, in order.
    std::vector<std::vector<uint8_t>> CommandsSent() const;
    int TotalSleepMs() const;

private:
    mutable std::mutex m_mutex;
    std::vector<SimRequest> m_requests;
    bool m_recording = true;
};

}  // namespace qxsim
