#include "SimStream.h"

#include <cerrno>
#include <cstring>

#include "SimCameraDevice.h"
#include "SimVideoNode.h"

namespace qxsim {

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kMagic[3] = {0x04030201, 0x08070605, 0x8A8B8C8D};
constexpr size_t kRecordBytes = 60;
constexpr size_t kYuyvBitBytes = 64;

uint32_t bitsPerPixel(uint32_t fourcc) {
    switch (fourcc) {
        case v4l2_fourcc('G', 'R', 'E', 'Y'):
            return 8;
        case v4l2_fourcc('Y', '1', '2', 'I'):
            return 24;
        case v4l2_fourcc('Y', '1', '6', 'I'):
            return 32;
        default:
            return 16;
    }
}

// The camera packs raw 10-bit colour lines and reports their width in bytes (5/4 of the pixel
// width: 2400 for 1920 pixels), so the width of an RW10 node is already its line length.
uint32_t lineBytes(const SimFormat& format) {
    if (format.fourcc == v4l2_fourcc('R', 'W', '1', '0')) return format.width;
    return format.width * bitsPerPixel(format.fourcc) / 8;
}

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t pageAligned(uint32_t n) {
    return (n + kPage - 1) / kPage * kPage;
}

bool validBuffer(const v4l2_buffer& buf) {
    return buf.type == V4L2_BUF_TYPE_VIDEO_CAPTURE && buf.memory == V4L2_MEMORY_MMAP;
}

}  // namespace

SimStream::SimStream(int stream, std::shared_ptr<SimCameraDevice> device)
    : m_stream(stream), m_device(std::move(device)) {}

void SimStream::Deliver(uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t i = 0; i < count; ++i) {
        SimFrame frame;
        frame.number = m_nextNumber++;
        m_pending.push_back(frame);
    }
    FillLocked();
}

void SimStream::Skip(uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextNumber += count;
}

void SimStream::Repeat(uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t i = 0; i < count; ++i) {
        SimFrame frame;
        frame.number = m_nextNumber - 1;
        m_pending.push_back(frame);
    }
    FillLocked();
}

void SimStream::Script(const SimFrame& frame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(frame);
    m_nextNumber = frame.number + 1;
    FillLocked();
}

void SimStream::SetNextNumber(uint32_t number) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextNumber = number;
}

void SimStream::SetGrant(uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grant = count;
}

void SimStream::SetExtraLength(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_extraLength = bytes;
}

void SimStream::SetLayout(int64_t recordByte, int64_t clockByte) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_layoutSet = true;
    m_recordByte = recordByte;
    m_clockByte = clockByte;
}

void SimStream::SetTicksPerFrame(uint32_t ticks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ticksPerFrame = ticks;
}

size_t SimStream::Pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}

uint64_t SimStream::Written() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

bool SimStream::Streaming() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streaming;
}

uint32_t SimStream::BufferCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_buffers.size());
}

uint32_t SimStream::BufferLength() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bufferLength;
}

uint32_t SimStream::FrameBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameBytes;
}

int64_t SimStream::RecordByte() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_layoutSet ? m_recordByte : DefaultRecordByte();
}

int64_t SimStream::ClockByte() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_layoutSet ? m_clockByte : DefaultClockByte();
}

size_t SimStream::Mapped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const Buffer& b : m_buffers) n += b.mappings;
    return n;
}

std::chrono::steady_clock::time_point SimStream::LastWritten() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastWritten;
}

uint64_t SimStream::Changes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changes;
}

bool SimStream::Readable() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_streaming || !m_done.empty();
}

void SimStream::WaitForChange(uint64_t seenChanges, std::chrono::nanoseconds realSpan) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, realSpan,
                       [&] { return m_changes != seenChanges || !m_streaming || !m_done.empty(); });
}

void SimStream::NotifyLocked() {
    ++m_changes;
    m_changed.notify_all();
}

int64_t SimStream::DefaultRecordByte() const {
    if (m_frameBytes == 0 || m_stream < 0 || m_stream > 2) return -1;
    // The record sits in the line appended after the image; a YUYV colour frame carries the
    // bits of its number in its last 64 bytes instead.
    if (m_stream == 2 && m_fourcc == v4l2_fourcc('Y', 'U', 'Y', 'V')) {
        return int64_t(m_frameBytes) - int64_t(kYuyvBitBytes);
    }
    return int64_t(m_frameBytes) - int64_t(m_lineBytes);
}

int64_t SimStream::DefaultClockByte() const {
    if (m_frameBytes == 0 || m_stream < 0 || m_stream > 2) return -1;
    // Depth frames end in the clock; the others carry it at byte 12.
    return m_stream == 0 ? int64_t(m_frameBytes) - 4 : 12;
}

void SimStream::WriteFrame(Buffer& buffer, const SimFrame& frame) {
    std::vector<uint8_t>& mem = *buffer.memory;
    const int64_t size = int64_t(m_bufferLength);
    const int64_t record = m_layoutSet ? m_recordByte : DefaultRecordByte();
    const int64_t clock = m_layoutSet ? m_clockByte : DefaultClockByte();
    const bool yuyvBits = m_stream == 2 && m_fourcc == v4l2_fourcc('Y', 'U', 'Y', 'V');
    if (yuyvBits && record >= 0 && record + int64_t(kYuyvBitBytes) <= size) {
        // Bit 31 - (i ^ 1) of the number in the least significant bit of luma sample i.
        for (unsigned i = 0; i < 32; ++i) {
            uint8_t& luma = mem[size_t(record) + 2 * i];
            luma = uint8_t((luma & 0xFE) | ((frame.number >> (31 - (i ^ 1))) & 1));
        }
    } else if (!yuyvBits && record >= 0 && record + int64_t(kRecordBytes) <= size &&
               m_stream >= 0 && m_stream <= 2) {
        uint8_t* r = mem.data() + record;
        putLe32(r + 0, frame.magic ? frame.magic : kMagic[m_stream]);
        putLe32(r + 4, frame.number);
        putLe32(r + 8, frame.frameStatus);
        putLe32(r + 36, frame.camStatus);
        putLe32(r + 56, frame.vdfStatus);
    }
    if (clock >= 0 && clock + 4 <= size && m_device) {
        putLe32(mem.data() + clock, m_device->AdvanceClock(m_ticksPerFrame));
    }
    buffer.bytesUsed = frame.shortFrame ? m_bufferLength - 1 : m_bufferLength;
    buffer.reportIndex = frame.reportIndex;
    buffer.sequence = m_sequence++;
}

void SimStream::FillLocked() {
    bool any = false;
    while (m_streaming && !m_pending.empty() && !m_queued.empty()) {
        const uint32_t index = m_queued.front();
        m_queued.pop_front();
        Buffer& buffer = m_buffers[index];
        WriteFrame(buffer, m_pending.front());
        m_pending.pop_front();
        buffer.state = State::kDone;
        m_done.push_back(index);
        ++m_written;
        any = true;
    }
    if (any) {
        m_lastWritten = std::chrono::steady_clock::now();
        NotifyLocked();
    }
}

int SimStream::RequestBuffers(v4l2_requestbuffers& req, const SimFormat& format) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (req.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || req.memory != V4L2_MEMORY_MMAP) return EINVAL;
    if (m_streaming) return EBUSY;
    for (const Buffer& b : m_buffers) {
        // Buffers still mapped cannot be freed.
        if (b.mappings) return EBUSY;
    }
    m_buffers.clear();
    m_queued.clear();
    m_done.clear();
    if (req.count == 0) return 0;
    if (m_grant == 0) return ENOMEM;
    const uint32_t count = std::min(req.count, m_grant);
    m_fourcc = format.fourcc;
    m_lineBytes = lineBytes(format);
    m_frameBytes = m_lineBytes * format.height;
    m_bufferLength = m_frameBytes + m_extraLength;
    m_buffers.resize(count);
    for (Buffer& b : m_buffers) {
        b.memory = std::make_shared<std::vector<uint8_t>>(m_bufferLength, uint8_t(0));
    }
    req.count = count;
    return 0;
}

int SimStream::QueryBuffer(v4l2_buffer& buf) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validBuffer(buf) || buf.index >= m_buffers.size()) return EINVAL;
    const Buffer& b = m_buffers[buf.index];
    buf.length = m_bufferLength;
    buf.m.offset = buf.index * pageAligned(m_bufferLength);
    buf.bytesused = b.state == State::kDone ? b.bytesUsed : 0;
    buf.flags = (b.mappings ? V4L2_BUF_FLAG_MAPPED : 0) |
                (b.state == State::kQueued ? V4L2_BUF_FLAG_QUEUED : 0) |
                (b.state == State::kDone ? V4L2_BUF_FLAG_DONE : 0);
    return 0;
}

int SimStream::QueueBuffer(const v4l2_buffer& buf) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validBuffer(buf) || buf.index >= m_buffers.size()) return EINVAL;
    Buffer& b = m_buffers[buf.index];
    if (b.state != State::kUser) return EINVAL;
    b.state = State::kQueued;
    m_queued.push_back(buf.index);
    FillLocked();
    return 0;
}

int SimStream::DequeueBuffer(v4l2_buffer& buf) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validBuffer(buf) || !m_streaming) return EINVAL;
    // Opened blocking, the driver would wait here; the model cannot, and says so as a
    // non-blocking file would.
    if (m_done.empty()) return EAGAIN;
    const uint32_t index = m_done.front();
    m_done.pop_front();
    Buffer& b = m_buffers[index];
    b.state = State::kUser;
    buf.index = b.reportIndex >= 0 ? static_cast<uint32_t>(b.reportIndex) : index;
    buf.bytesused = b.bytesUsed;
    buf.length = m_bufferLength;
    buf.m.offset = index * pageAligned(m_bufferLength);
    buf.sequence = b.sequence;
    buf.field = V4L2_FIELD_NONE;
    buf.flags = b.mappings ? V4L2_BUF_FLAG_MAPPED : 0;
    return 0;
}

int SimStream::StreamOn() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_buffers.empty()) return EINVAL;
    m_streaming = true;
    FillLocked();
    NotifyLocked();
    return 0;
}

int SimStream::StreamOff() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streaming = false;
    // Every buffer goes back to the application, filled or not.
    for (Buffer& b : m_buffers) b.state = State::kUser;
    m_queued.clear();
    m_done.clear();
    NotifyLocked();
    return 0;
}

std::shared_ptr<std::vector<uint8_t>> SimStream::Map(int64_t offset, size_t length, uint32_t* index,
                                                     int* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t step = pageAligned(m_bufferLength);
    if (step == 0 || offset < 0 || offset % step != 0 ||
        uint64_t(offset / step) >= m_buffers.size() || length == 0 || length > m_bufferLength) {
        *error = EINVAL;
        return nullptr;
    }
    *index = static_cast<uint32_t>(offset / step);
    Buffer& b = m_buffers[*index];
    ++b.mappings;
    return b.memory;
}

void SimStream::Unmap(uint32_t index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < m_buffers.size() && m_buffers[index].mappings > 0) --m_buffers[index].mappings;
}

}  // namespace qxsim
