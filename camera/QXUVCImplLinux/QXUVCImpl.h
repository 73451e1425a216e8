#pragma once

#include <atomic>
#include <cstdint>

#include "CamControl.h"
#include "DeviceIo.h"
#include "QXUVC.h"

// The Linux transport: up to three video nodes, one per stream, created when first needed.
class CQXUVC : public QXUVC {
public:
    static constexpr int kStreams = 3;
    static constexpr int kStartTimeoutMs = 6000;

    explicit CQXUVC(qx::DeviceIo& io = qx::CurrentDeviceIo());
    ~CQXUVC() override;
    CQXUVC(const CQXUVC&) = delete;
    CQXUVC& operator=(const CQXUVC&) = delete;

    bool OpenStream(int32_t stream, int32_t node, int32_t width, int32_t height, int32_t frameRate,
                    int32_t format, bool paired) override;
    bool OpenStreamAnyNode(int32_t stream, int32_t node, int32_t width, int32_t height,
                           int32_t frameRate, int32_t format, bool paired) override;
    bool Open(int32_t unused, bool lrOnly) override;
    bool OpenNodes(int32_t lrNode, int32_t thirdNode) override;
    bool Close() override;
    bool IsModeSupported(int32_t stream, const StreamMode* mode, int32_t node) override;
    int32_t GetModes(int32_t stream, const StreamMode** table, int32_t node) override;
    bool XURead(uint32_t selector, void* data, int32_t* size) override;
    bool XUWrite(uint32_t selector, void* data, int32_t* size) override;
    bool SendCommand(void* request, void* reply) override;
    uint32_t GetNextSequenceNumber() override;
    bool SetControl(int32_t stream, int32_t type, int32_t mode, int32_t value) override;
    bool GetControl(int32_t stream, int32_t type, int32_t* mode, int32_t* value) override;
    bool QueryControl(int32_t stream, int32_t type, int32_t* minimum, int32_t* maximum,
                      int32_t* step, int32_t* defaultValue, int32_t* flags) override;
    bool StartStreaming(int32_t mask) override;
    bool GetFrame(int32_t stream, uint8_t** data, int32_t* frameNumber, double* time1,
                  double* time2, int32_t timeoutMs) override;
    bool StopStreaming() override;
    void SetBlock(bool block) override;
    void SetUpFrameChecks(int32_t lrOffset, int32_t zOffset, int32_t thirdOffset,
                          int32_t thirdFormat, bool thirdCounted, int32_t thirdStep,
                          int32_t zClockOffset) override;
    bool SetIoctlRetry(int32_t count, int32_t delayMs) override;
    bool GetIoctlRetry(int32_t* count, int32_t* delayMs) override;
    void Reserved(bool flag) override;

    // The stream's node, null until it is first needed.
    CCamControl* Node(int32_t stream) const;

private:
    static bool ValidStream(int32_t stream) { return stream >= 0 && stream < kStreams; }
    CCamControl* CreateNode(int32_t stream);
    // The Left-Right node when extension-unit and command traffic may pass, else null.
    CCamControl* ChannelNode() const;
    // The stream's node when control traffic may pass, else null.
    CCamControl* ControlNode(int32_t stream) const;

    qx::DeviceIo& m_io;
    CCamControl* m_camControl[kStreams] = {nullptr, nullptr, nullptr};
    // Plain counters in spirit; atomic because other threads may use the transport while a
    // stream start holds it blocked.
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<bool> m_block{false};
};
