// Settings update command that sends a configuration payload to a chip CPU, run by the bring-up,
// and its reply handler (reader thread).
#include <stdlib.h>
#include <string.h>

#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalLittleEndian.h"
#include "HalSettings.h"
#include "HalTrace.h"
#include "PorticoMem.h"
#include "PorticoSync.h"
#include "plc00_Codec.h"

namespace {
typedef void (*Builder)(const uint8_t* block, uint16_t* length, uint8_t* out);

const char* CpuName(uint8_t cpu) {
    return cpu == 'P' ? "PE" : "ME";
}

// Sends one settings update and waits for its reply; texts carry the member's name.
int32_t Update(const char* who, uint8_t mid, uint8_t cpu, const uint8_t* payload, uint16_t plLen,
               int32_t allocErr, int32_t refusedErr) {
    const uint32_t frameLen = uint32_t(plLen) + 9;
    uint8_t* frame = static_cast<uint8_t*>(PORTICO_CALLOC(1, frameLen));
    if (frame == nullptr) return allocErr;
    frame[0] = 'z';
    frame[1] = 'x';
    frame[2] = 'B';
    frame[3] = mid;
    frame[4] = cpu;
    Hal_StoreLe16(frame + 5, plLen);
    frame[7] = plc01_00HeaderSum(frame);
    memcpy(frame + 8, payload, plLen);
    frame[8 + plLen] = '\n';
    Hal22_BeginCmd(HAL_STATE_SETTINGS);
    const int32_t w = Hal22_ZxSendToChip(frame, uint16_t(frameLen));
    free(frame);
    if (w <= 0) {
        HAL_ERR("%s : Error writing Dynamic SSF update command to GNSS HW\n", who);
        return HAL_ERR_SEND;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR("%s : SSF update settings command timeout for CPU %s", who, CpuName(cpu));
        return HAL_ERR_SEM_TIMEOUT;
    }
    if (rc == LINUX_SEM_FAILED) {
        HAL_ERR("%s : SSF update settings Semaphore failed for CPU %s", who, CpuName(cpu));
        return HAL_ERR_SEM_WAIT;
    }
    if (rc != LINUX_SEM_POSTED) {
        HAL_ERR("%s : SSF update settings failed for CPU %s", who, CpuName(cpu));
        return HAL_ERR_GENERAL;
    }
    Hal22_TakeReply();
    if (g_RespStatus == ' ') {
        HAL_INFO("%s : Successfully update SSF settings for CPU %s", who, CpuName(cpu));
        return HAL_SUCCESS;
    }
    HAL_ERR("%s : SSF update settings failed with err code '%c' for CPU %s", who, g_RespStatus,
            CpuName(cpu));
    return refusedErr;
}

int32_t UpdateFamily(const char* who, const uint8_t* block, uint8_t cpu, Builder pe, Builder me) {
    if (cpu != 'P' && cpu != 'M') {
        HAL_ERR("%s  : Invalud CPU value %C, not sending commmand", who, wchar_t(cpu));
        return HAL_ERR_GENERAL;
    }
    if (block == nullptr) {
        HAL_ERR("%s : settings block is NULL", who);
        return HAL_ERR_GENERAL;
    }
    uint8_t payload[HAL_PAYLOAD_MAX];
    uint16_t len = 0;
    (cpu == 'P' ? pe : me)(block, &len, payload);
    return Update(who, 'j', cpu, payload, len, HAL_ERR_GENERAL, HAL_ERR_GENERAL);
}
}  // namespace

int32_t Hal20_UpdateSSFConfTesselx(const uint8_t* block, uint8_t cpu) {
    uint8_t payload[HAL_PAYLOAD_MAX] = {0, 0, 0, 0};
    uint16_t len = 4;
    if (block != nullptr) Hal12_TesselX0ConstructPEConfPayload(block, &len, payload);
    return Update("Hal20_UpdateSSFConfTesselx", 'n', cpu, payload, len, HAL_ERR_MEM_ALLOC,
                  HAL_ERR_CHIP_REPORTED);
}

int32_t Hal20_UpdateSSFConfBrindle(const uint8_t* block, uint8_t cpu) {
    return UpdateFamily("Hal20_UpdateSSFConfBrindle", block, cpu,
                        Hal12_BrindleConstructPEConfPayload, Hal12_BrindleConstructMEConfPayload);
}

int32_t Hal20_UpdateSSFConfVanta(const uint8_t* block, uint8_t cpu) {
    return UpdateFamily("Hal20_UpdateSSFConfVanta", block, cpu, Hal12_VantaConstructPEConfPayload,
                        Hal12_VantaConstructMEConfPayload);
}

void Hal20_HandleSSFUpdate(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr || length < 10) {
        HAL_ERR(" Hal20_HandleSSFUpdate , v_Resp is NULL");
        return;
    }
    if (frame[2] == 'B' && (frame[3] == 'J' || frame[3] == 'N')) {
        g_RespStatus = frame[8];
        Hal22_PostAck();
    }
}
