#include <climits>
#include <cstdint>
#include <stdexcept>

#include "CommandBlock.h"
#include "LittleEndian.h"
#include "QXDevice.h"
#include "QXUVC.h"

namespace {
// V4L2 control types and modes of the transport.
constexpr int32_t kControlExposure = 0;
constexpr int32_t kControlGain = 1;
constexpr int32_t kModeAuto = 1;
constexpr int32_t kModeManual = 2;

// Last-error codes acted on.
constexpr uint8_t kErrorRefused = 1;
constexpr uint8_t kErrorOutOfRange = 5;
constexpr uint8_t kErrorAutoExposureOn = 6;

constexpr int32_t kDiscoveryWords = 5;
constexpr int32_t kDiscoverySize = 4 * kDiscoveryWords;

void CheckSensor(int32_t sensor) {
    if (sensor != QXDevice::kSensorLeftRight && sensor != QXDevice::kSensorThird) {
        throw std::logic_error("Invalid sensor specified");
    }
}

// The u32 the camera receives for a value already scaled to its unit. Values that no integer
// holds (NaN, infinities, beyond 32 bits) cannot be sent: they are refused as out of range.
uint32_t WireValue(double scaled, const char* outOfRange) {
    if (!(scaled > double(INT32_MIN) - 1.0 && scaled < 4294967296.0)) {
        throw std::runtime_error(outOfRange);
    }
    return static_cast<uint32_t>(static_cast<int64_t>(scaled));
}
}  // namespace

// Texts and selectors of one Left-Right value, exposure or gain.
struct QXDevice::LRValueTexts {
    uint32_t selector;
    uint32_t discoverySelector;
    // Exposure reads the last-error code again after the retry that follows code 6.
    bool checkAfterRetry;
    const char* needsRate;
    const char* writeFailed;
    const char* retryFailed;
    const char* outOfRange;
    const char* getNeedsRate;
    const char* readFailed;
    const char* getRetryFailed;
    const char* discoveryOldFirmware;
    const char* discoveryWriteFailed;
    const char* getDiscoveryOldFirmware;
};

namespace {
const char kRateNotSupported[] = "The FPS value written is not supported";
}  // namespace

const QXDevice::LRValueTexts QXDevice::kLRExposure{
    kXUExposure,
    kXUExposureDiscovery,
    true,
    "Set LR Exposure needs validate frame rate while not streaming",
    "XUWrite failed in QXDevice::setLRExposure",
    "setLRExposure failed",
    "setLRExposure: Out of Range",
    "Get LR Exposure needs validate frame rate while not streaming",
    "XURead failed in QXDevice::getLRExposure",
    "getLRExposure failed",
    "setLRExposureDiscovery is for FW 62 or later",
    "XUWrite failed in QXDevice::setLRExposureDiscovery",
    "getLRExposureDiscovery is for FW 62 or later",
};
const QXDevice::LRValueTexts QXDevice::kLRGain{
    kXUGain,
    kXUGainDiscovery,
    false,
    "Set LR Gain needs validate framerate while not streaming",
    "XUWrite failed in QXDevice::setLRGain",
    "setLRGain failed",
    "setLRGain: Out of Range",
    "Get LR Gain needs validate framerate while not streaming",
    "XURead failed in QXDevice::getLRGain",
    "getLRGain failed",
    "setLRGainDiscovery is for FW 62 or later",
    "XUWrite failed in QXDevice::setLRGainDiscovery",
    "getLRGainDiscovery is for FW 62 or later",
};

// --- Left-Right pair, through the extension unit.

bool QXDevice::setLRAutoExposure(uint8_t enable) {
    xuWrite(kXUAutoExposure, &enable, 1, "XUWrite failed in QXDevice::setLRAutoExposure");
    uint8_t code = 0;
    getLastError(code);
    return code != kErrorRefused;
}

bool QXDevice::getLRAutoExposure(bool& enable) {
    uint8_t value = 0;
    xuRead(kXUAutoExposure, &value, 1, "XURead failed in QXDevice::getLRAutoExposure");
    uint8_t code = 0;
    getLastError(code);
    enable = value != 0;
    return code != kErrorRefused;
}

bool QXDevice::setLRValue(const LRValueTexts& texts, int32_t frameRate, uint32_t value) {
    if (frameRate == -1) {
        if (m_beforeCapture) throw std::runtime_error(texts.needsRate);
        frameRate = m_lrzFps;
    }
    // Firmware with discovery qualifies the value by the frame rate it applies to.
    uint8_t payload[8] = {};
    int32_t size = 4;
    if (m_fwDiscovery) {
        qx::StoreLe32(payload, static_cast<uint32_t>(frameRate));
        qx::StoreLe32(payload + 4, value);
        size = 8;
    } else {
        qx::StoreLe32(payload, value);
    }
    xuWrite(texts.selector, payload, size, texts.writeFailed);

    uint8_t code = 0;
    getLastError(code);
    if (code == kErrorAutoExposureOn) {
        // A manual value needs auto exposure off; then the value is written once more.
        if (!setLRAutoExposure(0)) throw std::runtime_error(texts.retryFailed);
        xuWrite(texts.selector, payload, size, texts.retryFailed);
        if (texts.checkAfterRetry) {
            code = 0;
            getLastError(code);
            if (code == kErrorOutOfRange) throw std::runtime_error(texts.outOfRange);
        }
    } else if (code == kErrorOutOfRange) {
        throw std::runtime_error(texts.outOfRange);
    }
    return true;
}

bool QXDevice::getLRValue(const LRValueTexts& texts, int32_t frameRate, uint32_t& value,
                          int32_t& reportedRate) {
    if (frameRate == -1) {
        if (m_beforeCapture) throw std::runtime_error(texts.getNeedsRate);
        frameRate = m_lrzFps;
    }
    int32_t size = 4;
    if (m_fwDiscovery) {
        setLRDiscovery(texts, frameRate);
        size = 8;
    }
    uint8_t payload[8] = {};
    xuRead(texts.selector, payload, size, texts.readFailed);
    uint8_t code = 0;
    getLastError(code);
    if (code == kErrorAutoExposureOn) {
        if (!setLRAutoExposure(0)) throw std::runtime_error(texts.getRetryFailed);
        xuRead(texts.selector, payload, size, texts.getRetryFailed);
    }
    if (m_fwDiscovery) {
        reportedRate = static_cast<int32_t>(qx::LoadLe32(payload));
        value = qx::LoadLe32(payload + 4);
    } else {
        value = qx::LoadLe32(payload);
    }
    return true;
}

bool QXDevice::setLRDiscovery(const LRValueTexts& texts, int32_t frameRate) {
    if (!m_fwDiscovery) throw std::logic_error(texts.discoveryOldFirmware);
    if (frameRate == -1) frameRate = m_lrzFps;
    uint8_t record[kDiscoverySize] = {};
    qx::StoreLe32(record, static_cast<uint32_t>(frameRate));
    xuWrite(texts.discoverySelector, record, kDiscoverySize, texts.discoveryWriteFailed);
    uint8_t code = 0;
    getLastError(code);
    if (code == kErrorOutOfRange) throw std::logic_error(kRateNotSupported);
    return true;
}

bool QXDevice::getLRDiscovery(const LRValueTexts& texts, int32_t& frameRate, uint32_t (&words)[5]) {
    if (!m_fwDiscovery) throw std::logic_error(texts.getDiscoveryOldFirmware);
    // Without a frame rate the camera reports the range of its current choice.
    if (frameRate != -1) setLRDiscovery(texts, frameRate);
    uint8_t record[kDiscoverySize] = {};
    if (!tryXURead(texts.discoverySelector, record, kDiscoverySize)) return false;
    for (int i = 0; i < kDiscoveryWords; ++i) words[i] = qx::LoadLe32(record + 4 * i);
    frameRate = static_cast<int32_t>(words[0]);
    return true;
}

bool QXDevice::setLRExposure(int32_t frameRate, float ms) {
    // Tenths of a millisecond, rounded to the nearest for positive values.
    const float tenths = ms * 10;
    return setLRValue(kLRExposure, frameRate,
                      WireValue(double(tenths) + 0.5, kLRExposure.outOfRange));
}

bool QXDevice::setLRGain(int32_t frameRate, float gain) {
    // Hundredths, truncated.
    const float hundredths = gain * 100;
    return setLRValue(kLRGain, frameRate, WireValue(double(hundredths), kLRGain.outOfRange));
}

bool QXDevice::getLRExposure(float& ms, int32_t& frameRate) {
    uint32_t value = 0;
    getLRValue(kLRExposure, frameRate, value, frameRate);
    ms = float(value) / 10;
    return true;
}

bool QXDevice::getLRGain(float& gain, int32_t& frameRate) {
    uint32_t value = 0;
    getLRValue(kLRGain, frameRate, value, frameRate);
    gain = float(value) / 100;
    return true;
}

bool QXDevice::setLRExposureDiscovery(int32_t frameRate) {
    return setLRDiscovery(kLRExposure, frameRate);
}

bool QXDevice::setLRGainDiscovery(int32_t frameRate) {
    return setLRDiscovery(kLRGain, frameRate);
}

bool QXDevice::getLRExposureDiscovery(int32_t& frameRate, float& minimum, float& maximum,
                                      float& defaultValue, float& step) {
    uint32_t words[kDiscoveryWords] = {};
    if (!getLRDiscovery(kLRExposure, frameRate, words)) return false;
    minimum = float(words[1]) / 10;
    maximum = float(words[2]) / 10;
    defaultValue = float(words[3]) / 10;
    step = float(words[4]) / 10;
    return true;
}

bool QXDevice::getLRGainDiscovery(int32_t& frameRate, float& minimum, float& maximum,
                                  float& defaultValue, float& step) {
    uint32_t words[kDiscoveryWords] = {};
    if (!getLRDiscovery(kLRGain, frameRate, words)) return false;
    minimum = float(words[1]) / 100;
    maximum = float(words[2]) / 100;
    defaultValue = float(words[3]) / 100;
    step = float(words[4]) / 100;
    return true;
}

// --- Third camera, through the V4L2 controls of its node.

bool QXDevice::setThirdAutoExposure(bool enable) {
    int32_t minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0;
    if (!m_uvc || !m_uvc->QueryControl(kStreamThird, kControlExposure, &minimum, &maximum, &step,
                                       &defaultValue, &flags)) {
        return false;
    }
    return m_uvc->SetControl(kStreamThird, kControlExposure, enable ? kModeAuto : kModeManual,
                             defaultValue);
}

bool QXDevice::getThirdAutoExposure(bool& enable) {
    int32_t mode = kModeAuto;
    int32_t value = 0;
    if (!m_uvc || !m_uvc->GetControl(kStreamThird, kControlExposure, &mode, &value)) return false;
    enable = mode == kModeAuto;
    return true;
}

bool QXDevice::getThirdExposure(float& ms) {
    int32_t value = 0;
    if (!getThirdControl(kControlExposure, value)) return false;
    ms = float(value) / 10;
    return true;
}

bool QXDevice::getThirdExposureRange(float& minimum, float& maximum, float& defaultValue,
                                     float& step) {
    int32_t lo = 0, hi = 0, increment = 0, preset = 0;
    const bool ok = queryThirdControl(kControlExposure, lo, hi, increment, preset);
    if (!ok) return false;
    minimum = float(lo) / 10;
    maximum = float(hi) / 10;
    defaultValue = float(preset) / 10;
    step = 0.1f;
    return true;
}

bool QXDevice::setThirdExposure(float ms) {
    constexpr char kOutOfRange[] = "setThirdExposure: Out of Range";
    float minimum = 0, maximum = 0, defaultValue = 0, step = 0;
    // Written so that NaN is refused as well; within the range the value fits an int.
    if (!getThirdExposureRange(minimum, maximum, defaultValue, step) ||
        !(ms >= minimum && ms <= maximum)) {
        throw std::runtime_error(kOutOfRange);
    }
    const float tenths = ms * 10;
    return setThirdControl(kControlExposure, static_cast<int32_t>(tenths));
}

bool QXDevice::getThirdGain(int32_t& gain) {
    return getThirdControl(kControlGain, gain);
}

bool QXDevice::getThirdGainRange(int32_t& minimum, int32_t& maximum, int32_t& step,
                                 int32_t& defaultValue) {
    return queryThirdControl(kControlGain, minimum, maximum, step, defaultValue);
}

bool QXDevice::setThirdGainMS(int32_t gain) {
    int32_t minimum = 0, maximum = 0, step = 0, defaultValue = 0;
    if (!getThirdGainRange(minimum, maximum, step, defaultValue) || gain < minimum ||
        gain > maximum) {
        throw std::runtime_error("setThirdGainMS: Out of Range");
    }
    return setThirdControl(kControlGain, gain);
}

// --- Dispatch by sensor.

bool QXDevice::setAutoExposure(bool enable, int32_t sensor) {
    CheckSensor(sensor);
    return sensor == kSensorThird ? setThirdAutoExposure(enable)
                                  : setLRAutoExposure(enable ? 1 : 0);
}

bool QXDevice::getAutoExposure(bool& enable, int32_t sensor) {
    CheckSensor(sensor);
    return sensor == kSensorThird ? getThirdAutoExposure(enable) : getLRAutoExposure(enable);
}

bool QXDevice::setExposure(int32_t sensor, float ms, int32_t frameRate) {
    CheckSensor(sensor);
    return sensor == kSensorThird ? setThirdExposure(ms) : setLRExposure(frameRate, ms);
}

bool QXDevice::getExposure(float& ms, int32_t sensor, int32_t frameRate) {
    CheckSensor(sensor);
    if (sensor == kSensorThird) return getThirdExposure(ms);
    int32_t rate = frameRate;
    return getLRExposure(ms, rate);
}

bool QXDevice::getExposureRange(float& minimum, float& maximum, float& defaultValue, float& step,
                                int32_t sensor, int32_t frameRate) {
    CheckSensor(sensor);
    if (sensor == kSensorThird) return getThirdExposureRange(minimum, maximum, defaultValue, step);
    int32_t rate = frameRate;
    return getLRExposureDiscovery(rate, minimum, maximum, defaultValue, step);
}

bool QXDevice::setGain(int32_t sensor, float gain, int32_t frameRate) {
    CheckSensor(sensor);
    if (sensor == kSensorLeftRight) return setLRGain(frameRate, gain);
    // A gain that no int holds is outside every range the control can report.
    if (!(gain > float(INT32_MIN) - 1.0f && gain < float(INT32_MAX))) {
        throw std::runtime_error("setThirdGainMS: Out of Range");
    }
    return setThirdGainMS(static_cast<int32_t>(gain));
}

bool QXDevice::getGain(float& gain, int32_t sensor, int32_t frameRate) {
    CheckSensor(sensor);
    if (sensor == kSensorThird) {
        int32_t value = 0;
        const bool ok = getThirdGain(value);
        if (ok) gain = float(value);
        return ok;
    }
    int32_t rate = frameRate;
    return getLRGain(gain, rate);
}

bool QXDevice::getGainRange(float& minimum, float& maximum, float& defaultValue, float& step,
                            int32_t sensor, int32_t frameRate) {
    CheckSensor(sensor);
    if (sensor == kSensorLeftRight) {
        int32_t rate = frameRate;
        return getLRGainDiscovery(rate, minimum, maximum, defaultValue, step);
    }
    int32_t lo = 0, hi = 0, increment = 0, preset = 0;
    const bool ok = getThirdGainRange(lo, hi, increment, preset);
    // Written in every case; zero when the query failed.
    if (!ok) lo = hi = increment = preset = 0;
    minimum = float(lo);
    maximum = float(hi);
    defaultValue = float(preset);
    step = float(increment);
    return ok;
}
