// Raw Zx frames of the transparent test mode, both ways, and the test client's callback.
#include "gnm06TestMode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "GnmChipMsgHandlers.h"
#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm07ZxSend.h"

namespace {
// Written by registration on the client server's thread, read on GNM's thread.
std::atomic<GnmTMResponseCb> g_SendTMResponse{nullptr};

void Deliver(uint32_t kind, const uint8_t* data, uint16_t length) {
    GnmTMResponseCb cb = g_SendTMResponse.load();
    if (cb != nullptr) cb(kind, data, length);
}
}  // namespace

void Gnm_TMRegisterCb(GnmTMResponseCb callback) {
    GNM_FN_ENTRY("Gnm_TMRegisterCb");
    if (callback != nullptr) g_SendTMResponse.store(callback);
    GNM_FN_EXIT("Gnm_TMRegisterCb");
}

uint32_t Gnm_TMSendRawZx(const uint8_t* frame, uint16_t length) {
    static const char* const fn = "Gnm_TMSendRawZx";
    GNM_FN_ENTRY(fn);
    if (frame == nullptr || length < GNM_TM_FRAME_MIN || length > GNM_TM_FRAME_MAX) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Input Err1 Len=%d", int(length));
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 1);
        return 1;
    }
    if (frame[0] != 'z' || frame[1] != 'x') {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Input Err2 Sync1=%d, Sync2=%d", int(frame[0]), int(frame[1]));
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 2);
        return 1;
    }
    if (frame[2] != 'T' && frame[2] != 'V') {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Input Err3 MC=%d", int(frame[2]));
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 3);
        return 1;
    }
    GnmSendZxMes* msg = static_cast<GnmSendZxMes*>(PORTICO_CALLOC(1, sizeof(GnmSendZxMes)));
    uint8_t* copy = static_cast<uint8_t*>(PORTICO_CALLOC(1, length));
    if (msg == nullptr || copy == nullptr) {
        free(msg);
        free(copy);
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 4);
        return 6;
    }
    memcpy(copy, frame, length);
    msg->p_Frame = copy;
    msg->u16_Length = length;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_SEND_ZX_MES, msg) != 1) {
        // The service freed the payload; the copy it pointed to is ours.
        free(copy);
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 5);
        return 6;
    }
    GNM_FN_EXIT(fn);
    return 0;
}

void Gnm_TMGetHWReadyStatus(GnmHwStatusCb callback) {
    GNM_FN_ENTRY("Gnm_TMGetHWReadyStatus");
    GnmHwInitStatusReq* msg =
        static_cast<GnmHwInitStatusReq*>(PORTICO_CALLOC(1, sizeof(GnmHwInitStatusReq)));
    if (msg == nullptr) return;
    msg->u32_Handle = 0;
    msg->p_Callback = callback;
    AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_HW_INIT_STATUS_REQ, msg);
    GNM_FN_EXIT("Gnm_TMGetHWReadyStatus");
}

void Gnm06_01HandleTmZXData(const uint8_t* frame, uint32_t length) {
    if (length > 0xFFFFu) return;  // a Zx frame is never this long
    Deliver(GNM_TM_KIND_FRAME, frame, uint16_t(length));
}

void Gnm06_02TMHWStatusNOK(void) {
    Deliver(GNM_TM_KIND_HW_NOK, nullptr, 0);
}

void Gnm06_03SendReadCalibRsp(const uint8_t* data, uint16_t length) {
    Deliver(GNM_TM_KIND_CALIB_READ, data, length);
}

const AgpsFsmStateRow* Gnm01_25SendZxMsg(AgpsFsmObject* p_Obj) {
    GnmSendZxMes* msg = static_cast<GnmSendZxMes*>(Gnm01_HandlerEntry(p_Obj, "GNM_SEND_ZX_MES"));
    if (msg == nullptr) return nullptr;
    if (msg->p_Frame == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm01_25 : NULL data content");
        return nullptr;
    }
    Gnm07_11SendZXMsg(msg->p_Frame, msg->u16_Length);
    free(msg->p_Frame);
    msg->p_Frame = nullptr;
    return nullptr;
}

const AgpsFsmStateRow* Gnm01_26DiscardZxMsg(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "NULL FSM Object - GNM_SEND_ZX_MES");
        return nullptr;
    }
    GnmSendZxMes* msg = static_cast<GnmSendZxMes*>(p_Obj->p_MsgData);
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NULL MSG Data contents - GNM_SEND_ZX_MES");
        return nullptr;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "GNM-->GNM : GNM_SEND_ZX_MES Discarded");
    free(msg->p_Frame);
    msg->p_Frame = nullptr;
    return nullptr;
}
