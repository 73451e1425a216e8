// Soft reset command to a chip CPU and its reply handler (reader thread); used by the HAL
// handlers and the bring-up.
#include <string.h>

#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalTrace.h"
#include "PorticoSync.h"
#include "plc00_Codec.h"

HalResetResp g_Quillet2ResetResp;
HalResetResp g_Marrith2ResetResp;

int32_t Hal17_SoftReset(uint8_t cpu, uint8_t resetType) {
    uint8_t frame[12];
    frame[8] = resetType;
    const uint8_t hdr[3] = {'B', 'r', cpu};
    PlcResult res;
    const int32_t e = plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, 1, true, &res);
    if (e != E_PLC_NO_ERR) {
        HAL_ERR("Hal17_SoftReset : Plc Encode Header error %d", int(e));
        return HAL_ERR_GENERAL;
    }
    Hal22_BeginCmd(cpu == 'M' ? HAL_STATE_RESET_M : HAL_STATE_RESET_P);
    if (Hal22_ZxSendToChip(frame, sizeof frame) <= 0) {
        HAL_ERR("Hal17_SoftReset : Error writing Reset command to chip");
        return HAL_ERR_SEND;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc != LINUX_SEM_POSTED) {
        if (rc == LINUX_SEM_TIMEOUT) HAL_ERR("Hal17_SoftReset : %c Reset Response time out", cpu);
        return HAL_ERR_SEM_TIMEOUT;
    }
    Hal22_TakeReply();
    const HalResetResp* resp = cpu == 'M' ? &g_Marrith2ResetResp : &g_Quillet2ResetResp;
    if (resp->u8_ResetType != resetType) {
        HAL_ERR("Hal17_SoftReset : Invalid Soft Reset type Recieved");
        HAL_ERR("Hal17_SoftReset : Soft Reset Sent %x , Recieved Reset Type %x", resetType,
                resp->u8_ResetType);
        return HAL_ERR_INCORRECT_RESP;
    }
    if (resp->u8_Status != ' ') {
        HAL_ERR("Hal17_SoftReset : Soft Reset Response Recieved Incorrect %c", resp->u8_Status);
        return HAL_ERR_INCORRECT_RESP;
    }
    HAL_INFO("Hal17_SoftReset : Soft Reset Response Recieved");
    return HAL_SUCCESS;
}

void Hal17_HandleReset(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) {
        HAL_ERR(" Hal17_HandleReset : Message data pointer NULL");
        return;
    }
    if (length <= 9) {
        HAL_ERR(" Hal17_HandleReset : Message length is invalid");
        return;
    }
    if (frame[2] == 'B' && frame[3] == 'R' && (frame[4] == 'M' || frame[4] == 'P')) {
        // A chip that answers twice may have its second answer to one CPU's reset read only
        // after the other CPU's reset went out: that answer is not this reset's, whose own follows.
        const uint32_t state = Hal22_GetHalState();
        if ((state == HAL_STATE_RESET_M) != (frame[4] == 'M')) {
            HAL_WARN(
                " Hal17_HandleReset : answer for CPU %c while the other CPU's is awaited, dropped",
                frame[4]);
            return;
        }
        HalResetResp* resp = frame[4] == 'M' ? &g_Marrith2ResetResp : &g_Quillet2ResetResp;
        resp->u8_Cpu = frame[4];
        resp->u8_Status = frame[8];
        resp->u8_ResetType = frame[9];
        Hal22_PostAck();
        return;
    }
    HAL_ERR(" Hal17_HandleReset : Invalid response received MC - %c, MID - %c, MIDEx - %c",
            frame[2], frame[3], frame[4]);
}
