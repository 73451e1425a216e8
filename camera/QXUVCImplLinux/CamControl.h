#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataBuffer.h"
#include "DeviceIo.h"
#include "Dinghy.h"
#include "QXUVC.h"
#include "StreamStartSignal.h"

struct v4l2_buffer;

// One V4L2 video node of the camera, bound to one stream: finds its node by the USB interface
// name published in sysfs, opens it, carries extension-unit transfers and picture controls, sets
// the video format, owns the stream's mode table and what the stream needs while it runs.
class CCamControl {
public:
    static constexpr int kMaxModes = 48;
    static constexpr int kMaxVideoNodes = 64;
    static constexpr int32_t kDefaultIoctlRetries = 16;
    static constexpr int32_t kDefaultIoctlDelayMs = 9;
    static constexpr uint8_t kExtensionUnit = 2;
    static constexpr uint32_t kResetSelector = 16;
    static constexpr uint32_t kClockSelector = 23;
    static constexpr uint32_t kNoFourcc = 0xFFFFFFFFu;
    static constexpr int32_t kControlTypes = 12;
    // Capture buffers asked of the driver, the fewest that can stream, and the most accepted.
    static constexpr uint32_t kCaptureBuffers = 4;
    static constexpr uint32_t kMinCaptureBuffers = 2;
    static constexpr uint32_t kMaxCaptureBuffers = 32;
    // The largest frame the ring is sized for; the biggest mode needs a few megabytes.
    static constexpr uint64_t kMaxFrameBytes = 256u << 20;
    static constexpr int kSelectTimeoutMs = 1000;
    // Pause of a reader whose select or dequeue failed, so that a broken node is not polled hot.
    static constexpr int kFailurePauseMs = 100;

    explicit CCamControl(int32_t stream, qx::DeviceIo& io = qx::CurrentDeviceIo());
    ~CCamControl();
    CCamControl(const CCamControl&) = delete;
    CCamControl& operator=(const CCamControl&) = delete;

    bool FindNode(int32_t node);
    bool Open(int32_t node);
    bool Close();

    // Repeats a failed ioctl up to the retry count, pausing the retry delay before each repeat;
    // returns the result of the last attempt.
    int Ioctl(int fd, unsigned long request, void* arg);
    bool SetIoctlRetry(int32_t count, int32_t delayMs);
    bool GetIoctlRetry(int32_t* count, int32_t* delayMs) const;

    bool XUGet(uint32_t selector, void* data, int32_t* size);
    bool XUSet(uint32_t selector, void* data, int32_t* size);

    bool SetControl(int32_t type, int32_t mode, int32_t value);
    bool GetControl(int32_t type, int32_t* mode, int32_t* value);
    bool QueryControl(int32_t type, int32_t* minimum, int32_t* maximum, int32_t* step,
                      int32_t* defaultValue, int32_t* flags);

    bool SetFormat(int32_t width, int32_t height, int32_t frameRate, int32_t format);
    int32_t GetModes(const StreamMode** table);

    static uint32_t FormatToFourcc(int32_t format);
    static int32_t BitsPerPixel(uint32_t fourcc);
    int32_t FourccToFormat(uint32_t fourcc) const;

    // Streaming: maps the driver's capture buffers, starts the reader thread and the stream, and
    // arms the first-frame report for signal. A node that streams already is not set up again;
    // its next frame answers the new signal. A failed start undoes what it did.
    bool StartStreaming(std::shared_ptr<StreamStartSignal> signal);
    bool StopStreaming();
    void InitFrameCheck(int32_t metadataOffset, int32_t clockOffset, int32_t frameStep,
                        int32_t format, bool counted);
    bool GetFrame(uint8_t** data, int32_t* frameNumber, double* time1, double* time2,
                  uint32_t timeoutMs);
    // Sizes the frame ring for the largest frame the driver can hand out.
    bool AllocateRing();
    // Reader thread: one dequeued frame, checked, stamped and pushed into the ring; false when
    // nothing could be dequeued or the frame was incomplete.
    bool ReadFrame();
    void ReaderLoop();
    bool IsStreaming() const { return m_readerThread.joinable(); }

    int32_t Stream() const { return m_stream; }
    const std::string& DevicePath() const { return m_devicePath; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    friend struct CamControlTestPeer;

    struct MappedBuffer {
        void* start = nullptr;
        size_t length = 0;
    };

    enum class ReadResult { kDelivered, kIncomplete, kDequeueFailed };

    void BuildModeTable();
    bool XUQuery(uint32_t selector, uint8_t query, void* data, int32_t* size);
    bool ControlId(int32_t type, int32_t mode, uint32_t* id) const;
    // The reader's hand-over of its first frame to the start call that is waiting for it.
    void SignalFirstFrame();
    void ArmFirstFrame(std::shared_ptr<StreamStartSignal> signal);
    void JoinReader();
    static void ThreadEntry(CCamControl* node);
    bool SetUpStream();
    // Undoes a start that failed half way; every step is tried.
    void TearDownStream();
    bool UnmapBuffers();
    ReadResult ReadOneFrame();
    void Requeue(v4l2_buffer& buf);
    // Stamps a frame from the camera clock it carries; both times -1.0 without one.
    void FrameTimes(const uint8_t* frame, uint32_t used, double* time1, double* time2);
    void PauseAfterFailure();
    void RequestStop();

    qx::DeviceIo& m_io;
    int32_t m_stream;
    std::string m_interfaceNames[3];
    std::string m_devicePath;
    int m_fd = -1;
    int32_t m_modeCount = 0;
    StreamMode m_modes[kMaxModes] = {};
    std::vector<MappedBuffer> m_buffers;
    uint32_t m_nBuffers = 0;
    bool m_buffersRequested = false;
    bool m_streamOn = false;
    std::thread m_readerThread;
    // Read by the reader thread while the application thread sets it; set under m_stopMutex so
    // that a pausing reader cannot miss it.
    std::atomic<bool> m_stop{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCond;
    std::unique_ptr<CDataBuffer> m_ring;
    int32_t m_hostFrameCounter = 0;
    std::unique_ptr<CDinghy> m_checker;
    // The first-frame hand-over: set by the start call, used by the reader thread, both under
    // m_startGuard (taken before the signal's own mutex).
    std::mutex m_startGuard;
    std::shared_ptr<StreamStartSignal> m_start;
    bool m_wantFirstFrame = true;
    int32_t m_ioctlRetries = kDefaultIoctlRetries;
    int32_t m_ioctlDelayMs = kDefaultIoctlDelayMs;
    int32_t m_clockOffset = 0;
    double m_camClockBase = 0;
    double m_realtimeBase = -1.0;
    double m_monotonicBase = -1.0;
    uint32_t m_lastCamClock = 0;
    double m_camClockWraps = 0;
};
