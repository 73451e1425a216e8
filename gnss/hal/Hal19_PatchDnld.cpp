// Stop-and-wait download, slim-patch unload and chip-buffers query run by the bring-up, and the
// block reply handlers the reader calls.
#include <errno.h>
#include <string.h>

#include <atomic>

#include "Hal04_PatchFile.h"
#include "Hal15_Revision.h"
#include "HalCommand.h"
#include "HalLittleEndian.h"
#include "HalPatch.h"
#include "HalPatchState.h"
#include "HalTrace.h"
#include "PorticoPlatform.h"
#include "PorticoSync.h"
#include "plc00_Codec.h"

HalPatchDnldResp g_PatchDnldResp;
uint16_t g_StatusResponse;
HalChipBuffersResp g_ChipBuffersResp;

namespace {
const char kStars[] = "*************************************************************";

bool IsReplyLetter(uint8_t c) {
    return strchr("EFGHIMOPS", c) != nullptr && c != '\0';
}

// The block a stop-and-wait download waits for, -1 when none. A chip that answers a block twice
// may have its second answer read only after the next block went out: that answer is not the
// next block's.
std::atomic<int> v_AwaitedBlock{-1};

}  // namespace

uint32_t Hal19_GetSsfFileLength(FILE* file) {
    if (file == nullptr) {
        HAL_ERR("Hal19_GetSsfFileLength : File Pointer is NULL");
        return 0;
    }
    uint8_t hdr[30];
    rewind(file);
    const size_t got = fread(hdr, 1, sizeof hdr, file);
    // The download length counts the whole file, header included, so every download sends it
    // from byte 0.
    rewind(file);
    uint32_t length = 0;
    if (got >= 5 && hdr[0] <= 2 && hdr[1] == 0 && hdr[2] == 2) {
        length = Hal_LoadLe16(hdr + 3);
    } else if (got >= 28) {
        const uint32_t words = Hal_LoadLe32(hdr + 24);
        length = words > 0x3FFFFFFFu ? 0xFFFFFFFFu : words * 4;
    } else {
        HAL_ERR("Hal19_GetSsfFileLength : settings file header is short, %d bytes", int(got));
        return 0;
    }
    // The header is outside input: never send more than the file holds.
    const uint32_t size = portico_GetFileLen(file);
    if (length > size) {
        HAL_ERR("Hal19_GetSsfFileLength : header length %u exceeds file size %u", length, size);
        return 0;
    }
    return length;
}

int32_t Hal19_TesselPatchDnld(const char* path, uint8_t cpu, uint8_t letter) {
    char name[HAL_PATCH_NAME_LEN];
    FILE* file = nullptr;
    if (path == nullptr) {
        // A name that could not be built is never opened.
        if (Hal04_GetChipPatchFile(name, cpu, letter)) file = fopen(name, "rb");
        if (file == nullptr && errno == 0) errno = ENOENT;
    } else {
        snprintf(name, sizeof name, "%s", path);
        file = fopen(name, "rb");
    }
    if (file == nullptr) {
        HAL_ERR("%s", kStars);
        HAL_ERR("%s", kStars);
        HAL_ERR("Hal_zxPatchDnld_Tesslo : Fopen failed , error  %d\n", errno);
        HAL_ERR("Hal_zxPatchDnld_Tesslo : %s is not downloaded to GNSS HW", name);
        HAL_ERR("%s", kStars);
        HAL_ERR("%s", kStars);
        return 0;
    }
    const uint32_t total = letter == 'f' ? Hal19_GetSsfFileLength(file) : portico_GetFileLen(file);
    if (total == 0) {
        HAL_ERR(" Hal_zxMEPatchDnld_Tesslo : file size error\n");
        fclose(file);
        return -1;
    }
    HAL_INFO("Total patch size is %d\n", int(total));
    const int32_t state = Hal_PatchHalState(cpu, letter, true);
    uint8_t frame[PLC_ZX_MAX_FRAME_LEN];
    uint32_t sent = 0;
    uint8_t blockId = 0;
    int32_t last = 0;
    while (sent < total) {
        const uint32_t n = total - sent < HAL_SAW_BLOCK_DATA ? total - sent : HAL_SAW_BLOCK_DATA;
        frame[8] = blockId;
        if (fread(frame + 9, 1, n, file) != n) {
            HAL_ERR("Hal_zxPatchDnld_Tesslo : file read short for block id %d", blockId);
            fclose(file);
            return -1;
        }
        const uint8_t hdr[3] = {'B', letter, cpu};
        PlcResult res;
        if (plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, uint16_t(n + 1), true, &res) !=
            E_PLC_NO_ERR) {
            HAL_ERR("Error encoding PLC code\n");
            fclose(file);
            return -1;
        }
        const uint16_t sum = uint16_t(Hal04_ComputeChecksum(frame + 8, n + 1));
        Hal_StoreLe16(frame + 9 + n, sum);
        if (state < 0) {
            HAL_ERR("Invalid Patch type passed");
            fclose(file);
            return -1;
        }
        v_AwaitedBlock.store(blockId);
        Hal22_BeginCmd(uint32_t(state));
        last = Hal22_ZxSendToChip(frame, uint16_t(n + 12));
        if (last <= 0) {
            v_AwaitedBlock.store(-1);
            HAL_ERR(" Error writing patch to gnss hardware\n");
            fclose(file);
            return last;
        }
        const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
        v_AwaitedBlock.store(-1);
        if (rc == LINUX_SEM_TIMEOUT) {
            HAL_ERR("Patch upload Response time out for block id %d", blockId);
            fclose(file);
            return -1;
        }
        if (rc != LINUX_SEM_POSTED) {
            // An unanswered block was not delivered.
            HAL_ERR("Patch upload Response wait failed for block id %d", blockId);
            fclose(file);
            return -1;
        }
        Hal22_TakeReply();
        if (g_PatchDnldResp.u8_Status != ' ') {
            HAL_ERR("Patch download Response Recieved failed Status %c", g_PatchDnldResp.u8_Status);
            fclose(file);
            return -1;
        }
        if (g_PatchDnldResp.u16_BlockId != blockId) {
            HAL_ERR("InCorrect patch upload block id returned , Sent %d   Recieved %d", blockId,
                    g_PatchDnldResp.u16_BlockId);
            fclose(file);
            return -1;
        }
        if (g_PatchDnldResp.u8_Cpu != cpu ||
            g_PatchDnldResp.u8_MsgId != uint8_t(letter - 'a' + 'A')) {
            HAL_ERR("Patch download Response for another file, CPU %c type %c",
                    g_PatchDnldResp.u8_Cpu, g_PatchDnldResp.u8_MsgId);
            fclose(file);
            return -1;
        }
        HAL_INFO("Patch block with ID %d uploaded Successfully", blockId);
        sent += n;
        HAL_INFO(" \n\n ******* Remaining Size to send is  %d *********\n\n\n", int(total - sent));
        ++blockId;
    }
    HAL_INFO(
        "\n\n\n ********************* PATCH DOWNLOAD COMPLETE *****************************\n\n\n");
    fclose(file);
    return last;
}

void Hal19_HandlePatchResp(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr || length < 10) {
        HAL_ERR(" Hal19_HandlePatchResp , v_Resp is NULL");
        return;
    }
    if (frame[2] != 'B') {
        HAL_ERR(" Invalid Patch download response Class ID %C ", wchar_t(frame[2]));
        return;
    }
    if (!IsReplyLetter(frame[3])) {
        HAL_ERR(" Invalid Patch download response message ID %C ", wchar_t(frame[3]));
        return;
    }
    if (frame[4] != 'M' && frame[4] != 'P') {
        HAL_ERR(" Invalid Patch download response message extention ID %C ", wchar_t(frame[4]));
        return;
    }
    const bool fast = Hal15_IsFastPatchSupported();
    // A fast-download reply carries its block id in bytes 10 and 11.
    if (fast && length < 12) {
        HAL_ERR(" Hal19_HandlePatchResp , Incorrect length %d", int(length));
        return;
    }
    uint8_t wantCpu = 0, wantLetter = 0;
    if (!fast && Hal_PatchStateReply(Hal22_GetHalState(), &wantCpu, &wantLetter) &&
        (frame[4] != wantCpu || frame[3] != wantLetter)) {
        // The repeated answer to the last block of the file before: not this file's.
        HAL_WARN(
            " Hal19_HandlePatchResp : answer for CPU %c type %c while %c %c is awaited, dropped",
            frame[4], frame[3], wantCpu, wantLetter);
        return;
    }
    const int awaited = v_AwaitedBlock.load();
    if (!fast && awaited >= 0 && frame[9] != awaited) {
        HAL_DBG(" Hal19_HandlePatchResp : answer for block id %d while %d is awaited, dropped",
                int(frame[9]), awaited);
        return;
    }
    g_PatchDnldResp.u8_MsgId = frame[3];
    g_PatchDnldResp.u8_Cpu = frame[4];
    g_PatchDnldResp.u8_Status = frame[8];
    if (fast) {
        g_PatchDnldResp.u8_Byte9 = frame[9];
        g_PatchDnldResp.u16_BlockId = Hal_LoadLe16(frame + 10);
        Hal08_HandleSingleAck(frame[4], frame[3], g_PatchDnldResp.u16_BlockId, frame[8]);
        return;
    }
    g_PatchDnldResp.u16_BlockId = frame[9];
    Hal22_PostAck();
}

int32_t Hal19_UnloadSlimPatch(uint8_t cpu, uint8_t letter) {
    uint8_t frame[13];
    frame[8] = letter;
    frame[9] = ' ';
    const uint8_t hdr[3] = {'B', 'b', cpu};
    PlcResult res;
    if (plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, 2, true, &res) != E_PLC_NO_ERR)
        return HAL_ERR_GENERAL;
    Hal22_BeginCmd(HAL_STATE_UNLOAD);
    if (Hal22_ZxSendToChip(frame, sizeof frame) <= 0) {
        HAL_ERR("Hal19_UnloadSlimPatch : Error writing unload command to chip");
        return HAL_ERR_SEND;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR("Hal19_UnloadSlimPatch : Un load patch Response timeout");
        return HAL_ERR_SEM_TIMEOUT;
    }
    if (rc != LINUX_SEM_POSTED) {
        HAL_ERR("Hal19_UnloadSlimPatch : Un load patch Response general failure");
        return HAL_ERR_GENERAL;
    }
    Hal22_TakeReply();
    const uint8_t status = uint8_t(g_StatusResponse >> 8);
    if (status == ' ' && uint8_t(g_StatusResponse) == letter) return HAL_SUCCESS;
    HAL_ERR("Hal19_UnloadSlimPatch : Un load patch Response Received Incorrect %c", status);
    return HAL_ERR_INCORRECT_RESP;
}

void Hal19_HandleUnloadResp(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) {
        HAL_ERR(" Hal19_HandleUnloadResp , v_Resp is NULL");
        return;
    }
    if (length < 10) {
        HAL_ERR(" Hal19_HandleUnloadResp , Incorrect length");
        return;
    }
    if (frame[2] == 'B' && frame[3] == 'B') {
        g_StatusResponse = uint16_t(frame[8] << 8 | frame[9]);
        Hal22_PostAck();
    }
}

int32_t Hal19_GetChiBuffers(void) {
    uint8_t frame[12];
    frame[8] = 0;
    const uint8_t hdr[3] = {'B', 'c', ' '};
    PlcResult res;
    const int32_t e = plc00_10EncodeHdrPlCs(hdr, frame, sizeof frame, 1, true, &res);
    if (e != E_PLC_NO_ERR) {
        HAL_ERR("Hal19_GetChiBuffers : Plc Encode Header error %d", int(e));
        return HAL_ERR_GENERAL;
    }
    Hal22_BeginCmd(HAL_STATE_CHIP_BUF);
    if (Hal22_ZxSendToChip(frame, sizeof frame) <= 0) {
        HAL_ERR("Get Chip Buffers : Error writing Get Chip buffers command to chip");
        return HAL_ERR_SEND;
    }
    const int rc = Hal22_WaitReply(HAL_CMD_TIMEOUT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR("HAL GetChipBuffers : Response time out");
        return HAL_ERR_SEM_TIMEOUT;
    }
    if (rc != LINUX_SEM_POSTED) {
        // Without a reply there is no buffer count to go by.
        HAL_ERR("HAL GetChipBuffers : Response wait failed");
        return HAL_ERR_SEM_WAIT;
    }
    Hal22_TakeReply();
    if (g_ChipBuffersResp.u8_Status != ' ') {
        HAL_ERR("HAL GetChipBuffers : Response Recieved failed");
        return HAL_ERR_INCORRECT_RESP;
    }
    HAL_INFO("HAL GetChipBuffers : Response Recieved success");
    HAL_INFO("HAL GetChipBuffers : Avialble buffers for patch dnld = %d",
             g_ChipBuffersResp.u8_Buffers);
    return HAL_SUCCESS;
}

void Hal19_HandleBufferResp(const uint8_t* frame, uint16_t length) {
    if (frame == nullptr) {
        HAL_ERR(" Hal19_HandleBufferResp: Message pointer NULL");
        return;
    }
    if (length < 10) {
        HAL_ERR(" Hal19_HandleBufferResp: Incorrect message length");
        return;
    }
    if (frame[2] != 'B' || frame[3] != 'C') return;
    g_ChipBuffersResp.u8_Buffers = frame[9];
    g_ChipBuffersResp.u8_Status = frame[8];
    Hal08_SetQuillet2AvaialbleBuffers(frame[9]);
    Hal22_PostAck();
}
