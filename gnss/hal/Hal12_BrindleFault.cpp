// Patch checksum errors and stack dumps of the Brindle and Cobblerun chips, decoded into traces
// for the chip-event handler on the reader thread.
#include <string.h>

#include "Hal14_Settings.h"
#include "Hal15_Revision.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalFaultReport.h"
#include "HalLittleEndian.h"
#include "HalTrace.h"

namespace {
const uint16_t kRegistersAt = 12;
const uint16_t kRegisterCount = 40;
const uint16_t kTaskCountAt = 176;
const uint16_t kTasksAt = 178;
const uint16_t kTaskRecordLen = 272;
const uint16_t kTaskStackAt = 16;
const uint8_t kMaxStackWords = 64;

// Registers after R0 to R25.
const char* const kNamedRegisters[] = {
    " ARC Register R26                                 0x%08X",
    " Frame_Pointer_Register                           0x%08X",
    " Stack_Pointer_Register                           0x%08X",
    " Interrupt_Link_Register                          0x%08X",
    " R30                                              0x%08X",
    " Branch_Link_Register                             0x%08X",
    " Loop_Count_Register                              0x%08X",
    " Program_Counter_Register                         0x%08X",
    " Exception Return Address Register                0x%08X",
    " Exception Return Branch Target Address Register  0x%08X",
    " Exception Return Status Register                 0x%08X",
    " Exception Cause Register                         0x%08X",
    " Exception Fault Address Register                 0x%08X",
    " AUX bus error                                    0x%08X",
};

// Payload byte i, or 0 when the frame ends before it (the line feed is no payload).
uint8_t At(const uint8_t* frame, uint16_t length, uint16_t i) {
    return uint32_t(i) + 1 < length ? frame[i] : 0;
}

void MeRamLine(uint8_t cut, const char* cut0, const char* cut1, const char* notIn) {
    if (cut == 1)
        HAL_ERR("%s", cut0);
    else if (cut == 2)
        HAL_ERR("%s", cut1);
    else
        HAL_INFO("%s", notIn);
}

void MeMemoryMap(uint8_t map) {
    switch (map) {
        case 1:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in SE MRAM CUT 0 ");
            break;
        case 2:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in SE MRAM CUT 1 ");
            break;
        case 4:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in SE MRAM CUT 2 ");
            break;
        case 8:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in SE MRAM CUT 3 ");
            break;
        case 16:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in SE CTRLRAM Cut 1 ");
            break;
        case 32:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in TE CMRAM Cut 1 ");
            break;
        case 64:
            HAL_ERR("Hal12_BrindlePatchCheckSumErr : ME CPU , error in TE TRAM Cut 1 ");
            break;
        default:
            HAL_INFO(
                "Hal12_BrindlePatchCheckSumErr : ME CPU , Invalid Memory location.. Msg maybe "
                "corrupted ");
            break;
    }
}

void Reason(uint16_t reason) {
    switch (reason) {
        case 1:
            HAL_INFO(
                "HAL12_BrindleStackDumpHandler : Stack dump reason, Watchdog did not kick for "
                "5seconds");
            break;
        case 2:
            HAL_INFO("HAL12_BrindleStackDumpHandler : Stack dump reason, Watchdog event occurred");
            break;
        case 3:
            HAL_INFO("HAL12_BrindleStackDumpHandler : Stack dump reason, Exception occurred");
            break;
        default:
            HAL_INFO("HAL12_BrindleStackDumpHandler : Stack dump reason, Unkown reason");
            break;
    }
}

// The register lines are fixed formats from the table above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void Registers(const uint8_t* regs) {
    HAL_INFO("****************** Brindle CPU Registers  ***********************");
    for (int i = 0; i < 26; ++i)
        HAL_INFO(" ARC General purpose registers  R%d             0x%08X", i,
                 Hal_LoadLe32(regs + 4 * i));
    for (size_t i = 0; i < sizeof kNamedRegisters / sizeof kNamedRegisters[0]; ++i)
        HAL_INFO(kNamedRegisters[i], Hal_LoadLe32(regs + 4 * (26 + i)));
}
#pragma GCC diagnostic pop

// Prints words four to a line (the last line holds what is left).
void StackWords(const uint8_t* w, uint32_t count) {
    for (uint32_t i = 0; i < count; i += 4) {
        const uint32_t n = count - i < 4 ? count - i : 4;
        if (n == 4)
            HAL_INFO("0x%08X  0x%08X  0x%08X  0x%08X  ", Hal_LoadLe32(w), Hal_LoadLe32(w + 4),
                     Hal_LoadLe32(w + 8), Hal_LoadLe32(w + 12));
        else if (n == 3)
            HAL_INFO("0x%08X  0x%08X  0x%08X  ", Hal_LoadLe32(w), Hal_LoadLe32(w + 4),
                     Hal_LoadLe32(w + 8));
        else if (n == 2)
            HAL_INFO("0x%08X  0x%08X  ", Hal_LoadLe32(w), Hal_LoadLe32(w + 4));
        else
            HAL_INFO("0x%08X  ", Hal_LoadLe32(w));
        w += 16;
    }
}
}  // namespace

void Hal12_BrindlePatchCheckSumErr(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) {
        HAL_ERR("Hal12_BrindlePatchCheckSumErr : Message pointer NULL");
        return;
    }
    if (length == 0) {
        HAL_ERR("Hal12_BrindlePatchCheckSumErr : Message legnth zero");
        return;
    }
    Hal14_SetHWState(7);
    HAL_ERR("Hal12_BrindlePatchCheckSumErr : Recieved checksum error for patch/code");
    const uint8_t cpu = At(frame, length, 4);
    const uint8_t kind = At(frame, length, 8);
    const uint8_t iccm = At(frame, length, 9);
    const uint8_t dccm = At(frame, length, 10);
    const uint8_t dmp = At(frame, length, 11);
    if (cpu == 'P' && kind == 1) {
        HAL_ERR("Hal12_BrindlePatchCheckSumErr : CP SW Patch checksum error ");
        if (iccm == 1) HAL_ERR("Hal12_BrindlePatchCheckSumErr : PE CPU , error in ICCM RAM CUT 0 ");
        if (dccm == 1) HAL_ERR("Hal12_BrindlePatchCheckSumErr : PE CPU , error in DCCM RAM CUT 0 ");
        if (dmp == 1) HAL_ERR("Hal12_BrindlePatchCheckSumErr : PE CPU , error in DMP RAM CUT 0 ");
    } else if (cpu == 'M' && (kind == 1 || kind == 2)) {
        HAL_ERR("%s", kind == 1
                          ? "Hal12_BrindlePatchCheckSumErr : ME SW Patch checksum error in Normal "
                            "Patch "
                          : "Hal12_BrindlePatchCheckSumErr : ME SW Patch checksum error in "
                            "Emergency Patch ");
        MeRamLine(iccm, "Hal12_BrindlePatchCheckSumErr : ME CPU , error in ICCM RAM CUT 0 ",
                  "Hal12_BrindlePatchCheckSumErr : ME CPU , error in ICCM RAM CUT 1 ",
                  "Hal12_BrindlePatchCheckSumErr : ME CPU , error not in ICCM RAM ");
        MeRamLine(dccm, "Hal12_BrindlePatchCheckSumErr : ME CPU , error in DCCM RAM CUT 0 ",
                  "Hal12_BrindlePatchCheckSumErr : ME CPU , error in DCCM RAM CUT 1 ",
                  "Hal12_BrindlePatchCheckSumErr : ME CPU , error not in DCCM RAM ");
        MeRamLine(dmp, "Hal12_BrindlePatchCheckSumErr : ME CPU , error in DMP RAM CUT 0 ",
                  "Hal12_BrindlePatchCheckSumErr : ME CPU , error in DMP RAM CUT 1 ",
                  "Hal12_BrindlePatchCheckSumErr : ME CPU , error not in DMP RAM ");
        MeMemoryMap(dmp);
    } else {
        HAL_ERR("Hal12_BrindlePatchCheckSumErr : Invalid message content ");
    }
    Hal_CommsItfUpdateStatus(0);
    Hal22_InvokeGnmCbHWStatus(Hal14_GetHWState());
}

void HAL12_BrindleStackDumpHandler(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) return;
    const bool complete = length > kTasksAt;
    if (!complete)
        HAL_ERR(
            "HAL12_BrindleStackDumpHandler : Response length is smaller than complete stack dump "
            "information");
    HAL_INFO("****************** Stack dump for Brindle START ***********************");
    const uint8_t cpu = length > 4 ? frame[4] : 0;
    if (cpu == 'P')
        HAL_INFO("HAL12_BrindleStackDumpHandler : Stack dump for CP CPU");
    else if (cpu == 'M')
        HAL_INFO("HAL12_BrindleStackDumpHandler : Stack dump for ME CPU");
    else
        HAL_INFO("HAL12_BrindleStackDumpHandler : Stack dump CPU unknown");
    if (length >= 10) Reason(Hal_LoadLe16(frame + 8));
    if (length >= 12) Hal12_ExceptionCodeReadon(frame[10], frame[11]);
    if (length >= kRegistersAt + 4 * kRegisterCount)
        Registers(frame + kRegistersAt);
    else
        HAL_INFO(" Hal12_PrintCpuRegisters : Less than register size ");
    if (complete) {
        const bool b0 = Hal15_IsBrindleB0() || Hal15_IsCbnB0();
        uint8_t left = frame[kTaskCountAt];
        uint32_t at = kTasksAt;
        for (; left > 0; --left) {
            const uint32_t rest = length - at;
            // A B0 chip sends only the stack words it has; other chips whole records.
            if (rest < (b0 ? kTaskStackAt : kTaskRecordLen)) {
                HAL_INFO(
                    "HAL12_BrindleStackDumpHandler : Number of Bytes to parse stack info is less "
                    "than Stack Info size");
                break;
            }
            const uint8_t* r = frame + at;
            uint32_t words = kMaxStackWords;
            if (b0) {
                words = r[10];
                if (words > kMaxStackWords) {
                    HAL_INFO(
                        "HAL12_BrindleStackDumpHandler : Length of Stack frame bigger than 64byte "
                        ", %d",
                        int(words));
                    return;
                }
                if (rest < kTaskStackAt + 4 * words) {
                    HAL_INFO(
                        "HAL12_BrindleStackDumpHandler : Number of Bytes to parse stack info is "
                        "less than Stack Info size");
                    break;
                }
            }
            char name[9];
            memcpy(name, r, 8);
            name[8] = '\0';
            HAL_INFO("\n\nHAL12_BrindleStackDumpHandler : Task Name ------>    %s", name);
            HAL_INFO("HAL12_BrindleStackDumpHandler : Number of messages in queue  ---->   %d",
                     r[9]);
            HAL_INFO(
                "HAL12_BrindleStackDumpHandler : ********************Stack "
                "Frame****************** ");
            StackWords(r + kTaskStackAt, words);
            HAL_INFO("\n\n");
            at += b0 ? kTaskStackAt + 4 * words : kTaskRecordLen;
        }
    }
    HAL_INFO("****************** Stack dump for Brindle END ***********************");
}
