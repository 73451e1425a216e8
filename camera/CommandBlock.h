#pragma once

#include <cstddef>
#include <cstdint>

class QXUVC;

// Opcodes of the 256-byte command channel on extension-unit selector 1.
enum class CommandOpcode : uint32_t {
    ReadRegister = 0x11,
    WriteRegister = 0x12,
    FlashWrite = 0x19,
    FlashRead = 0x1A,
    FlashErase = 0x1B,
    FlashAccess = 0x1C,
    Restart = 0x1D,
    GetVersions = 0x21,
    Probe = 0x23,
    ReadSensorRegister = 0x25,
    WriteSensorRegister = 0x26,
    ReadRegisterThird = 0x27,
    WriteRegisterThird = 0x28,
    SetTolvarConstant = 0x41,
    GetTolvarConstant = 0x42,
};

// A request of the command channel: 256 bytes of little-endian u32 words, all zero but the
// ones a command sets. Words: 0 opcode, 1 parameter, 2 sequence number, 3 address or register,
// 4 value or byte count, 5 flash target.
class CommandBlock {
public:
    static constexpr size_t kSize = 256;
    static constexpr uint32_t kOrdinary = 0x10;
    static constexpr uint32_t kEraseSector = 0x20;
    static constexpr uint32_t kEraseChip = 0x22;
    static constexpr uint32_t kTargetCameraFlash = 0;
    static constexpr uint32_t kTargetIspFlash = 1;

    CommandBlock() = default;
    // The generic layout; the named builders below fill it for each command.
    CommandBlock(CommandOpcode opcode, uint32_t parameter, uint32_t sequence, uint32_t address,
                 uint32_t value, uint32_t target = 0);

    static CommandBlock ReadRegister(QXUVC& transport, uint32_t target, uint32_t address);
    static CommandBlock WriteRegister(QXUVC& transport, uint32_t target, uint32_t address,
                                      uint32_t value);
    static CommandBlock FlashWrite(QXUVC& transport, uint32_t address, uint32_t byteCount,
                                   uint32_t target = kTargetCameraFlash);
    static CommandBlock FlashRead(QXUVC& transport, uint32_t address, uint32_t byteCount,
                                  uint32_t target = kTargetCameraFlash);
    static CommandBlock FlashErase(QXUVC& transport, uint32_t kind, uint32_t address,
                                   uint32_t target = kTargetCameraFlash);
    // after: 0 before an erase or write, 1 after it.
    static CommandBlock FlashAccess(QXUVC& transport, uint32_t after);
    // Carries the fixed sequence number 1 and takes none from the transport.
    static CommandBlock Restart();
    static CommandBlock GetVersions(QXUVC& transport);
    static CommandBlock Probe(QXUVC& transport);
    static CommandBlock ReadSensorRegister(QXUVC& transport, uint32_t imager, uint16_t reg);
    static CommandBlock WriteSensorRegister(QXUVC& transport, uint32_t subCommand, uint32_t imager,
                                            uint32_t reg, uint32_t value);
    static CommandBlock ReadRegisterThird(QXUVC& transport, uint32_t widthCode, uint32_t address);
    static CommandBlock WriteRegisterThird(QXUVC& transport, uint32_t widthCode, uint32_t address,
                                           uint32_t value);
    // The depth-chip constant commands swap words 1 and 2: the sequence number goes to word 1.
    static CommandBlock SetTolvarConstant(QXUVC& transport, uint32_t constant, uint32_t value);
    static CommandBlock GetTolvarConstant(QXUVC& transport, uint32_t constant);

    uint32_t Word(size_t index) const;
    void SetWord(size_t index, uint32_t value);
    uint8_t* data() { return m_bytes; }
    const uint8_t* data() const { return m_bytes; }

private:
    uint8_t m_bytes[kSize] = {};
};

// A reply of the command channel, cleared before the exchange.
class CommandReply {
public:
    static constexpr size_t kSize = 256;
    static constexpr uint32_t kStatusDone = 16;
    static constexpr size_t kVersionTextSize = 16;

    uint32_t Status() const { return Word(12); }
    bool Done() const { return Status() == kStatusDone; }
    uint32_t Value() const { return Word(16); }
    // The firmware version text, up to 16 bytes; not terminated when all 16 are used.
    const uint8_t* VersionText() const { return m_bytes + 20; }
    uint32_t IspVersion() const { return Word(36); }

    uint8_t* data() { return m_bytes; }
    const uint8_t* data() const { return m_bytes; }

private:
    uint32_t Word(size_t offset) const;
    uint8_t m_bytes[kSize] = {};
};

// Selectors of extension unit 2 and their payload sizes in bytes.
enum XUSelector : uint32_t {
    kXUCommand = 1,
    kXUStreamIntent = 3,
    kXUZUnits = 4,
    kXUZRange = 5,
    kXUDisparityOutput = 6,
    kXURectification = 7,
    kXUEmitter = 8,
    kXUTemperature = 9,
    kXUDepthParameters = 10,
    kXULastError = 12,
    kXUThirdFrameCounts = 13,
    kXUExposure = 14,
    kXUAutoExposureParameters = 15,
    kXUReset = 16,
    kXUGain = 17,
    kXUAutoExposure = 18,
    kXUDisparityShift = 19,
    kXUStatus = 20,
    kXUExposureDiscovery = 21,
    kXUGainDiscovery = 22,
    kXUCameraClock = 23,
    kXUModuleType = 24,
    kXURecParameters = 25,
    kXUDisparityRT = 26,
};

struct XUSelectorInfo {
    uint32_t selector;
    int32_t size;
    // Exposure and gain: the layout of newer firmware, frame rate then value; 0 elsewhere.
    int32_t extendedSize;
    bool readable;
    bool writable;
};

// The row of the selector, or null for a selector the unit does not offer.
const XUSelectorInfo* FindXUSelector(uint32_t selector);
