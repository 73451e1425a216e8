#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DataBuffer.h"
#include "DeviceIo.h"
#include "Dinghy.h"
#include "QXUVC.h"
#include "StreamStartSignal.h"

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

    // Streaming. The start arms the first-frame report for the given signal; the capture buffers
    // and the reader thread are set up by the streaming half of the node.
    bool StartStreaming(std::shared_ptr<StreamStartSignal> signal);
    bool StopStreaming();
    void InitFrameCheck(int32_t metadataOffset, int32_t clockOffset, int32_t frameStep,
                        int32_t format, bool counted);
    bool GetFrame(uint8_t** data, int32_t* frameNumber, double* time1, double* time2,
                  uint32_t timeoutMs);

    int32_t Stream() const { return m_stream; }
    const std::string& DevicePath() const { return m_devicePath; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    friend struct CamControlTestPeer;

    struct MappedBuffer {
        void* start = nullptr;
        size_t length = 0;
    };

    void BuildModeTable();
    bool XUQuery(uint32_t selector, uint8_t query, void* data, int32_t* size);
    bool ControlId(int32_t type, int32_t mode, uint32_t* id) const;
    // The reader's hand-over of its first frame to the start call that is waiting for it.
    void SignalFirstFrame();
    void JoinReader();

    qx::DeviceIo& m_io;
    int32_t m_stream;
    std::string m_interfaceNames[3];
    std::string m_devicePath;
    int m_fd = -1;
    int32_t m_modeCount = 0;
    StreamMode m_modes[kMaxModes] = {};
    std::vector<MappedBuffer> m_buffers;
    uint32_t m_nBuffers = 0;
    std::thread m_readerThread;
    // Read by the reader thread while the application thread sets it.
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CDataBuffer> m_ring;
    int32_t m_hostFrameCounter = 0;
    std::unique_ptr<CDinghy> m_checker;
    // Set by the start call, read by the reader thread: accessed atomically.
    std::shared_ptr<StreamStartSignal> m_start;
    std::atomic<bool> m_wantFirstFrame{true};
    int32_t m_ioctlRetries = kDefaultIoctlRetries;
    int32_t m_ioctlDelayMs = kDefaultIoctlDelayMs;
    int32_t m_clockOffset = 0;
    double m_camClockBase = 0;
    double m_realtimeBase = -1.0;
    double m_monotonicBase = -1.0;
    uint32_t m_lastCamClock = 0;
    double m_camClockWraps = 0;
};
