// Host capability and hardware status requests: the client-side calls used by the socket server,
// and GNM's handler that answers the capability request.
#include "gnm30HostCap.h"

#include <cstdio>
#include <cstring>

#include "GnmHandlers.h"
#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"

namespace {

template <typename T>
uint32_t PostRequest(const char* fn, uint32_t msgId, uint32_t handle, T callback) {
    GNM_FN_ENTRY(fn);
    if (callback == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Callback");
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 1);
        return 1;
    }
    struct Req {
        AgpsFsmMsgHdr hdr;
        uint32_t u32_Handle;
        T p_Callback;
    };
    Req* msg = static_cast<Req*>(PORTICO_CALLOC(1, sizeof(Req)));
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 2);
        return 6;
    }
    msg->u32_Handle = handle;
    msg->p_Callback = callback;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, msg) != 1) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err %d", fn, 3);
        return 6;
    }
    GNM_FN_EXIT(fn);
    return 0;
}

}  // namespace

uint32_t Gnm_GetHWReadyStatus(uint32_t handle, GnmHwStatusCb callback) {
    static_assert(sizeof(GnmHwInitStatusReq) == 24, "status request layout");
    return PostRequest("Gnm_GetHWReadyStatus", GNM_HW_INIT_STATUS_REQ, handle, callback);
}

uint32_t Gnm_RequestCapabilities(uint32_t handle, GnmCapabilityCb callback) {
    static_assert(sizeof(GnmHostCapReq) == 24, "capability request layout");
    return PostRequest("Gnm_RequestCapabilities", GNM_HOST_CAPABILITY_IND, handle, callback);
}

void Gnm30_11GetHostCapability(GnmHostCapability* out) {
    memset(out, 0, sizeof *out);
    const char* format;
    if (Gnm03_25IsFenrix31()) {
        format = "Arvex Fenrix 31 Host version %s.%s";
        out->u32_ServiceMask = 7;
        out->u16_ServiceNum1 = 100;
        out->u16_ServiceNum2 = 7;
    } else if (Gnm03_24IsFenrix30()) {
        format = "Arvex Fenrix 30 Host version %s.%s";
        out->u32_ServiceMask = 1;
    } else if (Gnm03_26IsBrindleCbnVanta88()) {
        format = "Arvex Brindle Host version %s.%s";
        out->u32_ServiceMask = 7;
        out->u16_ServiceNum1 = 100;
        out->u16_ServiceNum2 = 7;
    } else {
        format = "Arvex Host version %s.%s";
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm30_11: Incorrect Ext Product Id");
    }
    // The text is cut at 99 characters and stays zero-terminated.
    snprintf(out->a_HostVersion, sizeof out->a_HostVersion, format, GNM_SW_VERSION_MAJOR,
             GNM_SW_VERSION_MINOR);
}

const AgpsFsmStateRow* Gnm30_12HostCapReq(AgpsFsmObject* p_Obj) {
    if (p_Obj == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm03_13: NULL FSM Object - GNM_HOST_CAPABILITY_IND");
        return nullptr;
    }
    const GnmHostCapReq* msg =
        static_cast<const GnmHostCapReq*>(Gnm01_HandlerEntry(p_Obj, "GNM_HOST_CAPABILITY_IND"));
    if (msg == nullptr) return nullptr;
    if (msg->p_Callback == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm30_12: NULL Callback");
        return nullptr;
    }
    GnmHostCapability cap;
    Gnm30_11GetHostCapability(&cap);
    msg->p_Callback(0, msg->u32_Handle, &cap);
    return nullptr;
}
