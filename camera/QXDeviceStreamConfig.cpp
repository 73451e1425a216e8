#include <stdexcept>
#include <string>

#include "FlashAccess.h"
#include "QXDevice.h"

namespace {
constexpr uint32_t kBitZ = 1;
constexpr uint32_t kBitLR = 2;
constexpr uint32_t kBitThird = 4;
constexpr int32_t kFormatRW10 = 21;

// The camera takes a 240-line Z mode as 241 lines; callers see 240 and 252.
constexpr int32_t kZHeight240 = 240;
constexpr int32_t kZHeight240Stored = 241;
constexpr int32_t kLRHeight252Stored = 253;

void SetBit(uint32_t& mask, uint32_t bit, bool on) {
    mask = on ? (mask | bit) : (mask & ~bit);
}
}  // namespace

void QXDevice::requireBeforeCapture(const char* operation) const {
    if (!m_beforeCapture) {
        throw std::logic_error(std::string(operation) + " can only be used before capture started");
    }
}

bool QXDevice::enableZ(bool enable) {
    requireBeforeCapture("QXDevice::enableZ");
    SetBit(m_streamMask, kBitZ, enable);
    return true;
}

bool QXDevice::enableLR(bool enable) {
    requireBeforeCapture("QXDevice::enableLR");
    SetBit(m_streamMask, kBitLR, enable);
    return true;
}

bool QXDevice::enableThird(bool enable) {
    requireBeforeCapture("QXDevice::enableThird");
    SetBit(m_streamMask, kBitThird, enable);
    return true;
}

bool QXDevice::setLRPixelFormat(uint32_t format) {
    requireBeforeCapture("QXDevice::setLRPixelFormat");
    m_lrFormat = static_cast<int32_t>(format);
    return true;
}

bool QXDevice::setThirdPixelFormat(uint32_t format) {
    requireBeforeCapture("QXDevice::setThirdPixelFormat");
    m_thirdFormat = static_cast<int32_t>(format);
    return true;
}

bool QXDevice::setLRZResolutionMode(int32_t zWidth, int32_t zHeight, int32_t frameRate) {
    requireBeforeCapture("QXDevice::setLRZResolutionMode");
    m_lrzWidth = zWidth;
    m_lrzHeight = zHeight == kZHeight240 ? kZHeight240Stored : zHeight;
    m_lrzFps = frameRate;
    return true;
}

bool QXDevice::setThirdResolutionMode(int32_t width, int32_t height, int32_t frameRate) {
    requireBeforeCapture("QXDevice::setThirdResolutionMode");
    m_thirdWidth = width;
    m_thirdHeight = height;
    m_thirdFps = frameRate;
    return true;
}

bool QXDevice::getLRZResolutionMode(int32_t index, int32_t& zWidth, int32_t& zHeight,
                                    int32_t& zFormat, int32_t& lrWidth, int32_t& lrHeight,
                                    int32_t& lrFormat, int32_t& frameRate) const {
    if (index < 0 || static_cast<uint32_t>(index) >= m_lrzModeCount) {
        throw std::logic_error("Index out of range in QXDevice::getLRZResolutionMode");
    }
    const LRZModeEntry& row = m_lrzModes[index];
    zWidth = row.zWidth;
    zHeight = row.zHeight == kZHeight240Stored ? kZHeight240 : row.zHeight;
    zFormat = row.zFormat;
    lrWidth = row.lrWidth;
    lrHeight = row.lrHeight == kLRHeight252Stored ? kLRHeight252Stored - 1 : row.lrHeight;
    lrFormat = row.lrFormat;
    frameRate = row.frameRate;
    return true;
}

bool QXDevice::getThirdResolutionMode(int32_t index, int32_t& width, int32_t& height,
                                      int32_t& frameRate, int32_t& format) const {
    if (index < 0 || static_cast<uint32_t>(index) >= m_thirdModeCount) {
        throw std::logic_error("Index out of range in QXDevice::getThirdResolutionMode");
    }
    const ThirdModeEntry& row = m_thirdModes[index];
    width = row.width;
    // Packed 10-bit lines are 5/4 of the pixel width on the node.
    if (m_fwPackedRaw10 && row.format == kFormatRW10) {
        if (width == 2400) {
            width = 1920;
        } else if (width == 800) {
            width = 640;
        }
    }
    height = row.height;
    frameRate = row.frameRate;
    format = row.format;
    return true;
}

const char* QXDevice::getFirmwareVersion() {
    if (m_firmwareVersion[0] != '\0') return m_firmwareVersion;
    if (!m_flashAccess) return nullptr;
    return readVersions() ? m_firmwareVersion : nullptr;
}

uint32_t QXDevice::getIspVersion() {
    if (m_ispVersion != 0) return m_ispVersion;
    if (m_flashAccess && readVersions()) return m_ispVersion;
    return 0;
}
