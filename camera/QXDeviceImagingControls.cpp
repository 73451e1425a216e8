#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "CommandBlock.h"
#include "LittleEndian.h"
#include "QXDevice.h"
#include "QXUVC.h"

namespace {
// Control types of the transport.
constexpr int32_t kBrightness = 2;
constexpr int32_t kContrast = 3;
constexpr int32_t kSaturation = 4;
constexpr int32_t kHue = 5;
constexpr int32_t kGamma = 6;
constexpr int32_t kWhiteBalanceMode = 7;
constexpr int32_t kSharpness = 8;
constexpr int32_t kBacklightCompensation = 9;
constexpr int32_t kPowerLineFrequency = 10;
constexpr int32_t kWhiteBalance = 11;

constexpr int32_t kModeAuto = 1;
constexpr int32_t kModeManual = 2;

constexpr int32_t kAutoExposureSize = 28;
constexpr int32_t kTemperatureSize = 4;
constexpr uint8_t kErrorOutOfRange = 5;

void CheckSensor(int32_t sensor, const char* message) {
    if (sensor != QXDevice::kSensorThird) throw std::invalid_argument(message);
}

// Menu index of the power-line control to Hz.
int32_t MenuToHz(int32_t index) {
    return index == 1 ? 50 : index == 2 ? 60 : 0;
}

void PutF32(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    qx::StoreLe32(p, bits);
}
float GetF32(const uint8_t* p) {
    const uint32_t bits = qx::LoadLe32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
}  // namespace

bool QXDevice::setThirdControl(int32_t type, int32_t value) {
    return m_uvc && m_uvc->SetControl(kStreamThird, type, kModeManual, value);
}

bool QXDevice::getThirdControl(int32_t type, int32_t& value) {
    int32_t mode = kModeManual;
    return m_uvc && m_uvc->GetControl(kStreamThird, type, &mode, &value);
}

bool QXDevice::queryThirdControl(int32_t type, int32_t& minimum, int32_t& maximum, int32_t& step,
                                 int32_t& defaultValue) {
    int32_t flags = 0;
    return m_uvc && m_uvc->QueryControl(kStreamThird, type, &minimum, &maximum, &step,
                                        &defaultValue, &flags);
}

// Three operations per control; the sensor messages differ from control to control.
#define QX_IMAGING_CONTROL(Name, type, setMessage, getMessage, rangeMessage)          \
    bool QXDevice::set##Name(int32_t value, int32_t sensor) {                         \
        CheckSensor(sensor, setMessage);                                              \
        return setThirdControl(type, value);                                          \
    }                                                                                 \
    bool QXDevice::get##Name(int32_t& value, int32_t sensor) {                        \
        CheckSensor(sensor, getMessage);                                              \
        return getThirdControl(type, value);                                          \
    }                                                                                 \
    bool QXDevice::getMinMax##Name(int32_t& minimum, int32_t& maximum, int32_t& step, \
                                   int32_t& defaultValue, int32_t sensor) {           \
        CheckSensor(sensor, rangeMessage);                                            \
        return queryThirdControl(type, minimum, maximum, step, defaultValue);         \
    }

QX_IMAGING_CONTROL(Brightness, kBrightness, "Bad sensor targeted in QXDevice::setBrightness",
                   "Bad sensor targeted in QXDevice::getBrightness",
                   "Bad sensor targeted in QXDevice::getMinMaxBrightness")
QX_IMAGING_CONTROL(Contrast, kContrast, "Bad sensor targeted in QXDevice::setContrast",
                   "Bad sensor targeted in QXDevice::getContrast",
                   "Bad sensor targeted in QXDevice::getMinMaxContrast")
QX_IMAGING_CONTROL(Saturation, kSaturation, "Bad sensor targeted in QXDevice::setSaturation",
                   "Invalid sensor targeted in QXDevice::getSaturation",
                   "Invalid sensor targeted in QXDevice::getMinMaxSaturation")
QX_IMAGING_CONTROL(Hue, kHue, "Invalid sensor targeted in QXDevice::setHue",
                   "Invalid sensor targeted in QXDevice::getHue",
                   "Invalid sensor targeted in QXDevice::getMinMaxHue")
QX_IMAGING_CONTROL(Gamma, kGamma, "Bad sensor targeted in QXDevice::setGamma",
                   "Bad sensor targeted in QXDevice::getGamma",
                   "Invalid sensor targeted in QXDevice::getMinMaxGamma")
QX_IMAGING_CONTROL(WhiteBalance, kWhiteBalance, "Bad sensor targeted in QXDevice::setWhiteBalance",
                   "Bad sensor targeted in QXDevice::getWhiteBalance",
                   "Bad sensor targeted in QXDevice::getMinMaxWhiteBalance")
QX_IMAGING_CONTROL(Sharpness, kSharpness, "Bad sensor targeted in QXDevice::setSharpness",
                   "Bad sensor targeted in QXDevice::getSharpness",
                   "Bad sensor targeted in QXDevice::getMinMaxSharpness")
QX_IMAGING_CONTROL(BacklightCompensation, kBacklightCompensation,
                   "Bad sensor targeted in QXDevice::setBacklightCompensation",
                   "Bad sensor targeted in QXDevice::getBacklightCompensation",
                   "Bad sensor targeted in QXDevice::getMinMaxBacklightCompensation")

#undef QX_IMAGING_CONTROL

bool QXDevice::setThirdPowerLineFrequency(int32_t frequency, int32_t sensor) {
    if (sensor != kSensorThird) {
        throw std::runtime_error("Invalid sensor in QXDevice::setThirdPowerLineFrequency");
    }
    if (!m_fwPowerLine) {
        throw std::runtime_error(
            "setPowerLineFrequency is not supported in this version of the firmware failed in "
            "QXDevice::writeCalibRectParamters");
    }
    int32_t mode = 0;
    int32_t value = 0;
    switch (frequency) {
        case 0:
            mode = kModeAuto;
            value = 0;
            break;
        case 50:
            mode = kModeManual;
            value = 1;
            break;
        case 60:
            mode = kModeManual;
            value = 2;
            break;
        default:
            throw std::runtime_error("Invalid power line frequency");
    }
    if (!m_uvc || !m_uvc->SetControl(kStreamThird, kPowerLineFrequency, mode, value)) {
        throw std::runtime_error("Failed in QXDevice::setThirdPowerLineFrequency");
    }
    return true;
}

int32_t QXDevice::getPowerLineFrequency(int32_t sensor) {
    if (sensor != kSensorThird) {
        throw std::runtime_error("Invalid sensor in QXDevice::getPowerLineFrequency");
    }
    if (!m_fwPowerLine) {
        throw std::runtime_error(
            "getPowerLineFrequency is not supported in this versionof the firmware failed in "
            "QXDevice::writeCalibRectParamters");
    }
    int32_t mode = kModeManual;
    int32_t value = 0;
    if (!m_uvc || !m_uvc->GetControl(kStreamThird, kPowerLineFrequency, &mode, &value)) {
        throw std::runtime_error("Failed in QXDevice::getPowerLineFrequency");
    }
    return MenuToHz(value);
}

bool QXDevice::getDefaultPowerLineFrequency(int32_t& minimum, int32_t& maximum,
                                            int32_t& defaultValue, int32_t sensor) {
    if (sensor != kSensorThird) {
        throw std::runtime_error("Invalid sensor in QXDevice::getDefaultPowerLineFrequency");
    }
    if (!m_fwPowerLine) {
        throw std::runtime_error(
            "getMinMaxPowerLineFequency is not supported in this versionof the firmware failed in "
            "QXDevice::writeCalibRectParamters");
    }
    minimum = 0;
    maximum = 0;
    defaultValue = 0;
    int32_t step = 0;
    int32_t flags = 0;
    if (!m_uvc || !m_uvc->QueryControl(kStreamThird, kPowerLineFrequency, &minimum, &maximum, &step,
                                       &defaultValue, &flags)) {
        throw std::runtime_error("Failed in QXDevice::getDefaultPowerLineFrequency");
    }
    minimum = MenuToHz(minimum);
    maximum = MenuToHz(maximum);
    defaultValue = MenuToHz(defaultValue);
    return true;
}

bool QXDevice::setUseAutoWhiteBalance(bool on, int32_t sensor) {
    printf("QXDevice::setUseAutoWhiteBalance with state is %s\n", on ? "true" : "false");
    if (sensor != kSensorThird) {
        throw std::invalid_argument("Sensor not supported in QXDevice::setUseAutoWhiteBalance");
    }
    const int32_t value = on ? 1 : 0;
    if (!m_uvc || !m_uvc->SetControl(kStreamThird, kWhiteBalanceMode, kModeAuto, value)) {
        throw std::runtime_error("SetProperty failed in QXDevice::setUseAutoWhiteBalanceThird");
    }
    printf("QXDevice::setUseAutoWhiteBalance with state %d\n", value);
    return true;
}

bool QXDevice::getUseAutoWhiteBalance(bool& on, int32_t sensor) {
    printf("QXDevice::getUseAutoWhiteBalance\n");
    if (sensor != kSensorThird) {
        throw std::invalid_argument("Sensor not supported in QXDevice::getUseAutoWhiteBalance");
    }
    int32_t mode = kModeAuto;
    int32_t value = 0;
    const bool done = m_uvc && m_uvc->GetControl(kStreamThird, kWhiteBalanceMode, &mode, &value);
    on = value != 0;
    if (!done) throw std::runtime_error("GetProperty failed in QXDevice::getUseAutoWhiteBalance");
    return true;
}

bool QXDevice::setAutoExposureParameters(float p0, float p1, float p2, float p3, float p4,
                                         uint16_t top, uint16_t bottom, uint16_t left,
                                         uint16_t right) {
    if (top >= bottom || left >= right) {
        printf(
            "QXDevice::setLRAutoExposureParameters ROI region top >= bottom or lef >= right: top "
            "= %d, bottom = %d, left = %d, right = %d.\n",
            top, bottom, left, right);
        return false;
    }
    uint8_t payload[kAutoExposureSize];
    const float parameters[5] = {p0, p1, p2, p3, p4};
    for (int i = 0; i < 5; ++i) PutF32(payload + 4 * i, parameters[i]);
    qx::StoreLe16(payload + 20, top);
    qx::StoreLe16(payload + 22, bottom);
    qx::StoreLe16(payload + 24, left);
    qx::StoreLe16(payload + 26, right);
    xuWrite(kXUAutoExposureParameters, payload, kAutoExposureSize,
            "XUWrite failed in QXDevice::setAutoExposureParameters");
    uint8_t code = 0;
    getLastError(code);
    if (code == kErrorOutOfRange) {
        throw std::runtime_error("Out of range error in QXDevice::setAutoExposureParameters");
    }
    return true;
}

bool QXDevice::getAutoExposureParameters(float& p0, float& p1, float& p2, float& p3, float& p4,
                                         uint16_t& top, uint16_t& bottom, uint16_t& left,
                                         uint16_t& right) {
    uint8_t payload[kAutoExposureSize] = {};
    xuRead(kXUAutoExposureParameters, payload, kAutoExposureSize,
           "XURead failed in QXDevice::getAutoExposureParameters");
    p0 = GetF32(payload);
    p1 = GetF32(payload + 4);
    p2 = GetF32(payload + 8);
    p3 = GetF32(payload + 12);
    p4 = GetF32(payload + 16);
    top = qx::LoadLe16(payload + 20);
    bottom = qx::LoadLe16(payload + 22);
    left = qx::LoadLe16(payload + 24);
    right = qx::LoadLe16(payload + 26);
    return true;
}

bool QXDevice::readTemperature(uint8_t& t0, uint8_t& t1, uint8_t& t2, uint8_t& t3) {
    uint8_t payload[kTemperatureSize] = {};
    xuRead(kXUTemperature, payload, kTemperatureSize, "XURead failed QXDevice::readTemperature");
    t0 = payload[0];
    t1 = payload[1];
    t2 = payload[2];
    t3 = payload[3];
    return true;
}

bool QXDevice::resetTemperatureMinMax() {
    const uint8_t payload[kTemperatureSize] = {};
    xuWrite(kXUTemperature, payload, kTemperatureSize,
            "XUWrite failed QXDevice::resetTemperatureMinMax");
    return true;
}

bool QXDevice::getLastError(uint8_t& code) {
    uint8_t byte = 0;
    xuRead(kXULastError, &byte, 1, "XURead failed QXDevice::getLastError");
    code = byte;
    return true;
}
