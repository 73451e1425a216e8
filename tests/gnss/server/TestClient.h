#pragma once
// A client of locatord's socket with framing of its own (not the daemon's codec): frames of
// magic 0xA53C7E5A, command, request id, length, payload and an XOR check byte. Reads are
// strict: a byte stream that is not a sequence of whole, intact frames is remembered as garbage.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace gnsstest {

using Bytes = std::vector<uint8_t>;

struct Frame {
    uint32_t command;
    uint32_t requestId;
    Bytes payload;
    Bytes raw;  // the whole frame as received, header to check byte
    // GNSS_SOCKET_STATUS: the status code.
    uint32_t status() const {
        uint32_t v = 0xFFFFFFFFu;
        if (payload.size() == 4) memcpy(&v, payload.data(), 4);
        return v;
    }
};

constexpr uint32_t kStatusCommand = 59;

inline void PutLe(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// A payload of little-endian fields (value, width in bytes), zero-filled to size.
inline Bytes Le(std::initializer_list<std::pair<uint32_t, size_t>> fields, size_t size) {
    Bytes b;
    for (const auto& f : fields)
        for (size_t i = 0; i < f.second; ++i) b.push_back(uint8_t(f.first >> (8 * i)));
    b.resize(size, 0);
    return b;
}

// Frame with the given length field (normally the payload size) and a correct check byte.
inline Bytes MakeFrame(uint32_t command, uint32_t requestId, const Bytes& payload,
                       std::optional<uint32_t> lengthField = std::nullopt) {
    Bytes f;
    PutLe(&f, 0xA53C7E5Au);
    PutLe(&f, command);
    PutLe(&f, requestId);
    PutLe(&f, lengthField ? *lengthField : uint32_t(payload.size()));
    f.insert(f.end(), payload.begin(), payload.end());
    uint8_t x = 0;
    for (uint8_t b : f) x ^= b;
    f.push_back(x);
    return f;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class TestClient {
public:
    explicit TestClient(int fd) : m_fd(fd) {}
    ~TestClient() { closeNow(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    int fd() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    void closeNow() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

    bool sendBytes(const Bytes& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += size_t(n);
        }
        return true;
    }
    bool send(uint32_t command, uint32_t requestId, const Bytes& payload = {}) {
        return sendBytes(MakeFrame(command, requestId, payload));
    }

    // Next whole frame, or nothing when none is complete within the time.
    std::optional<Frame> read(unsigned timeoutMs = 2000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (std::optional<Frame> f = takeFrame()) return f;
            if (m_garbage || !fill(until)) return std::nullopt;
        }
    }
    // The status frame answering a command, skipping nothing: the next frame must be it.
    std::optional<Frame> readStatus(unsigned timeoutMs = 2000) {
        std::optional<Frame> f = read(timeoutMs);
        if (f && f->command != kStatusCommand) m_garbage = true;
        return f && f->command == kStatusCommand ? f : std::nullopt;
    }
    // GNSS_SOCKET_REGISTER_CLIENT (capability and service masks): its status. Every registration
    // but a granted test-mode one also brings the host capability reply (request id 1), before or
    // after the status; it is read here too. Any other frame is garbage.
    uint32_t registerClient(uint32_t requestId, uint32_t capabilities, uint32_t services = 0,
                            unsigned timeoutMs = 3000) {
        Bytes payload;
        PutLe(&payload, capabilities);
        PutLe(&payload, services);
        payload.resize(112, 0);
        if (!send(61, requestId, payload)) return ~0u;
        std::optional<uint32_t> status;
        bool reply = false;
        while (!status || (!reply && !(*status == 0 && (capabilities & 0x1u) != 0))) {
            std::optional<Frame> f = read(timeoutMs);
            if (!f) return ~0u;
            if (f->command == kStatusCommand && f->requestId == requestId && !status) {
                status = f->status();
            } else if (f->command == 62 && f->requestId == 1 && !reply) {
                reply = true;
            } else {
                m_garbage = true;
                return ~0u;
            }
        }
        return *status;
    }
    // True when the server closed the connection within the time, after whole frames only.
    bool waitClosed(unsigned timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_eof) {
            if (!fill(until)) return m_eof;
        }
        while (takeFrame()) {
        }
        return m_eof;
    }
    // Bytes that did not form whole, intact frames.
    bool garbage() {
        takeAll();
        return m_garbage || (m_eof && !m_buffer.empty());
    }
    size_t pendingBytes() const { return m_buffer.size(); }

private:
    void takeAll() {
        while (takeFrame()) {
        }
    }
    std::optional<Frame> takeFrame() {
        if (m_buffer.size() < 17) return std::nullopt;
        uint32_t h[4];
        memcpy(h, m_buffer.data(), sizeof h);
        if (h[0] != 0xA53C7E5Au || h[3] > (1u << 20)) {
            m_garbage = true;
            return std::nullopt;
        }
        const size_t total = 17 + size_t(h[3]);
        if (m_buffer.size() < total) return std::nullopt;
        uint8_t x = 0;
        for (size_t i = 0; i + 1 < total; ++i) x ^= m_buffer[i];
        if (x != m_buffer[total - 1]) {
            m_garbage = true;
            return std::nullopt;
        }
        Frame f{h[1], h[2], Bytes(m_buffer.begin() + 16, m_buffer.begin() + long(total) - 1),
                Bytes(m_buffer.begin(), m_buffer.begin() + long(total))};
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(total));
        return f;
    }
    // Reads what arrives before the time is up; false on time-out or end of stream.
    bool fill(std::chrono::steady_clock::time_point until) {
        if (m_fd < 0 || m_eof) return false;
        const long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   until - std::chrono::steady_clock::now())
                                   .count());
        if (left <= 0) return false;
        struct pollfd p = {m_fd, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) return false;
        uint8_t buf[4096];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_buffer.insert(m_buffer.end(), buf, buf + n);
        return true;
    }

    int m_fd;
    Bytes m_buffer;
    bool m_eof = false;
    bool m_garbage = false;
};

// Frames read while a test waited for another, kept (whichever client read them) until the test
// asks for them.
class FrameBacklog {
public:
    // The status answering request id; other frames that come first are kept. ~0u when none
    // came in time.
    uint32_t statusOf(TestClient& c, uint32_t id, unsigned ms) {
        for (;;) {
            std::optional<Frame> f = c.read(ms);
            if (!f) return ~0u;
            if (f->command == kStatusCommand && f->requestId == id) return f->status();
            m_kept.push_back(*f);
        }
    }
    // The next frame of that command, from those kept or still to come.
    std::optional<Frame> next(TestClient& c, uint32_t command, unsigned ms) {
        for (size_t i = 0; i < m_kept.size(); ++i) {
            if (m_kept[i].command == command) {
                Frame f = m_kept[i];
                m_kept.erase(m_kept.begin() + long(i));
                return f;
            }
        }
        for (;;) {
            std::optional<Frame> f = c.read(ms);
            if (!f || f->command == command) return f;
            m_kept.push_back(*f);
        }
    }
    // The first frame kept, if any.
    std::optional<Frame> takeFirst() {
        if (m_kept.empty()) return std::nullopt;
        Frame f = m_kept.front();
        m_kept.erase(m_kept.begin());
        return f;
    }
    void clear() { m_kept.clear(); }

private:
    std::vector<Frame> m_kept;
};

}  // namespace gnsstest
