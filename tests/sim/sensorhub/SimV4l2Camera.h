#pragma once

#include <linux/videodev2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Model of the motion camera's V4L2 capture node as hubctl drives it: input, crop, format and
// stream parameters, user-pointer buffers filled with 10-bit Bayer frames at 30 frames per second
// (sample of pixel i of frame f: (4f + i) & 0x3FF, little-endian, lines at the chosen stride),
// the 16-bit frame counter (1, 2, ... 249, 0, 1, ...) in the upper half of "reserved", and frames
// that can be made to go missing. Open hands out a real eventfd, readable while frames wait.
class SimV4l2Camera {
public:
    static constexpr uint32_t kMaxWidth = 1280;
    static constexpr uint32_t kMaxHeight = 800;
    static constexpr unsigned kCounterPeriod = 250;

    SimV4l2Camera();
    ~SimV4l2Camera();
    SimV4l2Camera(const SimV4l2Camera&) = delete;
    SimV4l2Camera& operator=(const SimV4l2Camera&) = delete;

    int Open(int flags);
    int Close();
    int Ioctl(unsigned long request, void* arg);
    bool IsOpen() const;

    // Frames with these sequence numbers (0 = first frame after stream on) are never delivered;
    // the counter moves on as if they had been.
    void SkipFrames(const std::set<unsigned>& frames);
    // After each stream on the camera sends the frames with sequence numbers below count
    // (skipped ones count too), then falls silent.
    void SetFrameCount(unsigned count);
    // The driver answers the next STREAMOFF requests with EIO.
    void FailStreamOff(unsigned times);
    // Frames per second of the model (30 unless a test wants it faster or slower); 0 stops the
    // frames: none comes after the call returns, until a rate is set again.
    void SetFrameRate(double fps);
    // Bytes from one line to the next that the driver answers formats with; lines shorter than
    // that end in padding of 0xFF. 0: two bytes per pixel, no padding.
    void SetLineStride(uint32_t bytes);
    // Capture time of a delivered frame (sequence 0 = first after stream on) in nanoseconds, as
    // its buffer record carries it; 0 for a frame not delivered.
    uint64_t FrameTimeNs(unsigned sequence) const;

    unsigned FramesDelivered() const;
    std::vector<std::string> Requests() const;
    uint32_t Width() const;
    uint32_t Height() const;
    uint32_t CaptureMode() const;
    unsigned QueuedBuffers() const;
    bool Streaming() const;
    std::vector<uint8_t> LastExposureRequest() const;

private:
    struct Slot {
        unsigned long userptr = 0;
        uint32_t length = 0;
        bool queued = false;
    };
    void Producer();
    void Log(const std::string& text);

    mutable std::mutex mutex;
    std::condition_variable cv;
    int eventFd = -1;
    bool closing = false;
    bool streaming = false;
    std::thread producer;
    uint32_t width = 640, height = 480, pixelFormat = 0, bytesPerLine = 1280, sizeImage = 0;
    uint32_t lineStride = 0;
    std::map<unsigned, uint64_t> frameTimes;
    uint32_t captureMode = 0;
    unsigned input = 0;
    std::vector<Slot> slots;
    std::deque<unsigned> queued;
    std::deque<v4l2_buffer> done;
    unsigned sequence = 0;
    unsigned delivered = 0;
    unsigned streamOffFailures = 0;
    double frameRate = 30.0;
    unsigned frameCount = ~0u;
    std::set<unsigned> skips;
    std::vector<std::string> requests;
    std::vector<uint8_t> exposureRequest;
};
