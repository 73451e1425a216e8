// Baud change command and its reply handler (reader thread); used by the link start.
#include "Hal06_TtyPort.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalLittleEndian.h"
#include "HalSleep.h"
#include "HalTrace.h"
#include "PorticoSync.h"
#include "plc00_Codec.h"

HalBaudResp g_BaudResp;

int32_t Hal18_BaudConfig(uint32_t baud) {
    // The host could not follow the chip to a rate outside its map, and the link would be lost.
    if (baud != 0 && Hal06_GetTtyBaudValue(baud) == 0) {
        HAL_ERR("Hal18_BaudConfig : Baud Rate did not change to %ld", long(baud));
        return HAL_ERR_GENERAL;
    }
    uint8_t frame[15];
    Hal_StoreLe32(frame + 8, uint32_t(baud));
    const uint8_t hdr[3] = {'B', 'u', ' '};
    PlcResult res;
    const int32_t e = plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, 4, true, &res);
    if (e != E_PLC_NO_ERR) {
        HAL_ERR("Hal18_BaudConfig : Plc Encode Header error %d", int(e));
        return HAL_ERR_GENERAL;
    }
    Hal22_BeginCmd(HAL_STATE_BAUD);
    if (Hal22_ZxSendToChip(frame, sizeof frame) < 1) {
        HAL_ERR("Hal18_BaudConfig: Error writing Baud command to chip\n");
        return HAL_ERR_SEND;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR("Hal18_BaudConfig: Baud Change  Response time out");
        return HAL_ERR_SEM_TIMEOUT;
    }
    if (rc != LINUX_SEM_POSTED) {
        HAL_ERR("Hal18_BaudConfig: Wait on Semaphore failed");
        return HAL_ERR_GENERAL;
    }
    Hal22_TakeReply();
    if (g_BaudResp.u8_Status != ' ') {
        HAL_ERR("Hal18_BaudConfig : Change Baud Response Reciveve is Wrong");
        HAL_ERR("Hal18_BaudConfig :Response Reciveve is %c", g_BaudResp.u8_Status);
        return HAL_ERR_CHIP_REPORTED;
    }
    if (g_BaudResp.u32_Baud != baud) {
        if (baud != 0) {
            HAL_ERR("Hal18_BaudConfig : Baud Rate did not change to %ld", long(baud));
            return HAL_ERR_INCORRECT_RESP;
        }
        HAL_INFO("Hal18_BaudConfig :Baud change Response Recieved");
        HAL_INFO("Hal18_BaudConfig : Current Baud is  to %ld", long(g_BaudResp.u32_Baud));
        return HAL_SUCCESS;
    }
    HAL_INFO("Hal18_BaudConfig :Baud change Response Recieved");
    HAL_INFO("Hal18_BaudConfig :Baud changed to %ld", long(baud));
    Hal_SleepMs(150);
    if (Hal_CommsItfChangeBaud(baud) != 0) {
        HAL_ERR("Hal18_BaudConfig: Host Side Baud change FAILED");
        return HAL_ERR_GENERAL;
    }
    HAL_INFO(" Hal18_BaudConfig: Host Side Baud changed Successfully");
    return HAL_SUCCESS;
}

void Hal18_HandleBaudResp(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) {
        HAL_ERR(" Hal18_HandleBaudResp , v_Resp is NULL");
        return;
    }
    // The rate is read from bytes 9 to 12.
    if (length < 13) {
        HAL_ERR(" Hal18_HandleBaudResp , Incorrect length");
        return;
    }
    if (frame[2] == 'B' && frame[3] == 'U') {
        g_BaudResp.u8_Status = frame[8];
        g_BaudResp.u32_Baud = Hal_LoadLe32(frame + 9);
        Hal22_PostAck();
        return;
    }
    HAL_ERR(" Hal18_HandleBaudResp : Invalid Packet received MC - %c, MID - %c, MIDEx - %c",
            frame[2], frame[3], frame[4]);
}
