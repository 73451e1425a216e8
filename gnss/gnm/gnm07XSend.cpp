// Class 'X' frames to the chip. The extension byte names the CPU a message is for.
#include "gnm07XSend.h"

#include "gnm07ZxSend.h"

namespace {

bool Send(uint8_t msgId, uint8_t cpu, const void* p_Record, const char* p_Desc) {
    if (p_Record == nullptr) return false;
    const uint8_t hdr[3] = {'X', msgId, cpu};
    return Gnm07_06EncodeNSend(hdr, p_Record, p_Desc);
}

bool SendAck(uint8_t msgId, uint8_t cpu, uint8_t status, uint8_t seqNum, const char* p_Desc) {
    GnmXResp rsp = {status, seqNum, {0, 0}};
    return Send(msgId, cpu, &rsp, p_Desc);
}

}  // namespace

bool Gnm07_42SendXPG2RestoreGncNvStore(const GnmXGncData* p_Data) {
    return Send('c', 'P', p_Data, "Command Restore Non-Volatile : c (NV)");
}

bool Gnm07_43SendXPG2RestoreGncRTC(const GnmXGncData* p_Data) {
    return Send('c', 'P', p_Data, "Command Restore Non-Volatile : c (RTC)");
}

bool Gnm07_44SendXPG2RestoreWp(const GnmXRestoreData* p_Data) {
    return Send('t', 'P', p_Data, "Command Restore Non-Volatile : t");
}

bool Gnm07_45SendXPG2RestoreFixedME(const GnmXRestoreData* p_Data) {
    return Send('m', 'M', p_Data, "Command Restore Non-Volatile : m");
}

bool Gnm07_46SendXPG2RestoreVariableME(const GnmXRestoreData* p_Data) {
    return Send('v', 'M', p_Data, "Command Restore Non-Volatile : v");
}

bool Gnm07_47SendXPG2BkupGncNVAck(uint8_t status, uint8_t seqNum) {
    return SendAck('n', 'P', status, seqNum, "Back-up NV data Ack : n");
}

bool Gnm07_48SendXPG2BkupMENVAck(uint8_t status, uint8_t seqNum) {
    return SendAck('e', 'M', status, seqNum, "Back-up NV data Ack : e");
}
