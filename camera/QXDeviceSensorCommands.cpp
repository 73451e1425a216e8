#include "CommandExchange.h"
#include "QXDevice.h"

namespace {
constexpr uint16_t kLastImager = 1;

// Sub-commands of the sensor command (word 1 bits 8-15).
constexpr uint32_t kSubWrite = 1;
constexpr uint32_t kSub2 = 2;
constexpr uint32_t kSub3 = 3;
constexpr uint32_t kSub5 = 5;
constexpr uint32_t kSub6 = 6;

bool SensorCommand(QXUVC* uvc, uint32_t sub, uint32_t imager, uint32_t word3, uint32_t word4) {
    CommandReply reply;
    return ExchangeCommandDone(
        uvc,
        [&](QXUVC& t) { return CommandBlock::WriteSensorRegister(t, sub, imager, word3, word4); },
        reply);
}
}  // namespace

bool QXDevice::readSensorRegister(uint16_t imager, uint16_t reg, uint16_t& value) {
    if (imager > kLastImager || !m_uvc) return false;
    CommandReply reply;
    const bool done = ExchangeCommandDone(
        m_uvc, [&](QXUVC& t) { return CommandBlock::ReadSensorRegister(t, imager, reg); }, reply);
    value = uint16_t(reply.Value());
    return done;
}

bool QXDevice::writeSensorRegister(uint16_t imager, uint16_t reg, uint16_t value) {
    if (imager > kLastImager) return false;
    return SensorCommand(m_uvc, kSubWrite, imager, reg, value);
}

bool QXDevice::sensorCommand2(uint16_t imager, uint16_t argument) {
    if (imager > kLastImager) return false;
    return SensorCommand(m_uvc, kSub2, imager, argument, 0);
}

bool QXDevice::sensorCommand3(uint16_t imager, uint16_t argument) {
    if (imager > kLastImager) return false;
    return SensorCommand(m_uvc, kSub3, imager, argument, 0);
}

bool QXDevice::sensorCommand5(uint8_t argument) {
    return SensorCommand(m_uvc, kSub5, 0, 0, argument);
}

bool QXDevice::sensorCommand6(uint8_t argument) {
    return SensorCommand(m_uvc, kSub6, 0, 0, argument);
}
