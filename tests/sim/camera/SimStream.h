#pragma once

#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace qxsim {

class SimCameraDevice;
struct SimFormat;

// One frame the camera is to send, as the test wants it.
struct SimFrame {
    uint32_t number = 0;
    bool shortFrame = false;   // bytes used one less than the buffer length
    int64_t reportIndex = -1;  // >= 0: the dequeue names this index instead of the real one
    uint32_t magic = 0;        // 0: the stream's own magic
    uint32_t frameStatus = 0;
    uint32_t camStatus = 0;
    uint32_t vdfStatus = 0;
};

// The capture side of one video node: the buffers the driver grants, their mappings, the queue
// of empty buffers and the queue of filled ones, and the camera's frame source. Frames wait in
// the source until the stream is on and an empty buffer is queued; each is then written into
// that buffer with its metadata record and the camera clock, and the buffer becomes readable.
// The test-facing calls may come from any thread.
class SimStream {
public:
    static constexpr uint32_t kDefaultGrant = 4;
    static constexpr uint32_t kDefaultTicksPerFrame = 9000000;  // 30 frames a second of ticks

    SimStream(int stream, std::shared_ptr<SimCameraDevice> device);
    SimStream(const SimStream&) = delete;
    SimStream& operator=(const SimStream&) = delete;

    // --- the camera, for tests
    // count frames numbered on from the last one.
    void Deliver(uint32_t count);
    // The camera loses count frame numbers before the next frame.
    void Skip(uint32_t count);
    // The next count frames carry the number of the last one again.
    void Repeat(uint32_t count = 1);
    void Script(const SimFrame& frame);
    void SetNextNumber(uint32_t number);
    // Buffers REQBUFS grants at most (0: it fails with ENOMEM).
    void SetGrant(uint32_t count);
    // Buffers are this many bytes longer than the format's frame.
    void SetExtraLength(uint32_t bytes);
    // Where the record (or the frame-number bits of a YUYV frame) and the clock are written, in
    // bytes from the frame start; -1 leaves them out. Without a call both follow the format.
    void SetLayout(int64_t recordByte, int64_t clockByte);
    void SetTicksPerFrame(uint32_t ticks);

    size_t Pending() const;
    uint64_t Written() const;
    bool Streaming() const;
    uint32_t BufferCount() const;
    uint32_t BufferLength() const;
    uint32_t FrameBytes() const;
    int64_t RecordByte() const;
    int64_t ClockByte() const;
    size_t Mapped() const;
    // When the last frame became readable.
    std::chrono::steady_clock::time_point LastWritten() const;

    // Waits, as far as real time goes, for a readable buffer or any change of the stream.
    void WaitForChange(uint64_t seenChanges, std::chrono::nanoseconds realSpan);
    uint64_t Changes() const;
    // A filled buffer waits, or the stream is off (the driver then reports an error).
    bool Readable() const;

    // --- the driver side: 0 or an errno
    int RequestBuffers(v4l2_requestbuffers& req, const SimFormat& format);
    int QueryBuffer(v4l2_buffer& buf) const;
    int QueueBuffer(const v4l2_buffer& buf);
    int DequeueBuffer(v4l2_buffer& buf);
    int StreamOn();
    int StreamOff();
    // The memory of the buffer at offset, for a mapping of length bytes.
    std::shared_ptr<std::vector<uint8_t>> Map(int64_t offset, size_t length, uint32_t* index,
                                              int* error);
    void Unmap(uint32_t index);

private:
    enum class State { kUser, kQueued, kDone };
    struct Buffer {
        std::shared_ptr<std::vector<uint8_t>> memory;
        State state = State::kUser;
        uint32_t mappings = 0;
        uint32_t bytesUsed = 0;
        int64_t reportIndex = -1;
        uint32_t sequence = 0;
    };

    void FillLocked();
    void WriteFrame(Buffer& buffer, const SimFrame& frame);
    void NotifyLocked();
    int64_t DefaultRecordByte() const;
    int64_t DefaultClockByte() const;

    const int m_stream;
    const std::shared_ptr<SimCameraDevice> m_device;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_changes = 0;

    std::vector<Buffer> m_buffers;
    std::deque<uint32_t> m_queued;
    std::deque<uint32_t> m_done;
    bool m_streaming = false;
    uint32_t m_grant = kDefaultGrant;
    uint32_t m_extraLength = 0;
    uint32_t m_bufferLength = 0;
    uint32_t m_frameBytes = 0;
    uint32_t m_lineBytes = 0;
    uint32_t m_fourcc = 0;
    bool m_layoutSet = false;
    int64_t m_recordByte = -1;
    int64_t m_clockByte = -1;
    uint32_t m_ticksPerFrame = kDefaultTicksPerFrame;

    std::deque<SimFrame> m_pending;
    uint32_t m_nextNumber = 1;
    uint64_t m_written = 0;
    uint32_t m_sequence = 0;
    std::chrono::steady_clock::time_point m_lastWritten{};
};

}  // namespace qxsim
