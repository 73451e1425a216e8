#include <stdexcept>

#include "CommandExchange.h"
#include "QXDevice.h"

namespace {
// Word 1 of the imager register commands by sensor and register width.
constexpr uint32_t kTargetImager1 = 0x50011;
constexpr uint32_t kTargetImager2 = 0x40011;
constexpr uint32_t kTargetThird8 = 0x110011;
constexpr uint32_t kTargetThird16 = 0x210011;
constexpr uint32_t kTargetThird32 = 0x310011;
constexpr int32_t kSensorImager1 = 1;
constexpr int32_t kSensorImager2 = 2;
constexpr int32_t kSensorBothImagers = 3;
constexpr int32_t kSensorAll = 17;

// Word 1 of the Third-camera register commands: the width code, and bit 0 set for the other
// register space.
constexpr uint32_t kWidth8 = 0x000;
constexpr uint32_t kWidth16 = 0x100;
constexpr uint32_t kWidth32 = 0x200;
uint32_t ThirdParameter(uint32_t widthCode, bool space) {
    return widthCode | (space ? 0u : 1u);
}

// The 8-bit target of a single sensor, or 0 for none.
uint32_t Target8(int32_t sensor) {
    switch (sensor) {
        case kSensorImager1:
            return kTargetImager1;
        case kSensorImager2:
            return kTargetImager2;
        case QXDevice::kSensorThird:
            return kTargetThird8;
        default:
            return 0;
    }
}

bool WriteImager(QXUVC* uvc, uint32_t target, uint16_t reg, uint32_t value) {
    CommandReply reply;
    return ExchangeCommandDone(
        uvc, [&](QXUVC& t) { return CommandBlock::WriteRegister(t, target, reg, value); }, reply);
}

bool ReadImager(QXUVC* uvc, uint32_t target, uint16_t reg, uint32_t& value) {
    CommandReply reply;
    const bool done = ExchangeCommandDone(
        uvc, [&](QXUVC& t) { return CommandBlock::ReadRegister(t, target, reg); }, reply);
    value = reply.Value();
    return done;
}

bool ReadThird(QXUVC* uvc, uint32_t parameter, uint32_t address, uint32_t& value) {
    CommandReply reply;
    const bool sent = ExchangeCommand(
        uvc, [&](QXUVC& t) { return CommandBlock::ReadRegisterThird(t, parameter, address); },
        reply);
    value = reply.Value();
    return sent;
}

void WriteThird(QXUVC* uvc, uint32_t parameter, uint32_t address, uint32_t value) {
    CommandReply reply;
    if (!ExchangeCommand(
            uvc,
            [&](QXUVC& t) {
                return CommandBlock::WriteRegisterThird(t, parameter, address, value);
            },
            reply)) {
        throw std::runtime_error("SendCommand failed in QXDevice::WriteRegisterThird");
    }
}
}  // namespace

bool QXDevice::ReadRegister(uint32_t address, uint32_t& value) {
    CommandReply reply;
    const bool sent = ExchangeCommand(
        m_uvc,
        [&](QXUVC& t) { return CommandBlock::ReadRegister(t, CommandBlock::kOrdinary, address); },
        reply);
    value = reply.Value();
    return sent;
}

bool QXDevice::WriteRegister(uint32_t address, uint32_t value) {
    CommandReply reply;
    if (!ExchangeCommand(
            m_uvc,
            [&](QXUVC& t) {
                return CommandBlock::WriteRegister(t, CommandBlock::kOrdinary, address, value);
            },
            reply)) {
        throw std::runtime_error("SendCommand failed in QXDevice::WriteRegister");
    }
    return true;
}

bool QXDevice::ReadRegisterThird(uint32_t address, uint8_t& value, bool space) {
    uint32_t word = 0;
    const bool sent = ReadThird(m_uvc, ThirdParameter(kWidth8, space), address, word);
    value = uint8_t(word);
    return sent;
}

bool QXDevice::ReadRegisterThird(uint32_t address, uint16_t& value, bool space) {
    uint32_t word = 0;
    const bool sent = ReadThird(m_uvc, ThirdParameter(kWidth16, space), address, word);
    value = uint16_t(word);
    return sent;
}

bool QXDevice::ReadRegisterThird(uint32_t address, uint32_t& value, bool space) {
    return ReadThird(m_uvc, ThirdParameter(kWidth32, space), address, value);
}

bool QXDevice::WriteRegisterThird(uint32_t address, uint8_t value, bool space) {
    WriteThird(m_uvc, ThirdParameter(kWidth8, space), address, value);
    return true;
}

bool QXDevice::WriteRegisterThird(uint32_t address, uint16_t value, bool space) {
    WriteThird(m_uvc, ThirdParameter(kWidth16, space), address, value);
    return true;
}

bool QXDevice::WriteRegisterThird(uint32_t address, uint32_t value, bool space) {
    WriteThird(m_uvc, ThirdParameter(kWidth32, space), address, value);
    return true;
}

bool QXDevice::writeImagerReg(int32_t sensor, uint16_t reg, uint8_t value) {
    if (const uint32_t target = Target8(sensor)) {
        if (!WriteImager(m_uvc, target, reg, value)) {
            throw std::runtime_error("SendCommand failed QXDevice::writeImagerReg One");
        }
        return true;
    }
    if (sensor == kSensorBothImagers || sensor == kSensorAll) {
        // Every imager is written even when one of them failed; the result tells whether all
        // took the value.
        bool all = WriteImager(m_uvc, kTargetImager1, reg, value);
        all = WriteImager(m_uvc, kTargetImager2, reg, value) && all;
        if (sensor == kSensorAll) all = WriteImager(m_uvc, kTargetThird8, reg, value) && all;
        return all;
    }
    throw std::invalid_argument("Bad sensor targeted in QXDevice::writeImagerReg One");
}

bool QXDevice::writeImagerReg(int32_t sensor, uint16_t reg, uint16_t value) {
    if (sensor != kSensorThird) {
        throw std::invalid_argument("Bad sensor targeted in QXDevice::writeImagerReg Two");
    }
    if (!WriteImager(m_uvc, kTargetThird16, reg, value)) {
        throw std::runtime_error("SendCommand failed QXDevice::writeImagerReg two");
    }
    return true;
}

bool QXDevice::writeImagerReg(int32_t sensor, uint16_t reg, uint32_t value) {
    if (sensor != kSensorThird) {
        throw std::invalid_argument("Bad sensor targeted in QXDevice::writeImagerReg Three");
    }
    if (!WriteImager(m_uvc, kTargetThird32, reg, value)) {
        throw std::runtime_error("SendCommand failed QXDevice::writeImagerReg Three");
    }
    return true;
}

bool QXDevice::readImagerReg(int32_t sensor, uint16_t reg, uint8_t& value) {
    const uint32_t target = Target8(sensor);
    if (!target) throw std::invalid_argument("Bad sensor targeted in QXDevice::readImagerReg One");
    uint32_t word = 0;
    const bool done = ReadImager(m_uvc, target, reg, word);
    value = uint8_t(word);
    if (!done) throw std::runtime_error("SendCommand failed QXDevice::readImagerReg One");
    return true;
}

bool QXDevice::readImagerReg(int32_t sensor, uint16_t reg, uint16_t& value) {
    if (sensor != kSensorThird) {
        throw std::invalid_argument("Bad sensor targeted in QXDevice::readImagerReg Two");
    }
    uint32_t word = 0;
    const bool done = ReadImager(m_uvc, kTargetThird16, reg, word);
    value = uint16_t(word);
    if (!done) throw std::runtime_error("SendCommand failed QXDevice::readImagerReg Two");
    return true;
}

bool QXDevice::readImagerReg(int32_t sensor, uint16_t reg, uint32_t& value) {
    if (sensor != kSensorThird) {
        throw std::invalid_argument("Bad sensor targeted in QXDevice::readImagerReg Three");
    }
    const bool done = ReadImager(m_uvc, kTargetThird32, reg, value);
    if (!done) throw std::runtime_error("SendCommand failed QXDevice::readImagerReg Three");
    return true;
}
