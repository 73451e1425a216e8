#include <cstdint>
#include <stdexcept>

#include "CommandBlock.h"
#include "DeviceIo.h"
#include "FrameGrabber.h"
#include "QXDevice.h"
#include "QXUVC.h"

namespace {
constexpr uint32_t kBitZ = kMaskZ;
constexpr uint32_t kBitLR = kMaskLeftRight;
constexpr uint32_t kBitThird = kMaskThird;

// The Left-Right images are 12 pixels wider and higher than the Z image, and the camera appends
// one line to every Z and Left-Right frame (and to Third frames of most formats).
constexpr int32_t kLRMargin = 12;
constexpr int32_t kFormatZ16 = 10;
constexpr int32_t kFormatYUYV = 20;
constexpr int32_t kFormatRaw10 = 21;
constexpr int32_t kFormatPacked22 = 22;
// YUYV Third frames carry their number in the luma bits of their last 64 bytes.
constexpr int32_t kYuyvNumberBytes = 64;
// The camera clock sits in the last 16 bytes of a Z frame.
constexpr int32_t kZClockBytes = 16;
// Paired streams: the Z/Left-Right rate is at most this multiple of the Third rate.
constexpr int32_t kMaxRateRatio = 3;

// Depth-chip constants the capture start prepares.
constexpr uint32_t kConstantCleared = 250;
constexpr uint32_t kConstantMarker = 161;
constexpr uint32_t kMarkerValue = 0xBAAABAAA;

constexpr uint32_t kStreamingBits = 0x7;
constexpr int kStatusTries = 10;
constexpr int kStatusPauseMs = 100;

// Offsets are products of mode sizes from the camera's tables: computed wide, handed on as the
// i32 the frame checks take.
int32_t Narrow(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

int32_t QXDevice::bitsPerPixel(int32_t format) {
    switch (format) {
        case 0:
            return 8;
        case 1:
        case 2:
        case 10:
        case 20:
        case 22:
            return 16;
        case 3:
            return 32;
        case 4:
            return 24;
        case 21:
            return 10;
        default:
            return 0;
    }
}

bool QXDevice::isStillStreaming() {
    for (int i = 0; i < kStatusTries; ++i) {
        uint32_t status = 0xFFFFFFFF;
        GetStatus(status);
        if ((status & kStreamingBits) == 0) return false;
        qx::CurrentDeviceIo().SleepMs(kStatusPauseMs);
    }
    return true;
}

void QXDevice::initializeCamera() {
    try {
        uint32_t value = 0;
        if (getTOLVARConstant(kConstantCleared, value) && value != 0) {
            setTOLVARConstant(kConstantCleared, 0);
        }
        value = 0;
        getTOLVARConstant(kConstantMarker, value);
        if (value != kMarkerValue) setTOLVARConstant(kConstantMarker, kMarkerValue);
    } catch (...) {
        throw std::runtime_error("Failed to initialize the camera");
    }
    SetStreamIntent(static_cast<uint8_t>(m_streamMask & 0xFF));
}

bool QXDevice::startCapture() {
    if (m_streamMask == 0) throw std::runtime_error("No stream eanabled");
    const bool third = (m_streamMask & kBitThird) != 0;
    if (third && (m_streamMask & (kBitZ | kBitLR)) != 0) {
        if (m_thirdFps > m_lrzFps) {
            throw std::logic_error("The LRZ frame rate is lower than the color camera frame rate");
        }
        if (m_lrzFps == 90 && m_thirdFps == 60) {
            throw std::logic_error("Unsupported LRZ framerate and Third framerate combination");
        }
    }
    if (isStillStreaming()) throw std::runtime_error("Camera is streaming already");
    if (!m_beforeCapture || !m_uvc || !m_frameGrabber) {
        throw std::runtime_error("Initialization failed in QXDevice::startCapture");
    }

    initializeCamera();

    m_zTime = -1.0;
    m_zTime2 = -1.0;
    m_thirdSyncTime = -1.0;
    const bool single =
        m_streamMask == kBitZ || m_streamMask == kBitLR || m_streamMask == kBitThird;
    // Paired only when each Third frame has a Z/Left-Right frame of its own, at most three apart.
    m_syncFrames = m_lrzFps > 0 && m_thirdFps > 0 && !single && m_lrzFps % m_thirdFps == 0 &&
                   m_lrzFps / m_thirdFps <= kMaxRateRatio;
    auto paired = [this] { return m_noSync ? false : m_syncFrames; };

    bool opened = true;
    int32_t lrOffset = 0, zOffset = 0, thirdOffset = 0, zClockOffset = 0;
    if (m_streamMask & kBitLR) {
        opened =
            m_uvc->OpenStream(kStreamLeftRight, m_lrNode, Narrow(int64_t(m_lrzWidth) + kLRMargin),
                              Narrow(int64_t(m_lrzHeight) + kLRMargin + 1), m_lrzFps, m_lrFormat,
                              paired()) &&
            opened;
        // The bytes of the image lines before the appended line.
        lrOffset = Narrow(int64_t(bitsPerPixel(m_lrFormat)) * (int64_t(m_lrzWidth) + kLRMargin) /
                          8 * (int64_t(m_lrzHeight) + kLRMargin));
    }
    if (m_streamMask & kBitZ) {
        opened =
            m_uvc->OpenStream(kStreamZ, m_depthNode, m_lrzWidth, Narrow(int64_t(m_lrzHeight) + 1),
                              m_lrzFps, kFormatZ16, paired()) &&
            opened;
        // Counted in 16-bit pixels; the clock offset in bytes.
        zOffset = Narrow(int64_t(bitsPerPixel(kFormatZ16)) * m_lrzWidth / 16 * m_lrzHeight);
        zClockOffset = Narrow(2 * int64_t(m_lrzWidth) * (int64_t(m_lrzHeight) + 1) - kZClockBytes);
    }
    if (third) {
        int32_t width = m_thirdWidth;
        if (m_fwPackedRaw10 && m_thirdFormat == kFormatRaw10) {
            // Packed raw 10-bit lines are opened by their byte width.
            if (width == 1920)
                width = 2400;
            else if (width == 640)
                width = 800;
        }
        const bool noExtraLine = m_thirdFormat == kFormatYUYV || m_thirdFormat == kFormatPacked22;
        const int32_t height = noExtraLine ? m_thirdHeight : Narrow(int64_t(m_thirdHeight) + 1);
        if (m_thirdFormat == kFormatPacked22) m_syncFrames = false;
        opened = m_uvc->OpenStream(kStreamThird, m_thirdNode, width, height, m_thirdFps,
                                   m_thirdFormat, paired()) &&
                 opened;
        int64_t offset =
            int64_t(bitsPerPixel(m_thirdFormat)) * m_thirdWidth / 8 * int64_t(m_thirdHeight);
        if (m_thirdFormat == kFormatYUYV) offset -= kYuyvNumberBytes;
        thirdOffset = Narrow(offset);
    }

    m_frameGrabber->configure(m_streamMask, m_thirdFormat, lrOffset, zOffset, thirdOffset, m_lrzFps,
                              m_thirdFps, paired(), zClockOffset);

    if (opened && m_uvc->StartStreaming(static_cast<int32_t>(m_streamMask))) {
        m_beforeCapture = false;
        return true;
    }
    throw std::runtime_error("Failed to start the streaming in QXDevice::startCapture");
}

bool QXDevice::grabFrames() {
    uint8_t* z = nullptr;
    uint8_t* lr = nullptr;
    uint8_t* third = nullptr;
    if (!m_frameGrabber) throw std::runtime_error("Failed to grab the frame(s)");
    m_frameGrabber->grab(&z, &lr, &third, &m_lrzFrameNumber, &m_thirdFrameNumber, &m_zTime,
                         &m_zTime2, &m_thirdSyncTime);
    if (((m_streamMask & kBitLR) && !lr) || ((m_streamMask & kBitZ) && !z) ||
        ((m_streamMask & kBitThird) && !third)) {
        throw std::runtime_error("Failed to grab the frame(s)");
    }
    m_lrImage = lr;
    m_zImage = z;
    m_thirdImage = third;
    return true;
}

bool QXDevice::stopCapture() {
    if (m_beforeCapture) return true;
    const bool stopped = m_uvc && m_uvc->StopStreaming();
    // The status read may throw; the object is back to configuring whatever it says.
    bool still = true;
    try {
        still = isStillStreaming();
    } catch (...) {
        m_beforeCapture = true;
        m_lrImage = m_zImage = m_thirdImage = nullptr;
        throw;
    }
    m_beforeCapture = true;
    m_lrImage = m_zImage = m_thirdImage = nullptr;
    return stopped && !still;
}

bool QXDevice::SetIoctlRetry(int32_t count, int32_t delayMs) {
    return m_uvc && m_uvc->SetIoctlRetry(count, delayMs);
}

bool QXDevice::GetIoctlRetry(int32_t* count, int32_t* delayMs) {
    return m_uvc && m_uvc->GetIoctlRetry(count, delayMs);
}
