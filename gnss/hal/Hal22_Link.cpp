// HAL commands' reply discipline and the link steps of the start and stop, called by the HAL
// handlers; every HAL command sends through here.
#include <errno.h>
#include <pthread.h>
#include <string.h>

#include <atomic>

#include "Hal02_ChipRead.h"
#include "Hal14_Settings.h"
#include "Hal15_Revision.h"
#include "Hal19_BringUp.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalModule.h"
#include "HalSleep.h"
#include "HalTrace.h"
#include "PorticoSync.h"
#include "PorticoThread.h"

sem_t g_HandleAckSem;
pthread_t g_HalRdrThrd;

namespace {
std::atomic<uint32_t> g_HalState{HAL_STATE_IDLE};
OSA_LinuxCriticalSection s_respCS;
bool s_ackSemValid = false;
bool s_replyTaken = false;  // under s_respCS
bool s_readerRunning = false;

void DrainAck() {
    if (!s_ackSemValid) return;
    while (sem_trywait(&g_HandleAckSem) == 0) {
    }
}

void DestroyAckSem(const char* caller) {
    if (!s_ackSemValid) return;
    s_ackSemValid = false;
    if (sem_destroy(&g_HandleAckSem) != 0)
        HAL_ERR("%s:de-Init Counting Sem for g_HandleAckSem failed!", caller);
}

int32_t ReadRevisions(int32_t* initCode) {
    int32_t rc = Hal15_ReadHwRevision('P');
    if (rc != HAL_SUCCESS) {
        *initCode = HAL_INIT_CODE_REV_P;
        return rc;
    }
    HAL_INFO("\t ******* Quillet2 Read Revision SUCCESSFUL ****** \n");
    rc = Hal15_ReadHwRevision('M');
    if (rc != HAL_SUCCESS) {
        *initCode = HAL_INIT_CODE_REV_M;
        return rc;
    }
    HAL_INFO("\t ******* GNSS ME Read Revision SUCCESSFUL ****** \n");
    return HAL_SUCCESS;
}
}  // namespace

uint32_t Hal22_GetHalState(void) {
    return g_HalState.load();
}

void Hal22_SetHalState(uint32_t state) {
    OSA_LinuxEnterCriticalSection(&s_respCS);
    g_HalState.store(state);
    s_replyTaken = false;
    OSA_LinuxExitCriticalSection(&s_respCS);
}

void Hal22_LockResp(void) {
    OSA_LinuxEnterCriticalSection(&s_respCS);
}
void Hal22_UnlockResp(void) {
    OSA_LinuxExitCriticalSection(&s_respCS);
}

void Hal22_BeginCmd(uint32_t state) {
    OSA_LinuxEnterCriticalSection(&s_respCS);
    g_HalState.store(state);
    s_replyTaken = false;
    DrainAck();
    OSA_LinuxExitCriticalSection(&s_respCS);
}

int Hal22_WaitReply(uint32_t timeoutMs) {
    if (!s_ackSemValid) return LINUX_SEM_FAILED;
    const int rc = LinuxSemWaitTimeOut(&g_HandleAckSem, timeoutMs);
    if (rc != LINUX_SEM_POSTED) {
        // The command has given up: a reply still on its way finds no command waiting.
        OSA_LinuxEnterCriticalSection(&s_respCS);
        g_HalState.store(HAL_STATE_IDLE);
        DrainAck();
        OSA_LinuxExitCriticalSection(&s_respCS);
    }
    return rc;
}

void Hal22_TakeReply(void) {
    OSA_LinuxEnterCriticalSection(&s_respCS);
    s_replyTaken = true;
    OSA_LinuxExitCriticalSection(&s_respCS);
}

bool Hal22_IsReplyTaken(void) {
    return s_replyTaken;
}

void Hal22_PostAck(void) {
    if (!s_ackSemValid || sem_post(&g_HandleAckSem) != 0)
        HAL_ERR(" Release Sem( g_HandleAckSem) failed %d", errno);
}

int32_t Hal22_ZxSendToChip(const uint8_t* frame, uint16_t length) {
    uint32_t sent = 0;
    int32_t last = -1;
    int attempts = 0;
    // A short write goes on with the rest; only writes that move nothing count as attempts.
    while (sent < length) {
        last = Hal_CommsItfWriteData(frame + sent, uint16_t(length - sent));
        if (last > 0) {
            sent += uint32_t(last);
            continue;
        }
        attempts += last < 0 ? 2 : 1;
        if (attempts > 2) return last;
    }
    return int32_t(length);
}

void Hal22_InvokeGnmCbHWStatus(uint32_t hwState) {
    const HalHwStatusCb cb = g_HalCallbacks.p_HwStatusCb.load();
    if (cb != nullptr) cb(hwState);
}

bool Hal22_IsLinkUp(void) {
    return s_readerRunning;
}

int32_t Hal22_GetHwRevision(int32_t* initCode) {
    HAL_INFO("***********    Reading GNSS HW Revision details !!!  ***********");
    if (s_readerRunning || Hal_CommsItfIsUp()) Hal22_DeInitializeChip();
    if (!Hal_CommsItfInitialize()) {
        *initCode = HAL_INIT_CODE_LINK;
        return HAL_ERR_GENERAL;
    }
    if (sem_init(&g_HandleAckSem, 0, 0) != 0) {
        HAL_ERR("Hal22_InitializeConn : SEM_INIT( g_HandleAckSem) failed %d", errno);
        Hal_CommsItfDeInitialize();
        *initCode = HAL_INIT_CODE_LINK;
        return HAL_ERR_GENERAL;
    }
    s_ackSemValid = true;
    Hal02_DeInitParser();
    g_ReadContinue.store(true);
    if (portico_CreateThread("Hal22_InitializeConn", __LINE__, &g_HalRdrThrd, 0, Hal02_07ChipRead,
                             nullptr, 0, 0, 99) == 0) {
        HAL_ERR("Hal22_InitializeConn :  Create Thread failed with error code %d", errno);
        g_ReadContinue.store(false);
        DestroyAckSem("Hal22_InitializeConn");
        Hal_CommsItfDeInitialize();
        *initCode = HAL_INIT_CODE_LINK;
        return HAL_ERR_GENERAL;
    }
    s_readerRunning = true;
    HAL_INFO("Hal22_InitializeConn : Reader Thread Started");
    HAL_INFO("\t ******* HAL lower layer initialization SUCCESSFUL ****** \n");
    Hal_SleepMs(300);
    return ReadRevisions(initCode);
}

int32_t Hal22_GetHwRevisionAfterInit(int32_t* initCode) {
    HAL_INFO("***********    Reading GNSS HW Revision details !!!  ***********");
    return ReadRevisions(initCode);
}

int32_t Hal22_InitPatches(int32_t* initCode) {
    HAL_INFO("***********    Initializing GNSS HW !!!  ***********");
    const HalCommConfig* comm = Hal14_GetCommConfiguration();
    const uint32_t baud = comm != nullptr && comm->u32_BaudRate != 0 ? comm->u32_BaudRate : 3000000;
    int32_t rc = Hal18_BaudConfig(baud);
    if (rc != HAL_SUCCESS) {
        *initCode = HAL_INIT_CODE_BAUD;
        return rc;
    }
    HAL_INFO("\t ******* BAUD Rate CHANGED SUCCESSFUL ****** \n");
    rc = Hal15_ReadHwRevision('P');
    if (rc != HAL_SUCCESS) {
        *initCode = HAL_INIT_CODE_REV_P;
        return rc;
    }
    HAL_INFO("\n\t ******* Read Revision SUCCESSFUL ****** \n");
    if (Hal15_IsTessel()) {
        const uint32_t major = g_RevisionCntxt.u32_PMajor;
        if (major == 1) return Hal19_PatchDnldPG1(initCode);
        if (major == 2) return Hal19_PatchDnldPG2(initCode, false);
        // An unknown chip was never brought up: report a failed start.
        HAL_ERR(" Hal22_InitPatches : Patch download failed, Invalid PG version %d", int(major));
        return HAL_ERR_GENERAL;
    }
    if (Hal15_IsBrindle() || Hal15_IsCbn()) return Hal19_PatchDnldBrindel(initCode);
    if (Hal15_IsVanta88()) return Hal19_PatchDnldVanta(initCode);
    HAL_ERR(" Hal22_InitPatches : Patch download failed, Invalid Product ID %d",
            int(g_RevisionCntxt.u32_ProductId));
    return HAL_ERR_GENERAL;
}

void Hal22_DeInitializeChip(void) {
    if (s_readerRunning) {
        Hal_CommsItfWakeReader();
        const int rc = pthread_join(g_HalRdrThrd, nullptr);
        if (rc != 0)
            HAL_ERR("Hal22_DeInitializeConn: close thread for g_HalRdrThrd failed with reason %d",
                    rc);
        s_readerRunning = false;
    }
    g_ReadContinue.store(false);
    Hal_CommsItfDeInitialize();
    DestroyAckSem("Hal22_DeInitializeConn");
    Hal02_DeInitParser();
    Hal22_SetHalState(HAL_STATE_STOPPED);
    Hal14_SetHWState(0);
}

void Hal22_SetTransportConfig(const HalCommConfig* config) {
    if (config == nullptr) HAL_WARN("Hal02_SetPlatformConfig : Platform config is NULL");
    Hal_CommsItfSetTransCfg(config);
}
