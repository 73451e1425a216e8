#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "CommandBlock.h"
#include "FlashFileSystem.h"
#include "LittleEndian.h"
#include "QXDevice.h"
#include "QXUVC.h"

namespace {
constexpr int32_t kZUnitsSize = 4;
constexpr int32_t kZRangeSize = 4;
constexpr int32_t kDisparitySize = 12;
constexpr int32_t kDepthParameters = 10;
constexpr int32_t kDepthSize = 4 * kDepthParameters;
constexpr int32_t kRecParametersSize = 156;

constexpr double kMinDisparityMultiplier = 1.0;
constexpr double kMaxDisparityMultiplier = 1000.0;
constexpr uint8_t kErrorOutOfRange = 5;
constexpr uint8_t kErrorStreaming = 1;
constexpr char kDisparityOutOfRange[] = "Disparity to set is out of range.";
constexpr char kDisparityWhileStreaming[] = "Disparity cannot be changed wile camera is streaming.";

// Little-endian fields at any offset; payloads are packed, so nothing is cast in place.
void PutF64(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(bits >> (8 * i));
}
double GetF64(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
}  // namespace

void QXDevice::xuWrite(uint32_t selector, const void* payload, int32_t size, const char* message) {
    // The transport takes a mutable buffer; it is handed a copy so the caller's stays const.
    uint8_t buffer[256];
    if (size < 0 || size > static_cast<int32_t>(sizeof buffer)) throw std::runtime_error(message);
    if (size > 0) std::memcpy(buffer, payload, static_cast<size_t>(size));
    int32_t length = size;
    if (!m_uvc || !m_uvc->XUWrite(selector, buffer, &length)) throw std::runtime_error(message);
}

bool QXDevice::tryXURead(uint32_t selector, void* payload, int32_t size) {
    int32_t length = size;
    return m_uvc && m_uvc->XURead(selector, payload, &length);
}

void QXDevice::xuRead(uint32_t selector, void* payload, int32_t size, const char* message) {
    if (!tryXURead(selector, payload, size)) throw std::runtime_error(message);
}

bool QXDevice::setLRRectification(bool on) {
    requireBeforeCapture("QXDevice::setLRRectification");
    const uint8_t value = on ? 1 : 0;
    xuWrite(kXURectification, &value, 1, "XUWrite failed in QXDevice::setLRRectification");
    return true;
}

bool QXDevice::getLRRectification(bool& on) {
    requireBeforeCapture("QXDevice::getLRRectification");
    uint8_t value = 0;
    xuRead(kXURectification, &value, 1, "XURead failed in QXDevice::getLRRectification");
    on = value != 0;
    return true;
}

bool QXDevice::setZUnits(uint32_t units) {
    requireBeforeCapture("QXDevice::setZUnits");
    uint8_t payload[kZUnitsSize];
    qx::StoreLe32(payload, units);
    xuWrite(kXUZUnits, payload, kZUnitsSize, "XUWrite failed in QXDevice::setZUnits");
    return true;
}

bool QXDevice::getZUnits(uint32_t& units) {
    requireBeforeCapture("QXDevice::getZUnits");
    uint8_t payload[kZUnitsSize] = {};
    xuRead(kXUZUnits, payload, kZUnitsSize, "XURead failed in QXDevice::getZUnits");
    units = qx::LoadLe32(payload);
    return true;
}

bool QXDevice::setDisparityOutputMode(bool on, double multiplier) {
    if (!m_beforeCapture) throw std::logic_error(kDisparityWhileStreaming);
    // Written so that a NaN multiplier is refused as well.
    if (!(multiplier >= kMinDisparityMultiplier && multiplier <= kMaxDisparityMultiplier)) {
        throw std::runtime_error(kDisparityOutOfRange);
    }
    uint8_t payload[kDisparitySize];
    qx::StoreLe32(payload, on ? 1 : 0);
    PutF64(payload + 4, multiplier);
    xuWrite(kXUDisparityOutput, payload, kDisparitySize,
            "XUWrite failed in QXDevice::setDisparityOutputMode");

    // The camera may refuse the setting after taking the write; an unreadable code is no refusal.
    uint8_t code = 0;
    if (!tryXURead(kXULastError, &code, 1)) return true;
    if (code == kErrorOutOfRange) throw std::runtime_error(kDisparityOutOfRange);
    if (code == kErrorStreaming) throw std::runtime_error(kDisparityWhileStreaming);
    return true;
}

bool QXDevice::getDisparityOutputMode(bool& on, double& multiplier) {
    requireBeforeCapture("QXDevice::getDisparityOutputMode");
    uint8_t payload[kDisparitySize] = {};
    xuRead(kXUDisparityOutput, payload, kDisparitySize,
           "XURead failed in QXDevice::getDisparityOutputMode");
    on = qx::LoadLe32(payload) != 0;
    multiplier = GetF64(payload + 4);
    return true;
}

bool QXDevice::setMinMaxZ(uint16_t minimum, uint16_t maximum) {
    requireBeforeCapture("QXDevice::setMinMaxZ");
    uint8_t payload[kZRangeSize];
    qx::StoreLe16(payload, minimum);
    qx::StoreLe16(payload + 2, maximum);
    xuWrite(kXUZRange, payload, kZRangeSize, "XUWrite failed in QXDevice::setMinMaxZ");
    return true;
}

bool QXDevice::getMinMaxZ(uint16_t& minimum, uint16_t& maximum) {
    requireBeforeCapture("QXDevice::getMinMaxZ");
    uint8_t payload[kZRangeSize] = {};
    xuRead(kXUZRange, payload, kZRangeSize, "XURead failed in QXDevice::getMinMaxZ");
    minimum = qx::LoadLe16(payload);
    maximum = qx::LoadLe16(payload + 2);
    return true;
}

bool QXDevice::setTOLVARConstant(uint32_t id, uint32_t value) {
    requireBeforeCapture("QXDevice::setTOLVARConstant");
    constexpr char kFailed[] = "SendCommand failed in QXDevice::setTOLVARConstant";
    if (!m_uvc) throw std::runtime_error(kFailed);
    CommandBlock request = CommandBlock::SetTolvarConstant(*m_uvc, id, value);
    CommandReply reply;
    if (!m_uvc->SendCommand(request.data(), reply.data())) throw std::runtime_error(kFailed);
    return true;
}

bool QXDevice::getTOLVARConstant(uint32_t id, uint32_t& value) {
    requireBeforeCapture("QXDevice::getTOLVARConstant");
    constexpr char kFailed[] = "SendCommand failed in QXDevice::getTOLVARConstant";
    if (!m_uvc) throw std::runtime_error(kFailed);
    CommandBlock request = CommandBlock::GetTolvarConstant(*m_uvc, id);
    CommandReply reply;
    if (!m_uvc->SendCommand(request.data(), reply.data())) throw std::runtime_error(kFailed);
    value = reply.Value();
    return true;
}

bool QXDevice::setUseEmbeddedFrameCountsThird(bool on) {
    requireBeforeCapture("QXDevice::setUseEmbeddedFrameCountsThird");
    const uint8_t value = on ? 1 : 0;
    xuWrite(kXUThirdFrameCounts, &value, 1,
            "XUWrite failed in QXDevice::setUseEmbeddedFrameCountsThird");
    return true;
}

bool QXDevice::getUseEmbeddedFrameCountsThird(bool& on) {
    requireBeforeCapture("QXDevice::getUseEmbeddedFrameCountsThird");
    uint8_t value = 0;
    xuRead(kXUThirdFrameCounts, &value, 1,
           "XURead failed in QXDevice::getUseEmbeddedFrameCountsThird");
    on = value != 0;
    return true;
}

bool QXDevice::setDepth(const int32_t (&parameters)[10]) {
    uint8_t payload[kDepthSize];
    for (int32_t i = 0; i < kDepthParameters; ++i) {
        qx::StoreLe32(payload + 4 * i, static_cast<uint32_t>(parameters[i]));
    }
    xuWrite(kXUDepthParameters, payload, kDepthSize, "XUWrite failed in QXDevice::setDepth");
    return true;
}

bool QXDevice::getDepth(int32_t (&parameters)[10]) {
    uint8_t payload[kDepthSize] = {};
    xuRead(kXUDepthParameters, payload, kDepthSize, "XURead failed in QXDevice::getDepth");
    for (int32_t i = 0; i < kDepthParameters; ++i) {
        parameters[i] = static_cast<int32_t>(qx::LoadLe32(payload + 4 * i));
    }
    return true;
}

bool QXDevice::Reset() {
    const uint8_t value = 1;
    xuWrite(kXUReset, &value, 1, "XUWrite failed in QXDevice::Reset");
    return true;
}

bool QXDevice::setRecParameters(uint32_t first, const double (&groupB)[9],
                                const double (&groupC)[5], const double (&groupD)[2],
                                const double (&groupE)[2], double groupF) {
    // Copied bit for bit: the record means nothing to the library.
    uint8_t payload[kRecParametersSize];
    uint8_t* p = payload;
    qx::StoreLe32(p, first);
    p += 4;
    auto put = [&p](double v) {
        PutF64(p, v);
        p += 8;
    };
    for (double v : groupB) put(v);
    for (double v : groupC) put(v);
    for (double v : groupD) put(v);
    for (double v : groupE) put(v);
    put(groupF);
    xuWrite(kXURecParameters, payload, kRecParametersSize,
            "XUWrite failed in QXDevice::setRecParameters");
    return true;
}

bool QXDevice::getRecParameters(uint32_t& first, double (&groupB)[9], double (&groupC)[5],
                                double (&groupD)[2], double (&groupE)[2], double& groupF) {
    uint8_t payload[kRecParametersSize] = {};
    xuRead(kXURecParameters, payload, kRecParametersSize,
           "XURead failed in QXDevice::getRecParameters");
    const uint8_t* p = payload;
    first = qx::LoadLe32(p);
    p += 4;
    auto get = [&p]() {
        const double v = GetF64(p);
        p += 8;
        return v;
    };
    for (double& v : groupB) v = get();
    for (double& v : groupC) v = get();
    for (double& v : groupD) v = get();
    for (double& v : groupE) v = get();
    groupF = get();
    return true;
}

bool QXDevice::setDisparityRT(uint8_t value) {
    xuWrite(kXUDisparityRT, &value, 1, "XUWrite failed in QXDevice::setDisparityRT");
    return true;
}

bool QXDevice::getDisparityRT(uint8_t& value) {
    uint8_t byte = 0;
    xuRead(kXUDisparityRT, &byte, 1, "XURead failed in QXDevice::getDisparityRT");
    value = byte;
    return true;
}

bool QXDevice::readCalibRegion(uint8_t* region, bool second) {
    return second ? m_fileSystem->ReadCalibrationB(region) : m_fileSystem->ReadCalibrationA(region);
}

bool QXDevice::readCalibRectParameters(QXCalibRectParameters& parameters, bool second) {
    if (!m_fileSystem) return false;
    uint8_t region[kCalibRegionSize];
    // A region that could not be read holds nothing to parse.
    if (!readCalibRegion(region, second)) return false;
    return loadCalibRectParametersMem(parameters, region, sizeof region);
}

bool QXDevice::readCalibExtraData(uint8_t* buffer, int32_t length, bool second) {
    if (!m_fileSystem || length < 0 || (length > 0 && !buffer)) return false;
    uint8_t region[kCalibRegionSize];
    if (!readCalibRegion(region, second)) return false;
    if (length > 0) {
        std::memcpy(buffer, region + kCalibExtraOffset,
                    static_cast<size_t>(std::min(length, kCalibExtraSize)));
    }
    return true;
}

bool QXDevice::writeCalibExtraData(const uint8_t* buffer, int32_t length, bool second) {
    if (!m_fileSystem || length < 0 || (length > 0 && !buffer)) return false;
    uint8_t region[kCalibRegionSize];
    // Writing back a region that was not read would replace the calibration block.
    if (!readCalibRegion(region, second)) return false;
    if (length > 0) {
        std::memcpy(region + kCalibExtraOffset, buffer,
                    static_cast<size_t>(std::min(length, kCalibExtraSize)));
    }
    return second ? m_fileSystem->WriteCalibrationB(region)
                  : m_fileSystem->WriteCalibrationA(region);
}
