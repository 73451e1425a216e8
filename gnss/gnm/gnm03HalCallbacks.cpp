// Callbacks that the chip link calls on its own threads. They only post to GNM.
#include <atomic>
#include <cstring>

#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "HalModule.h"
#include "PorticoMem.h"
#include "gnm03HwStatus.h"

namespace {

// A failed start may be reported twice by the chip link; only the first report of each start is
// passed on, so that one failure never leads to two restarts.
std::atomic<bool> g_StartReportTaken{false};

template <typename T>
T* NewPayload(const char* fn) {
    T* p = static_cast<T*>(PORTICO_CALLOC(1, sizeof(T)));
    if (p == nullptr) GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err", fn);
    return p;
}

void PostU32(const char* fn, uint32_t msgId, uint32_t value) {
    GnmU32Msg* msg = NewPayload<GnmU32Msg>(fn);
    if (msg == nullptr) return;
    msg->u32_Value = value;
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, msg);
}

// The final report of a start: its result, or a failed revision read.
void PostStartReport(const char* fn, uint32_t msgId, uint32_t value) {
    if (g_StartReportTaken.exchange(true)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s : second report of one start dropped", fn);
        return;
    }
    PostU32(fn, msgId, value);
}

}  // namespace

void Gnm03_00ExpectStartReport(void) {
    g_StartReportTaken.store(false);
}

void Gnm_HalStartCnf(uint32_t type, void* data) {
    static const char* const fn = "Gnm_HalStartCnf";
    if (data == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Param");
        return;
    }
    uint32_t word0 = 0, word1 = 0;
    memcpy(&word0, data, sizeof word0);
    memcpy(&word1, static_cast<const uint8_t*>(data) + 4, sizeof word1);
    switch (type) {
        case HAL_CB_REV_BEFORE_INIT:
        case HAL_CB_REV_AFTER_RESUME: {
            if (word0 != HAL_REV_INFO_TAG) {
                if (type == HAL_CB_REV_BEFORE_INIT) PostStartReport(fn, GNM_HAL_INIT_FAIL, word1);
                return;
            }
            GnmHalHwRevInd* msg = NewPayload<GnmHalHwRevInd>(fn);
            if (msg == nullptr) return;
            memcpy(&msg->revision, static_cast<const uint8_t*>(data) + 4, sizeof msg->revision);
            msg->u8_LaterReport = type == HAL_CB_REV_AFTER_RESUME ? 1 : 0;
            AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_HAL_HW_REV_IND, msg);
            return;
        }
        case HAL_CB_START_RESULT:
            if (static_cast<const uint8_t*>(data)[0] == HAL_START_OK) {
                GNM_TRACE(LBS_OSA_SEV_DEBUG, " HAL Start SUCCESS");
                PostStartReport(fn, GNM_HAL_START_CNF, 0);
            } else {
                PostStartReport(fn, GNM_HAL_INIT_FAIL, word1);
            }
            return;
        case HAL_CB_STOP_RESULT:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Invalid Callback Type");
            return;
        default:
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Invalid Callback Type %d", int(type));
            return;
    }
}

void Gnm_HalStopCnf(uint32_t type, void* data) {
    if (data == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Param");
        return;
    }
    if (type != HAL_CB_STOP_RESULT) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Input Err - Invalid CB Type %d", int(type));
        return;
    }
    uint32_t result = 0;
    memcpy(&result, data, sizeof result);
    PostU32("Gnm_HalStopCnf", GNM_HAL_STOP_CNF, result == HAL_STOP_RESULT_VALUE ? 0u : 1u);
}

void Gnm_HardwareStatusNotif(uint32_t hwState) {
    uint8_t status;
    if (hwState == 1)
        status = 0;
    else if (hwState == 8)
        status = 1;
    else if ((hwState >= 2 && hwState <= 7) || hwState == 9)
        status = uint8_t(hwState);
    else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Invalid HW status %d", int(hwState));
        return;
    }
    GnmHwStatusInd* msg = NewPayload<GnmHwStatusInd>("Gnm_HardwareStatusNotif");
    if (msg == nullptr) return;
    msg->u8_Status = status;
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_HW_STATUS_IND, msg);
}
