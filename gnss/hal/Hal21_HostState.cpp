// Host state command to the chip, sent by the HAL handlers, and its reply handler (reader
// thread).
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalLittleEndian.h"
#include "HalTrace.h"
#include "PorticoSync.h"

uint8_t g_RespStatus;

void Hal21_SendHostStatusHandler(const uint8_t* hostState) {
    if (hostState == nullptr) {
        HAL_ERR("Hal21_SendHostStatusHandler : passed parameter is NULL");
        return;
    }
    uint8_t frame[19] = {'z', 'x', 'B', 'b', ' ', 0x0A, 0x00, 0xCE};
    frame[8] = hostState[0];
    frame[9] = hostState[1];
    frame[10] = hostState[2];
    uint16_t sum = 0;
    for (int i = 8; i < 16; ++i) sum = uint16_t(sum + frame[i]);
    Hal_StoreLe16(frame + 16, sum);
    frame[18] = '\n';
    Hal22_BeginCmd(HAL_STATE_HOST_STATE);
    if (Hal22_ZxSendToChip(frame, sizeof frame) < 1) {
        HAL_ERR("Hal21_SendHostStatusHandler : Error sending Host state command");
        return;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR("HAL Hal21_SendHostStatusHandler : Response time out");
        return;
    }
    if (rc != LINUX_SEM_POSTED) return;
    Hal22_TakeReply();
    if (g_RespStatus == ' ')
        HAL_INFO("Hal21_SendHostStatusHandler :  Host state communicated to GNSS HW successfully");
    else
        HAL_ERR(
            "Hal21_SendHostStatusHandler :  Error in response for host state command , Error is %c",
            g_RespStatus);
}

void Hal21_HandleHostState(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr || length < 10) {
        HAL_ERR(" Hal21_HandleHostState , v_Resp is NULL");
        return;
    }
    if (frame[2] == 'B' && frame[3] == 'B') {
        g_RespStatus = frame[8];
        Hal22_PostAck();
    }
}
