#include <stdexcept>

#include "CommandBlock.h"
#include "LittleEndian.h"
#include "QXDevice.h"
#include "QXUVC.h"

namespace {
constexpr uint32_t kMaxDisparityShift = 512;
constexpr uint8_t kErrorOutOfRange = 5;
// Emitter byte: bit 0 the state during capture; before capture bit 1 when bit 2 says so.
constexpr uint8_t kEmitterOn = 0x01;
constexpr uint8_t kEmitterPreset = 0x02;
constexpr uint8_t kEmitterPresetValid = 0x04;
constexpr uint32_t kZStreamBit = 0x1;

}  // namespace

bool QXDevice::GetStatus(uint32_t& status) {
    uint8_t payload[4] = {};
    xuRead(kXUStatus, payload, sizeof payload, "XURead failed QXDevice::GetStatus");
    status = qx::LoadLe32(payload);
    return true;
}

bool QXDevice::setDisParityShift(uint32_t shift) {
    if (shift > kMaxDisparityShift) throw std::runtime_error("Disparity shift is out of range!");
    uint8_t payload[4];
    qx::StoreLe32(payload, shift);
    xuWrite(kXUDisparityShift, payload, sizeof payload,
            "XUWrite failed in QXDevice::setDisParityShift");
    // The camera checks the value again after taking it; an unreadable code is no refusal.
    uint8_t code = 0;
    if (tryXURead(kXULastError, &code, 1) && code == kErrorOutOfRange) {
        throw std::runtime_error(
            "Disparity shift to set is out of range. The min is 0 and the max is 512.");
    }
    return true;
}

bool QXDevice::getDisParityShift(uint32_t& shift) {
    uint8_t payload[4] = {};
    xuRead(kXUDisparityShift, payload, sizeof payload,
           "XURead failed in QXDevice::getDisParityShift");
    shift = qx::LoadLe32(payload);
    return true;
}

bool QXDevice::setEmitterControl(uint8_t value) {
    xuWrite(kXUEmitter, &value, 1, "XUWrite failed QXDevice::setEmitterControl");
    return true;
}

bool QXDevice::getEmitterControl(bool& on) {
    uint8_t value = 0;
    xuRead(kXUEmitter, &value, 1, "XURead failed QXDevice::getEmitterControl");
    if (!m_beforeCapture) {
        on = (value & kEmitterOn) != 0;
    } else if (value & kEmitterPresetValid) {
        on = (value & kEmitterPreset) != 0;
    } else {
        // Nothing preset: the emitter follows the depth stream.
        on = (m_streamMask & kZStreamBit) != 0;
    }
    return true;
}

bool QXDevice::SetStreamIntent(uint8_t intent) {
    if (!m_beforeCapture) {
        throw std::logic_error("SetStreamIntent can only be called before stream started.");
    }
    xuWrite(kXUStreamIntent, &intent, 1, "XUWrite failed in QXDevice::SetStreamIntent");
    return true;
}

bool QXDevice::GetStreamIntent(uint8_t& intent) {
    if (!m_beforeCapture || !m_uvc) {
        throw std::logic_error("GetStreamIntent can only be called before stream started.");
    }
    uint8_t value = 0;
    xuRead(kXUStreamIntent, &value, 1, "XURead failed in QXDevice::GetStreamIntent");
    intent = value;
    return true;
}

uint8_t QXDevice::getModuleType() {
    uint8_t type = 0;
    if (!tryXURead(kXUModuleType, &type, 1)) return 0;
    return type;
}
