// Message handlers of the HAL state table: init, deinit, writes to the chip, host state and soft
// reset. Run on the HAL module thread.
#include <stdlib.h>

#include "Hal14_Settings.h"
#include "Hal15_Revision.h"
#include "Hal19_BringUp.h"
#include "HalChipCommands.h"
#include "HalCommand.h"
#include "HalCommsItf.h"
#include "HalModule.h"
#include "HalTrace.h"
#include "PorticoMem.h"
#include "tmBufMgt.h"

uint8_t g_IsFSMDeInit;

namespace {
// Set while a Tessel PG2 start has run its first half and waits for the calibration-complete
// event; only then is a resume request taken. Read and written on the HAL thread only.
bool s_resumePending = false;

void EndResumeWait() {
    s_resumePending = false;
    AgpsFsmStopTimer(HAL_CALIB_TIMER);
}

void Report(HalStartCb cb, uint32_t type, void* record) {
    if (cb != nullptr) cb(type, record);
}

// Takes bytes out of ring 1 without sending them.
void DropRing1(uint32_t length) {
    uint8_t scratch[2048];
    while (length > 0) {
        const uint16_t n = uint16_t(length < sizeof scratch ? length : sizeof scratch);
        if (tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, scratch, n) != 0) return;
        length -= n;
    }
}
}  // namespace

void Hal01_SetGnmCallback(HalStartCb callback) {
    g_HalCallbacks.p_StartCb = callback;
}

bool Hal01_GetRevisionInfo(HalStartResult* startResult, uint32_t type, HalStartCb callback,
                           bool afterInit) {
    if (type > 5) {
        HAL_ERR("%s : Invalid callback type %d", "Hal01_GetRevisionInfo", int(type));
        return false;
    }
    HalRevisionInfo* info =
        static_cast<HalRevisionInfo*>(PORTICO_CALLOC(1, sizeof(HalRevisionInfo)));
    if (info == nullptr) return false;
    const int32_t rc = afterInit ? Hal22_GetHwRevisionAfterInit(&startResult->i32_InitCode)
                                 : Hal22_GetHwRevision(&startResult->i32_InitCode);
    if (rc == HAL_SUCCESS) {
        Hal15_FillRevisionInfo(info);
        Report(callback, type, info);
        free(info);
        return true;
    }
    HAL_ERR("Hal01_GetRevisionInfo : GNSS HW Rev info read failed");
    startResult->u32_Result = HAL_START_REV_FAILED;
    Report(callback, HAL_CB_REV_BEFORE_INIT, startResult);
    free(info);
    return false;
}

const AgpsFsmStateRow* Hal01_01HandleInitReq(AgpsFsmObject* obj) {
    if (obj == nullptr || obj->p_MsgData == nullptr) {
        HAL_ERR("%s : p_FsmObject is NULL", "Hal01_01HandleInitReq");
        return nullptr;
    }
    const HalInitReqMsg* msg = static_cast<const HalInitReqMsg*>(obj->p_MsgData);
    g_IsFSMDeInit = 0;
    EndResumeWait();
    Hal01_SetGnmCallback(msg->p_StartCb);
    const HalCommConfig* comm = Hal14_GetCommConfiguration();
    HAL_INFO("Hal01_01HandleInitReq : GNSS HW initialization invoked");
    HalStartResult* result =
        static_cast<HalStartResult*>(PORTICO_CALLOC(1, sizeof(HalStartResult)));
    if (result == nullptr) return nullptr;
    result->i32_InitCode = HAL_INIT_CODE_OK;
    if (comm != nullptr) {
        Hal22_SetTransportConfig(comm);
        HAL_INFO("Hal01_01HandleInitReq : Platform config is set");
        HAL_INFO("Hal01_01HandleInitReq : Device name %.*s", int(HAL_SERIAL_DEVICE_LEN),
                 comm->a_SerialDevice);
        HAL_INFO("Hal01_01HandleInitReq : Baud rate is %d", int(comm->u32_BaudRate));
    } else {
        HAL_INFO("Hal01_01HandleInitReq : Platform config is not set");
        Hal22_SetTransportConfig(nullptr);
    }
    HalStartCb cb = msg->p_StartCb;
    if (Hal01_GetRevisionInfo(result, HAL_CB_REV_BEFORE_INIT, cb, false)) {
        HAL_INFO("Hal01_01HandleInitReq : Revision status before Init successfull");
        const int32_t rc = Hal22_InitPatches(&result->i32_InitCode);
        if (rc != HAL_SUCCESS) {
            HAL_ERR("%s : GNSS INIT failed", "Hal01_01HandleInitReq");
            result->u32_Result = HAL_START_FAILED;
            Report(cb, HAL_CB_START_RESULT, result);
        } else {
            result->u32_Result = HAL_START_OK;
            if (Hal15_IsTesselPG2()) {
                HAL_INFO("Hal01_01HandleInitReq : After Calib complete event, Init will continue");
                s_resumePending = true;
                if (AgpsFsmStartTimer(HAL_CALIB_TIMER, HAL_CALIB_WAIT_MS) == 0) {
                    // Without the time-out the start could wait for ever: fail it now.
                    s_resumePending = false;
                    HAL_ERR("%s : GNSS INIT failed", "Hal01_01HandleInitReq");
                    result->u32_Result = HAL_START_FAILED;
                    Report(cb, HAL_CB_START_RESULT, result);
                }
            } else {
                Report(cb, HAL_CB_START_RESULT, result);
            }
        }
    }
    free(result);
    return nullptr;
}

const AgpsFsmStateRow* Hal01_01HandleResumeInit(AgpsFsmObject* obj) {
    if (obj == nullptr) HAL_ERR("Hal01_01HandleResumeInit : p_FsmObject is NULL");
    if (!s_resumePending) {
        // A calibration-complete event outside a start (or after its time-out) resumes nothing.
        HAL_WARN("Hal01_01HandleResumeInit : No start waiting for the calibration, ignored");
        return nullptr;
    }
    EndResumeWait();
    HalStartResult* result =
        static_cast<HalStartResult*>(PORTICO_CALLOC(1, sizeof(HalStartResult)));
    if (result == nullptr) return nullptr;
    HalStartCb cb = g_HalCallbacks.p_StartCb;
    if (Hal15_IsTesselPG2()) {
        result->i32_InitCode = HAL_INIT_CODE_OK;
        const int32_t rc = Hal19_PatchDnldPG2(&result->i32_InitCode, true);
        if (rc < 0) {
            HAL_ERR("Hal01_01HandleResumeInit : GNSS INIT failed");
            result->u32_Result = HAL_START_FAILED;
        } else {
            result->u32_Result = HAL_START_OK;
        }
        Hal01_GetRevisionInfo(result, HAL_CB_REV_AFTER_RESUME, cb, true);
    }
    Report(cb, HAL_CB_START_RESULT, result);
    free(result);
    return nullptr;
}

const AgpsFsmStateRow* Hal01_HandleCalibTimeout(AgpsFsmObject*) {
    if (!s_resumePending) return nullptr;
    s_resumePending = false;
    HAL_ERR("Hal01_HandleCalibTimeout : Calib complete event not received, GNSS INIT failed");
    HalStartResult result = {HAL_START_FAILED, HAL_INIT_CODE_OK};
    Report(g_HalCallbacks.p_StartCb, HAL_CB_START_RESULT, &result);
    return nullptr;
}

const AgpsFsmStateRow* Hal01_02HandleDeInitReq(AgpsFsmObject* obj) {
    HAL_INFO("%s : Gnss HW De-Initialization invoked", "Hal01_02HandleDeInitReq");
    if (obj == nullptr || obj->p_MsgData == nullptr) {
        HAL_ERR("%s : p_FsmObject is NULL", "Hal01_02HandleDeInitReq");
        return nullptr;
    }
    const HalDeInitReqMsg* msg = static_cast<const HalDeInitReqMsg*>(obj->p_MsgData);
    g_IsFSMDeInit = 1;
    EndResumeWait();
    HalStopResult* result = static_cast<HalStopResult*>(PORTICO_CALLOC(1, sizeof(HalStopResult)));
    if (result == nullptr) return nullptr;
    result->u32_Result = HAL_STOP_RESULT_VALUE;
    Hal22_DeInitializeChip();
    if (msg->p_StopCb != nullptr) msg->p_StopCb(HAL_CB_STOP_RESULT, result);
    free(result);
    return nullptr;
}

const AgpsFsmStateRow* Hal01_03WriteDataToChip(AgpsFsmObject* obj) {
    if (obj == nullptr || obj->p_MsgData == nullptr) {
        HAL_ERR("%s :p_FsmObject is NULL", "Hal01_03WriteDataToChip");
        return nullptr;
    }
    const uint32_t length = static_cast<const HalWriteDataReqMsg*>(obj->p_MsgData)->u32_Length;
    // Every request takes its own bytes out of ring 1, whatever happens to them, so that the
    // next request finds its frame at the head of the ring.
    DropRing1(g_HalRing1Unposted.exchange(0));
    if (g_IsFSMDeInit != 0 || !Hal22_IsLinkUp()) {
        HAL_WARN("Hal01_03WriteDataToChip : HAL in DeInit State, Not processing Write");
        DropRing1(length);
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(PORTICO_CALLOC(1, length));
    if (data == nullptr || length > 0xFFFF ||
        tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, data, uint16_t(length)) != 0) {
        DropRing1(length);
        free(data);
        return nullptr;
    }
    Hal22_ZxSendToChip(data, uint16_t(length));
    free(data);
    return nullptr;
}

const AgpsFsmStateRow* Hal01_HandleHostStateReq(AgpsFsmObject* obj) {
    if (obj == nullptr || obj->p_MsgData == nullptr) {
        HAL_ERR("Hal01_HandleHostStateReq : p_FsmObject is NULL");
        return nullptr;
    }
    Hal21_SendHostStatusHandler(
        static_cast<const HalHostStateReqMsg*>(obj->p_MsgData)->a_HostState);
    return nullptr;
}

const AgpsFsmStateRow* Hal01_HandleSoftResetReq(AgpsFsmObject* obj) {
    if (obj == nullptr || obj->p_MsgData == nullptr) {
        HAL_ERR("Hal01_HandleSoftResetReq : p_FsmObject is NULL");
        return nullptr;
    }
    const HalResetReqMsg* msg = static_cast<const HalResetReqMsg*>(obj->p_MsgData);
    if (msg->u32_ResetType == 2) {
        HAL_INFO("Hal01_HandleSoftResetReq : Hard Reset invoked, Calling GNM Callback");
        Hal22_InvokeGnmCbHWStatus(4);
        return nullptr;
    }
    const bool baseband = msg->u32_ResetType == 0;
    const char* name = baseband ? "BaseBand" : "WatchDog";
    const int32_t rc = Hal17_SoftReset('P', baseband ? 's' : 'w');
    if (rc == HAL_SUCCESS) {
        HAL_INFO("Hal01_HandleSoftResetReq :  %s reset Success ", name);
        if (msg->p_ResetCb != nullptr) msg->p_ResetCb(msg->u32_ResetType, 10);
    } else {
        HAL_ERR("Hal01_HandleSoftResetReq :  %s reset Failed ", name);
        if (msg->p_ResetCb != nullptr) msg->p_ResetCb(msg->u32_ResetType, 11);
    }
    return nullptr;
}
