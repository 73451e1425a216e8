#include "CommandBlock.h"

#include "LittleEndian.h"
#include "QXUVC.h"

namespace {

constexpr XUSelectorInfo kSelectors[] = {
    {kXUCommand, 256, 0, true, true},
    {kXUStreamIntent, 1, 0, true, true},
    {kXUZUnits, 4, 0, true, true},
    {kXUZRange, 4, 0, true, true},
    {kXUDisparityOutput, 12, 0, true, true},
    {kXURectification, 1, 0, true, true},
    {kXUEmitter, 1, 0, true, true},
    {kXUTemperature, 4, 0, true, true},
    {kXUDepthParameters, 40, 0, true, true},
    {kXULastError, 1, 0, true, false},
    {kXUThirdFrameCounts, 1, 0, true, true},
    {kXUExposure, 4, 8, true, true},
    {kXUAutoExposureParameters, 28, 0, true, true},
    {kXUReset, 1, 0, false, true},
    {kXUGain, 4, 8, true, true},
    {kXUAutoExposure, 1, 0, true, true},
    {kXUDisparityShift, 4, 0, true, true},
    {kXUStatus, 4, 0, true, false},
    {kXUExposureDiscovery, 20, 0, true, true},
    {kXUGainDiscovery, 20, 0, true, true},
    {kXUCameraClock, 8, 0, true, false},
    {kXUModuleType, 1, 0, true, false},
    {kXURecParameters, 156, 0, true, true},
    {kXUDisparityRT, 1, 0, true, true},
};

}  // namespace

CommandBlock::CommandBlock(CommandOpcode opcode, uint32_t parameter, uint32_t sequence,
                           uint32_t address, uint32_t value, uint32_t target) {
    SetWord(0, static_cast<uint32_t>(opcode));
    SetWord(1, parameter);
    SetWord(2, sequence);
    SetWord(3, address);
    SetWord(4, value);
    SetWord(5, target);
}

uint32_t CommandBlock::Word(size_t index) const {
    return index < kSize / 4 ? qx::LoadLe32(m_bytes + 4 * index) : 0;
}

void CommandBlock::SetWord(size_t index, uint32_t value) {
    if (index >= kSize / 4) return;
    uint8_t* p = m_bytes + 4 * index;
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

CommandBlock CommandBlock::ReadRegister(QXUVC& t, uint32_t target, uint32_t address) {
    return {CommandOpcode::ReadRegister, target, t.GetNextSequenceNumber(), address, 0};
}

CommandBlock CommandBlock::WriteRegister(QXUVC& t, uint32_t target, uint32_t address,
                                         uint32_t value) {
    return {CommandOpcode::WriteRegister, target, t.GetNextSequenceNumber(), address, value};
}

CommandBlock CommandBlock::FlashWrite(QXUVC& t, uint32_t address, uint32_t byteCount,
                                      uint32_t target) {
    return {CommandOpcode::FlashWrite,
            kOrdinary,
            t.GetNextSequenceNumber(),
            address,
            byteCount,
            target};
}

CommandBlock CommandBlock::FlashRead(QXUVC& t, uint32_t address, uint32_t byteCount,
                                     uint32_t target) {
    return {
        CommandOpcode::FlashRead, kOrdinary, t.GetNextSequenceNumber(), address, byteCount, target};
}

CommandBlock CommandBlock::FlashErase(QXUVC& t, uint32_t kind, uint32_t address, uint32_t target) {
    return {CommandOpcode::FlashErase, kind, t.GetNextSequenceNumber(), address, 0, target};
}

CommandBlock CommandBlock::FlashAccess(QXUVC& t, uint32_t after) {
    return {CommandOpcode::FlashAccess, kOrdinary, t.GetNextSequenceNumber(), after, 0};
}

CommandBlock CommandBlock::Restart() {
    return {CommandOpcode::Restart, kOrdinary, 1, 0x1234, 0x5678};
}

CommandBlock CommandBlock::GetVersions(QXUVC& t) {
    return {CommandOpcode::GetVersions, kOrdinary, t.GetNextSequenceNumber(), 0, 0};
}

CommandBlock CommandBlock::Probe(QXUVC& t) {
    return {CommandOpcode::Probe, kOrdinary, t.GetNextSequenceNumber(), 0, 0};
}

CommandBlock CommandBlock::ReadSensorRegister(QXUVC& t, uint32_t imager, uint16_t reg) {
    return {CommandOpcode::ReadSensorRegister, imager, t.GetNextSequenceNumber(), reg, 0};
}

CommandBlock CommandBlock::WriteSensorRegister(QXUVC& t, uint32_t subCommand, uint32_t imager,
                                               uint32_t reg, uint32_t value) {
    return {CommandOpcode::WriteSensorRegister, subCommand * 0x100 + imager,
            t.GetNextSequenceNumber(), reg, value};
}

CommandBlock CommandBlock::ReadRegisterThird(QXUVC& t, uint32_t widthCode, uint32_t address) {
    return {CommandOpcode::ReadRegisterThird, widthCode, t.GetNextSequenceNumber(), address, 0};
}

CommandBlock CommandBlock::WriteRegisterThird(QXUVC& t, uint32_t widthCode, uint32_t address,
                                              uint32_t value) {
    return {CommandOpcode::WriteRegisterThird, widthCode, t.GetNextSequenceNumber(), address,
            value};
}

CommandBlock CommandBlock::SetTolvarConstant(QXUVC& t, uint32_t constant, uint32_t value) {
    return {CommandOpcode::SetTolvarConstant, t.GetNextSequenceNumber(), kOrdinary, constant,
            value};
}

CommandBlock CommandBlock::GetTolvarConstant(QXUVC& t, uint32_t constant) {
    return {CommandOpcode::GetTolvarConstant, t.GetNextSequenceNumber(), kOrdinary, constant, 0};
}

uint32_t CommandReply::Word(size_t offset) const {
    return qx::LoadLe32(m_bytes + offset);
}

const XUSelectorInfo* FindXUSelector(uint32_t selector) {
    for (const XUSelectorInfo& row : kSelectors) {
        if (row.selector == selector) return &row;
    }
    return nullptr;
}
