// Windowed fast download of patch and settings files, run by the bring-up on the HAL thread;
// its acknowledgements arrive from the reader's block reply handler.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "Hal04_PatchFile.h"
#include "HalCommand.h"
#include "HalLittleEndian.h"
#include "HalPatch.h"
#include "HalPatchState.h"
#include "HalTrace.h"
#include "PorticoMem.h"
#include "PorticoPlatform.h"
#include "PorticoSync.h"
#include "plc00_Codec.h"

HalFastPatchContext g_FastPatchContext;

namespace {
const char kStars[] = "*************************************************************";

void SetBlockState(uint16_t id, uint32_t state) {
    Hal22_LockResp();
    if (g_FastPatchContext.p_BlockStates != nullptr && id < g_FastPatchContext.u16_BlockCount)
        g_FastPatchContext.p_BlockStates[id] = state;
    Hal22_UnlockResp();
}

int32_t Missing(const char* name) {
    HAL_ERR("%s", kStars);
    HAL_ERR("%s", kStars);
    HAL_ERR("Hal08_GetPatchFile : Fopen failed , error  %d\n", errno);
    HAL_ERR("Hal08_GetPatchFile : Check if %s not to be downloaded to GNSS HW", name);
    HAL_ERR("%s", kStars);
    HAL_ERR("%s", kStars);
    return HAL_ERR_FILE_OPEN;
}
}  // namespace

void Hal08_SetQuillet2AvaialbleBuffers(uint8_t buffers) {
    g_FastPatchContext.u8_ChipBuffers = buffers;
    g_FastPatchContext.u8_WindowSize = (buffers >> 1) & 0x7F;
    HAL_INFO("Hal08_SetAvailableTxSlots : Max size of the patch content --> %d",
             int(HAL_FAST_BLOCK_DATA));
    HAL_INFO(
        "Hal08_SetAvailableTxSlots :  Number of patch packets accepted at once by firmware - > %d",
        g_FastPatchContext.u8_WindowSize);
}

uint16_t Hal08_GetPatchPacket(uint8_t* frame, uint16_t blockId, uint32_t n, uint8_t cpu,
                              uint8_t letter) {
    if (g_FastPatchContext.p_File == nullptr || n > HAL_FAST_BLOCK_DATA) return 0;
    Hal_StoreLe16(frame + 8, blockId);
    frame[10] = 0;
    if (fread(frame + 11, 1, n, g_FastPatchContext.p_File) != n) {
        HAL_ERR("Hal08_GetPatchPacket : file read short for block id %d", blockId);
        return 0;
    }
    const uint32_t len = n + 5;
    frame[0] = 'z';
    frame[1] = 'x';
    frame[2] = 'B';
    frame[3] = letter;
    frame[4] = cpu;
    Hal_StoreLe16(frame + 5, uint16_t(len));
    frame[7] = plc01_00HeaderSum(frame);
    const uint16_t sum = uint16_t(Hal04_ComputeChecksum(frame + 8, n + 3));
    Hal_StoreLe16(frame + 11 + n, sum);
    frame[13 + n] = '\n';
    return uint16_t(n + 14);
}

int32_t Hal08_FastPatchDnldExit(int32_t result) {
    Hal22_LockResp();
    uint32_t* states = g_FastPatchContext.p_BlockStates;
    g_FastPatchContext.p_BlockStates = nullptr;
    g_FastPatchContext.u32_TotalSize = 0;
    g_FastPatchContext.u16_BlockCount = 0;
    Hal22_UnlockResp();
    free(states);
    if (g_FastPatchContext.p_File != nullptr) fclose(g_FastPatchContext.p_File);
    g_FastPatchContext.p_File = nullptr;
    return result;
}

int32_t Hal08_SingleAckPatchDnld(const char* path, uint8_t cpu, uint8_t letter) {
    char name[HAL_PATCH_NAME_LEN];
    FILE* file = nullptr;
    errno = 0;
    if (path == nullptr) {
        const bool named = Hal04_GetChipPatchFile(name, cpu, letter);
        HAL_INFO(" Firmware file name is  : %s", name);
        // A name that could not be built is never opened.
        if (named) file = fopen(name, "rb");
        if (file == nullptr && errno == 0) errno = ENOENT;
    } else {
        snprintf(name, sizeof name, "%s", path);
        file = fopen(name, "rb");
    }
    if (file == nullptr) return Missing(name);
    const uint32_t total = letter == 'f' ? Hal19_GetSsfFileLength(file) : portico_GetFileLen(file);
    fclose(file);
    file = fopen(name, "rb");
    if (file == nullptr) {
        HAL_ERR("Hal08_GetPatchFile : Fopen failed\n");
        return HAL_ERR_FILE_OPEN;
    }
    if (total == 0) {
        HAL_ERR("Hal08_CreatePatchList :: PatchSize is zero");
        fclose(file);
        return HAL_ERR_FILE_SIZE_ZERO;
    }
    HAL_INFO("Hal08_PreparePatchList :  Total patch size --> %d\n", int(total));
    const uint32_t count = (total + HAL_FAST_BLOCK_DATA - 1) / HAL_FAST_BLOCK_DATA;
    if (count > 0xFFFF) {
        fclose(file);
        return HAL_ERR_PATCH_DOWNLOAD;
    }
    HAL_INFO("Hal08_PreparePatchList :: Number of patch blocks to be sent -- >  %d\n", int(count));
    uint32_t* states = static_cast<uint32_t*>(PORTICO_CALLOC(count, sizeof(uint32_t)));
    if (states == nullptr) {
        fclose(file);
        return HAL_ERR_MEM_ALLOC;
    }
    Hal22_LockResp();
    g_FastPatchContext.p_File = file;
    g_FastPatchContext.u32_TotalSize = total;
    g_FastPatchContext.u16_BlockCount = uint16_t(count);
    g_FastPatchContext.p_BlockStates = states;
    Hal22_UnlockResp();

    uint8_t frame[PLC_ZX_MAX_FRAME_LEN];
    uint32_t sent = 0;
    auto blockSize = [&]() {
        return total - sent < HAL_FAST_BLOCK_DATA ? total - sent : HAL_FAST_BLOCK_DATA;
    };
    uint32_t n = blockSize();
    uint16_t len = Hal08_GetPatchPacket(frame, 0, n, cpu, letter);
    if (len == 0) return Hal08_FastPatchDnldExit(HAL_ERR_PATCH_DOWNLOAD);
    SetBlockState(0, HAL_BLOCK_SENT);
    const int32_t state = Hal_PatchHalState(cpu, letter, false);
    if (state < 0) HAL_ERR("Hal08_SetHalState : Invalid Patch type passed");
    Hal22_BeginCmd(state < 0 ? Hal22_GetHalState() : uint32_t(state));
    if (Hal22_ZxSendToChip(frame, len) < int32_t(len)) {
        HAL_ERR("Hal08_SingleAckPatchDnld FastPatch , Error sending first patch block");
        return Hal08_FastPatchDnldExit(HAL_ERR_SEND);
    }
    HAL_DBG("Hal08_SingleAckPatchDnld FastPatch , Patch block with ID %d Successfully written", 0);
    sent += n;
    int rc = Hal22_WaitReply(HAL_PATCH_WAIT_MS);
    if (rc == LINUX_SEM_TIMEOUT) {
        HAL_ERR(
            "Hal08_SingleAckPatchDnld : Response to first patch block timed out, cannot proceed "
            "with remaining packets");
        return Hal08_FastPatchDnldExit(HAL_ERR_SEM_TIMEOUT);
    }
    if (rc != LINUX_SEM_POSTED) {
        HAL_ERR("Hal08_SingleAckPatchDnld :Semaphore wait failed for first patch blcok response");
        return Hal08_FastPatchDnldExit(HAL_ERR_SEM_WAIT);
    }
    HAL_DBG(
        "Hal08_SingleAckPatchDnld : Received first patch block response, proceed with remaining "
        "packets");
    // A time-out sets the HAL state back to idle; the next window needs it again.
    const uint32_t dnldState = Hal22_GetHalState();
    uint16_t next = 1;
    while (next < count) {
        Hal22_SetHalState(dnldState);
        for (uint32_t k = 0; k < g_FastPatchContext.u8_WindowSize && next < count; ++k, ++next) {
            n = blockSize();
            len = Hal08_GetPatchPacket(frame, next, n, cpu, letter);
            if (len == 0) return Hal08_FastPatchDnldExit(HAL_ERR_PATCH_DOWNLOAD);
            const bool closes =
                k + 1 == g_FastPatchContext.u8_WindowSize || uint32_t(next) + 1 == count;
            SetBlockState(next, closes ? HAL_BLOCK_SENT_LAST_IN_WINDOW : HAL_BLOCK_SENT);
            if (Hal22_ZxSendToChip(frame, len) < int32_t(len)) {
                HAL_ERR("Hal08_SingleAckPatchDnld : Error sending patch with ID %d", next);
                return Hal08_FastPatchDnldExit(HAL_ERR_SEND);
            }
            HAL_DBG("Hal08_SingleAckPatchDnld: Patch block with ID %d Successfully written", next);
            sent += n;
        }
        rc = Hal22_WaitReply(HAL_PATCH_WAIT_MS);
        if (rc == LINUX_SEM_POSTED)
            HAL_DBG("Hal08_SingleAckPatchDnld : AcKs received for patches in the block");
        else if (rc == LINUX_SEM_TIMEOUT)
            HAL_ERR("Hal08_SingleAckPatchDnld : ACK wait timed out, some patch block failed ");
        else
            HAL_ERR("Hal08_SingleAckPatchDnld : ACK wait sem failed, some patch block failed ");
    }
    bool allAcked = true;
    Hal22_LockResp();
    for (uint32_t i = 0; i < count; ++i) allAcked = allAcked && states[i] == HAL_BLOCK_ACKED;
    Hal22_UnlockResp();
    return Hal08_FastPatchDnldExit(allAcked ? HAL_SUCCESS : HAL_ERR_PATCH_DOWNLOAD);
}

void Hal08_HandleSingleAck(uint8_t cpu, uint8_t letter, uint16_t blockId, uint8_t status) {
    // Runs under the reply lock (Hal02_HandleResp), so the list cannot go away meanwhile.
    uint8_t wantCpu = 0, wantLetter = 0;
    const uint32_t state = Hal22_GetHalState();
    if (!Hal_PatchStateReply(state, &wantCpu, &wantLetter)) {
        HAL_ERR("Hal08_GetHalStateDetails : In valid state %d", int(state));
        HAL_ERR(" Hal08_HandleSingleAck : Response received in wrong state ");
        return;
    }
    if (cpu != wantCpu || letter != wantLetter) {
        HAL_ERR(
            " Hal08_HandleSingleAck : Invalid Response for Block ID %d, Failed Status = %d CPU = "
            "%c PatchType = %c",
            blockId, status, cpu, letter);
        return;
    }
    uint32_t* states = g_FastPatchContext.p_BlockStates;
    if (states == nullptr || blockId >= g_FastPatchContext.u16_BlockCount) return;
    uint32_t& s = states[blockId];
    if (s != HAL_BLOCK_SENT && s != HAL_BLOCK_SENT_LAST_IN_WINDOW) {
        HAL_ERR(" Hal08_HandleSingleAck : Incorrect ACK status Initialized ");
        return;
    }
    const bool closes = s == HAL_BLOCK_SENT_LAST_IN_WINDOW;
    if (status == ' ') {
        HAL_DBG(
            " Hal08_HandleSingleAck : Patch response for Block ID %d, Status = %d CPU = %c "
            "PatchType = %c",
            blockId, status, cpu, letter);
        s = HAL_BLOCK_ACKED;
        if (closes || blockId == 0) Hal22_PostAck();
        return;
    }
    HAL_ERR(
        " Hal08_HandleSingleAck : Patch response for Block ID %d, Failed Status = %d CPU = %c "
        "PatchType = %c",
        blockId, status, cpu, letter);
    s = HAL_BLOCK_REFUSED;
    if (closes) Hal22_PostAck();
}

int32_t Hal08_FastPatchDnld(const char* path, uint8_t cpu, uint8_t letter) {
    if (g_FastPatchContext.u8_WindowSize == 0) {
        HAL_ERR(" Hal08_FastPatchDnld : Zero buffer to download patch on firmware");
        return HAL_ERR_PATCH_DOWNLOAD;
    }
    int32_t rc = HAL_ERR_PATCH_DOWNLOAD;
    for (int attempt = 0; attempt < HAL_FAST_ATTEMPTS; ++attempt) {
        rc = Hal08_SingleAckPatchDnld(path, cpu, letter);
        if (rc == HAL_SUCCESS || rc == HAL_ERR_FILE_OPEN) return rc;
    }
    HAL_ERR(
        " Hal08_FastPatchDnld : Failed to download patch after %d retries,                      "
        "CPU -> %C , Patch Type -> %C ",
        HAL_FAST_ATTEMPTS, wchar_t(cpu), wchar_t(letter));
    return rc;
}
