#include "QXUVCImpl.h"

#include <log4cxx/logger.h>

#include <memory>

namespace {
log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QX");

constexpr int kCommandBytes = 256;
constexpr uint32_t kCommandSelector = 1;
constexpr int kSettleAfterCreateMs = 100;
}  // namespace

QXUVC* CreateQXUVC() {
    CQXUVC* transport = new CQXUVC();
    // Give a camera that was just enumerated time to settle before the first request.
    qx::CurrentDeviceIo().SleepMs(kSettleAfterCreateMs);
    return transport;
}

void DeleteQXUVC(QXUVC* transport) {
    delete transport;
}

CQXUVC::CQXUVC(qx::DeviceIo& io) : m_io(io) {
    LOG4CXX_TRACE(logger, "Construct QXUVC");
}

CQXUVC::~CQXUVC() {
    Close();
    LOG4CXX_TRACE(logger, "Destruct QXUVC");
}

CCamControl* CQXUVC::Node(int32_t stream) const {
    return ValidStream(stream) ? m_camControl[stream] : nullptr;
}

CCamControl* CQXUVC::CreateNode(int32_t stream) {
    if (!m_camControl[stream]) m_camControl[stream] = new CCamControl(stream, m_io);
    return m_camControl[stream];
}

CCamControl* CQXUVC::ChannelNode() const {
    return m_block ? nullptr : m_camControl[kStreamLeftRight];
}

CCamControl* CQXUVC::ControlNode(int32_t stream) const {
    return (m_block || !ValidStream(stream)) ? nullptr : m_camControl[stream];
}

bool CQXUVC::OpenStream(int32_t stream, int32_t node, int32_t width, int32_t height,
                        int32_t frameRate, int32_t format, bool /*paired*/) {
    if (!ValidStream(stream)) return false;
    CCamControl* control = CreateNode(stream);
    if (!control->Open(node)) return false;
    return control->SetFormat(width, height, frameRate, format);
}

bool CQXUVC::OpenStreamAnyNode(int32_t stream, int32_t /*node*/, int32_t width, int32_t height,
                               int32_t frameRate, int32_t format, bool paired) {
    return OpenStream(stream, kNodeByName, width, height, frameRate, format, paired);
}

bool CQXUVC::Open(int32_t /*unused*/, bool lrOnly) {
    if (!m_camControl[kStreamLeftRight]) {
        if (!CreateNode(kStreamLeftRight)->Open(kNodeByName)) return false;
    }
    if (lrOnly || m_camControl[kStreamThird]) return true;
    return CreateNode(kStreamThird)->Open(kNodeByName);
}

bool CQXUVC::OpenNodes(int32_t lrNode, int32_t thirdNode) {
    if (!m_camControl[kStreamLeftRight]) {
        if (!CreateNode(kStreamLeftRight)->Open(lrNode)) return false;
    }
    if (thirdNode == kNodeNone || m_camControl[kStreamThird]) return true;
    return CreateNode(kStreamThird)->Open(thirdNode);
}

bool CQXUVC::Close() {
    for (CCamControl*& control : m_camControl) {
        if (!control) continue;
        control->Close();
        delete control;
        control = nullptr;
    }
    return true;
}

bool CQXUVC::IsModeSupported(int32_t stream, const StreamMode* mode, int32_t node) {
    if (!mode) return false;
    const StreamMode* table = nullptr;
    const int32_t rows = GetModes(stream, &table, node);
    for (int32_t i = 0; table && i < rows; ++i) {
        const StreamMode& row = table[i];
        if (row.format == mode->format && row.width == mode->width && row.height == mode->height &&
            row.frameRate == mode->frameRate) {
            return true;
        }
    }
    return false;
}

int32_t CQXUVC::GetModes(int32_t stream, const StreamMode** table, int32_t node) {
    if (!ValidStream(stream)) return 0;
    if (!m_camControl[stream]) {
        if (!CreateNode(stream)->Open(node)) return 0;
    }
    return m_camControl[stream]->GetModes(table);
}

bool CQXUVC::XURead(uint32_t selector, void* data, int32_t* size) {
    CCamControl* control = ChannelNode();
    return control && control->XUGet(selector, data, size);
}

bool CQXUVC::XUWrite(uint32_t selector, void* data, int32_t* size) {
    CCamControl* control = ChannelNode();
    return control && control->XUSet(selector, data, size);
}

bool CQXUVC::SendCommand(void* request, void* reply) {
    CCamControl* control = ChannelNode();
    if (!control || !request || !reply) return false;
    int32_t size = kCommandBytes;
    if (!control->XUSet(kCommandSelector, request, &size)) return false;
    size = kCommandBytes;
    return control->XUGet(kCommandSelector, reply, &size);
}

uint32_t CQXUVC::GetNextSequenceNumber() {
    return m_sequence++;
}

bool CQXUVC::SetControl(int32_t stream, int32_t type, int32_t mode, int32_t value) {
    CCamControl* control = ControlNode(stream);
    return control && control->SetControl(type, mode, value);
}

bool CQXUVC::GetControl(int32_t stream, int32_t type, int32_t* mode, int32_t* value) {
    CCamControl* control = ControlNode(stream);
    return control && control->GetControl(type, mode, value);
}

bool CQXUVC::QueryControl(int32_t stream, int32_t type, int32_t* minimum, int32_t* maximum,
                          int32_t* step, int32_t* defaultValue, int32_t* flags) {
    CCamControl* control = ControlNode(stream);
    return control && control->QueryControl(type, minimum, maximum, step, defaultValue, flags);
}

bool CQXUVC::StartStreaming(int32_t mask) {
    // Shared with the reader threads, which may still report a first frame after this call
    // has given up waiting.
    auto signal = std::make_shared<StreamStartSignal>();
    SetBlock(true);
    for (int32_t stream = 0; stream < kStreams; ++stream) {
        if ((mask & (1 << stream)) && m_camControl[stream]) {
            m_camControl[stream]->StartStreaming(signal);
        }
    }

    // The deadline is on the real-time clock; the wait goes through the device I/O so that a
    // model of the camera can run it on its own clock.
    bool timedOut = false;
    std::unique_lock<std::mutex> lock(signal->mutex);
    timespec now{};
    m_io.ClockGettime(CLOCK_REALTIME, &now);
    const int64_t deadline = qx::TimespecNs(now) + int64_t(kStartTimeoutMs) * 1000000;
    if (signal->startedMask != mask) {
        for (;;) {
            m_io.WaitUntil(signal->cond, lock, CLOCK_REALTIME, qx::NsTimespec(deadline));
            m_io.ClockGettime(CLOCK_REALTIME, &now);
            timedOut = qx::TimespecNs(now) >= deadline;
            if (signal->startedMask == mask || timedOut) break;
        }
    }
    SetBlock(false);
    return !timedOut && signal->startedMask == mask;
}

bool CQXUVC::GetFrame(int32_t stream, uint8_t** data, int32_t* frameNumber, double* time1,
                      double* time2, int32_t timeoutMs) {
    CCamControl* control = Node(stream);
    return control &&
           control->GetFrame(data, frameNumber, time1, time2, static_cast<uint32_t>(timeoutMs));
}

bool CQXUVC::StopStreaming() {
    for (CCamControl* control : m_camControl) {
        if (control) control->StopStreaming();
    }
    return true;
}

void CQXUVC::SetBlock(bool block) {
    m_block = block;
}

void CQXUVC::SetUpFrameChecks(int32_t lrOffset, int32_t zOffset, int32_t thirdOffset,
                              int32_t thirdFormat, bool thirdCounted, int32_t thirdStep,
                              int32_t zClockOffset) {
    if (zOffset != 0 && m_camControl[kStreamZ]) {
        m_camControl[kStreamZ]->InitFrameCheck(zOffset, zClockOffset, 1, -1, false);
    }
    if (lrOffset != 0 && m_camControl[kStreamLeftRight]) {
        m_camControl[kStreamLeftRight]->InitFrameCheck(lrOffset, 0, 1, -1, false);
    }
    if (thirdOffset != 0 && m_camControl[kStreamThird]) {
        m_camControl[kStreamThird]->InitFrameCheck(thirdOffset, 0, thirdStep, thirdFormat,
                                                   thirdCounted);
    }
}

bool CQXUVC::SetIoctlRetry(int32_t count, int32_t delayMs) {
    CCamControl* control = m_camControl[kStreamLeftRight];
    return control && control->SetIoctlRetry(count, delayMs);
}

bool CQXUVC::GetIoctlRetry(int32_t* count, int32_t* delayMs) {
    CCamControl* control = m_camControl[kStreamLeftRight];
    return control && control->GetIoctlRetry(count, delayMs);
}

void CQXUVC::Reserved(bool /*flag*/) {}
