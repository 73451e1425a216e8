// The HAL module: its state table, run on the HAL module thread, and the public Hal_* functions
// that GNM calls on its own thread; they only store or post.
#include <stdlib.h>

#include <atomic>

#include "Hal14_Settings.h"
#include "HalModule.h"
#include "HalTrace.h"
#include "PorticoMem.h"

HalCallbacks g_HalCallbacks;
std::atomic<uint32_t> g_HalRing1Unposted{0};

const AgpsFsmStateRow aHalState[] = {
    {HAL_INIT_REQ, Hal01_01HandleInitReq, 0},
    {HAL_RESUME_INIT_REQ, Hal01_01HandleResumeInit, 0},
    {HAL_WRITE_DATA_REQ, Hal01_03WriteDataToChip, 0},
    {HAL_DEINIT_REQ, Hal01_02HandleDeInitReq, 0},
    {HAL_HOST_STATE_REQ, Hal01_HandleHostStateReq, 0},
    {HAL_RESET_REQ, Hal01_HandleSoftResetReq, 0},
    {HAL_CALIB_TIMER, Hal01_HandleCalibTimeout, 0},
    {AGPS_FSM_END_ROW_ID, nullptr, 0},
    {AGPS_FSM_DEFAULT_ROW_ID, Hal00_03DefaultMsgHandler, 0},
};

namespace {
void Post(AgpsMsgId id, void* payload) {
    AgpsSendFsmMsg(HAL_MODULE_ID, HAL_MODULE_ID, id, payload);
}

bool RefuseNull(const void* p, const char* caller) {
    if (p != nullptr) return false;
    HAL_ERR("%s : CB passed is NULL", caller);
    return true;
}
}  // namespace

HalCallbacks* Hal_Init(void) {
    tmBufMgt_RegCb(TMBUF_GNM_TO_CHIP, Hal00_06ReadBufNtf);
    g_HalCallbacks.p_HwStatusCb.store(nullptr);
    return &g_HalCallbacks;
}

void Hal_ModuleInit(void) {
    (void)Hal_Init();
}

void Hal_DeInit(void) {
    HalDeInitReqMsg* msg =
        static_cast<HalDeInitReqMsg*>(PORTICO_CALLOC(1, sizeof(HalDeInitReqMsg)));
    if (msg != nullptr) Post(HAL_DEINIT_REQ, msg);
    tmBufMgt_RegCb(TMBUF_GNM_TO_CHIP, nullptr);
    g_HalCallbacks.p_HwStatusCb.store(nullptr);
    HAL_INFO("Hal_DeInit Exit ");
}

void Hal_SetConfigurations(const HalPltHWSettings* settings) {
    Hal14_SetPltHWConfigurations(settings);
}

void Hal_StartConn(HalStartCb callback) {
    if (RefuseNull(reinterpret_cast<const void*>(callback), "Hal_StartConn")) return;
    HalInitReqMsg* msg = static_cast<HalInitReqMsg*>(PORTICO_CALLOC(1, sizeof(HalInitReqMsg)));
    if (msg == nullptr) return;
    msg->p_StartCb = callback;
    Post(HAL_INIT_REQ, msg);
}

void Hal_StopConn(HalStopCb callback) {
    if (RefuseNull(reinterpret_cast<const void*>(callback), "Hal_StopConn")) return;
    HalDeInitReqMsg* msg =
        static_cast<HalDeInitReqMsg*>(PORTICO_CALLOC(1, sizeof(HalDeInitReqMsg)));
    if (msg == nullptr) return;
    msg->p_StopCb = callback;
    Post(HAL_DEINIT_REQ, msg);
}

void Hal_RegHwStatusCb(HalHwStatusCb callback) {
    if (RefuseNull(reinterpret_cast<const void*>(callback), "Hal_RegHwStatusCb")) return;
    g_HalCallbacks.p_HwStatusCb.store(callback);
}

void Hal_RegHostStatusCb(HalHostStatusCb callback) {
    if (RefuseNull(reinterpret_cast<const void*>(callback), "Hal_RegHostStatusCb")) return;
    g_HalCallbacks.p_HostStatusCb = callback;
}

void Hal_SendHostStatus(const uint8_t* hostState) {
    if (RefuseNull(hostState, "Hal_SendHostStatus")) return;
    HalHostStateReqMsg* msg =
        static_cast<HalHostStateReqMsg*>(PORTICO_CALLOC(1, sizeof(HalHostStateReqMsg)));
    if (msg == nullptr) return;
    for (int i = 0; i < 3; ++i) msg->a_HostState[i] = hostState[i];
    Post(HAL_HOST_STATE_REQ, msg);
}

void Hal_ResetGnssHW(uint32_t type, HalResetCb callback) {
    if (RefuseNull(reinterpret_cast<const void*>(callback), "Hal_ResetGnssHW")) return;
    if (type > 2) {
        HAL_ERR("%s : Invalid reset type %d", "Hal_ResetGnssHW", int(type));
        return;
    }
    HalResetReqMsg* msg = static_cast<HalResetReqMsg*>(PORTICO_CALLOC(1, sizeof(HalResetReqMsg)));
    if (msg == nullptr) return;
    msg->u32_ResetType = type;
    msg->p_ResetCb = callback;
    Post(HAL_RESET_REQ, msg);
}

void Hal00_06ReadBufNtf(uint8_t, uint16_t length, uint16_t, tmBufMgtStruct*) {
    if (length == 0) {
        HAL_WARN("%s : Legth to read is zero", "Hal00_06ReadBufNtf");
        return;
    }
    HalWriteDataReqMsg* msg =
        static_cast<HalWriteDataReqMsg*>(PORTICO_CALLOC(1, sizeof(HalWriteDataReqMsg)));
    if (msg != nullptr) msg->u32_Length = length;
    // Bytes whose request was lost are dropped by the next request, so that each later request
    // still reads its own frame.
    if (msg == nullptr ||
        AgpsSendFsmMsg(HAL_MODULE_ID, HAL_MODULE_ID, HAL_WRITE_DATA_REQ, msg) == 0)
        g_HalRing1Unposted.fetch_add(length);
}

void Hal22_TransportAdaptNtf(uint32_t type, const uint8_t* data) {
    if (type == 0) {
        HAL_ERR("Hal22_TransportAdaptNtf : Transport error detected");
    } else if (type == 1) {
        if (data == nullptr)
            HAL_ERR("Hal22_TransportAdaptNtf : Data buffer passed is NULL");
        else
            Hal_SendHostStatus(data);
    } else {
        HAL_WARN("Hal22_TransportAdaptNtf : Invalid Notification type %d", int(type));
    }
}

const AgpsFsmStateRow* Hal00_03DefaultMsgHandler(AgpsFsmObject*) {
    HAL_ERR("Hal00_03DefaultMsgHandler: Invalid Message received");
    return nullptr;
}
