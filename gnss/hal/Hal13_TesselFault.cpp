// Patch checksum errors and stack dumps of the Tessel chips, decoded into traces for the
// chip-event handler on the reader thread.
#include <stdio.h>
#include <string.h>

#include "Hal14_Settings.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalFaultReport.h"
#include "HalLittleEndian.h"
#include "HalTrace.h"

namespace {
const uint16_t kRegistersAt = 10;
const uint16_t kRegisterCount = 21;
const uint16_t kTaskCountAt = 94;
const uint16_t kTasksAt = 96;
const uint16_t kTaskRecordLen = 272;
const uint16_t kTaskStackAt = 16;

const char* const kRegisterNames[kRegisterCount] = {
    "R0",  "R1",  "R2", "R3", "R4", "R5",  "R6",   "R7",   "R8",    "R9",   "R10",
    "R11", "R12", "SP", "LR", "PC", "PSR", "CFSR", "HFSR", "MMFAR", "BFAR",
};

const char* ChkSumBitText(uint8_t cpu, uint8_t bitmap) {
    static const char* const kP[] = {
        "Hal02_HandlePtcChkSumErr : Quillet2 patch checksum error",
        "Hal02_HandlePtcChkSumErr : GNC/PE PRAM code checksum error",
        "Hal02_HandlePtcChkSumErr : Sensor code checksum error",
        "Hal02_HandlePtcChkSumErr : Custom App code checksum error",
        "Hal02_HandlePtcChkSumErr : GNC/PE SRAM code checksum error",
    };
    static const char* const kM[] = {
        "Hal02_HandlePtcChkSumErr : ME CPU normal patch checksum error",
        "Hal02_HandlePtcChkSumErr : ME CPU emergency patch checksum error",
    };
    const char* const* texts = cpu == 'P' ? kP : kM;
    const int bits = cpu == 'P' ? 5 : 2;
    for (int b = 0; b < bits; ++b)
        if ((bitmap & (1u << b)) != 0) return texts[b];
    return "Hal02_HandlePtcChkSumErr : Invalid Checksum bitmap";
}
}  // namespace

void Hal13_TesselPtcChkSumErr(const uint8_t* frame, uint16_t length) {
    Hal14_SetHWState(7);
    HAL_ERR("Hal02_HandlePtcChkSumErr : Recieved checksum error for patch/code from Tessel");
    // The bitmap is the first payload byte (a frame of 10 bytes or more).
    if (frame == nullptr || length < 10)
        HAL_ERR("Hal02_HandlePtcChkSumErr : Invalid packet lenght recieved %d", int(length));
    const uint8_t cpu = frame != nullptr && length > 4 ? frame[4] : 0;
    const uint8_t bitmap = frame != nullptr && length >= 10 ? frame[8] : 0;
    if (cpu == 'P') {
        HAL_ERR("Hal02_HandlePtcChkSumErr : CheckSum error in PE CPU");
        HAL_ERR("%s", ChkSumBitText(cpu, bitmap));
    } else if (cpu == 'M') {
        HAL_ERR("Hal02_HandlePtcChkSumErr : CheckSum error in ME CPU");
        HAL_ERR("%s", ChkSumBitText(cpu, bitmap));
    } else {
        HAL_ERR("Hal02_HandlePtcChkSumErr : Invalud CPU type recieved");
    }
    Hal_CommsItfUpdateStatus(0);
    Hal22_InvokeGnmCbHWStatus(Hal14_GetHWState());
}

void HAL13_TesselStackDumpHandler(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) return;
    const bool complete = length > kTasksAt;
    if (!complete)
        HAL_ERR(
            "HAL13_TesselStackDumpHandler : Response length is smaller than complete stack dump "
            "information");
    const uint8_t cpu = length > 4 ? frame[4] : 0;
    if (cpu == 'P') {
        HAL_INFO("HAL13_TesselStackDumpHandler : Stack dump for CP CPU");
    } else if (cpu == 'M') {
        HAL_INFO("HAL13_TesselStackDumpHandler : Stack dump for ME CPU");
    } else {
        HAL_INFO(
            "HAL13_TesselStackDumpHandler : Stack dump CPU unknown, returning without parsing");
        return;
    }
    if (length >= 10) {
        const uint16_t reason = Hal_LoadLe16(frame + 8);
        switch (reason) {
            case 1:
                HAL_INFO(
                    "HAL13_TesselStackDumpHandler : Stack dump reason, Watchdog did not kick for "
                    "5seconds");
                break;
            case 2:
                HAL_INFO(
                    "HAL13_TesselStackDumpHandler : Stack dump reason, Watchdog event occurred");
                break;
            case 3:
                HAL_INFO("HAL13_TesselStackDumpHandler : Stack dump reason, Exception occurred");
                break;
            default:
                HAL_INFO("HAL13_TesselStackDumpHandler : Stack dump reason, Unkown reason");
                break;
        }
    }
    if (length >= kTaskCountAt) {
        HAL_INFO("****************** Registers Tessel  ***********************");
        for (uint16_t i = 0; i < kRegisterCount; ++i)
            HAL_INFO(" %-21s0x%08X", kRegisterNames[i], Hal_LoadLe32(frame + kRegistersAt + 4 * i));
    }
    HAL_INFO("****************** Stack dump for Tessel START ***********************");
    if (complete) {
        uint8_t left = frame[kTaskCountAt];
        uint32_t at = kTasksAt;
        for (; left > 0; --left) {
            if (length - at < kTaskRecordLen) {
                HAL_ERR(
                    "HAL13_TesselStackDumpHandler : Number bytes to parse less than stack info "
                    "size ");
                break;
            }
            const uint8_t* r = frame + at;
            char name[9];
            memcpy(name, r, 8);
            name[8] = '\0';
            HAL_INFO("\n\nHAL13_TesselStackDumpHandler : Task Name ------>    %s", name);
            HAL_INFO("HAL13_TesselStackDumpHandler : Messages in queue ------>    %d", r[9]);
            HAL_INFO(
                "HAL13_TesselStackDumpHandler : ********************Stack "
                "Frame****************** ");
            for (int line = 0; line < 16; ++line) {
                const uint8_t* w = r + kTaskStackAt + 16 * line;
                HAL_INFO("0x%08X  0x%08X  0x%08X  0x%08X  ", Hal_LoadLe32(w), Hal_LoadLe32(w + 4),
                         Hal_LoadLe32(w + 8), Hal_LoadLe32(w + 12));
            }
            at += kTaskRecordLen;
        }
    }
    HAL_INFO("****************** Stack dump for Tessel END ***********************");
}
