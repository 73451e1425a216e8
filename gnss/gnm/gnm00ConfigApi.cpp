#include "gnm00ConfigApi.h"

#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"

namespace {

uint32_t PostGetConfig(const char* name, uint32_t handle, uint32_t type, GnmGetConfigCb callback) {
    GNM_FN_ENTRY(name);
    if (callback == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Callback");
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err1", name);
        return 1;
    }
    GnmGetConfigMsg* msg =
        static_cast<GnmGetConfigMsg*>(PORTICO_CALLOC(1, sizeof(GnmGetConfigMsg)));
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err2", name);
        return 6;
    }
    msg->u32_Handle = handle;
    msg->u32_Type = type;
    msg->p_Callback = callback;
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, GNM_GET_CONFIG, msg) != 1) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err2", name);
        return 6;
    }
    GNM_FN_EXIT(name);
    return 0;
}

}  // namespace

uint32_t Gnm_GetUserConfig(uint32_t handle, GnmGetConfigCb callback) {
    return PostGetConfig("Gnm_GetUserConfig", handle, GNM_CFG_TYPE_USER, callback);
}

uint32_t Gnm_GetPlatfromConfig(uint32_t handle, GnmGetConfigCb callback) {
    return PostGetConfig("Gnm_GetPlatfromConfig", handle, GNM_CFG_TYPE_PLATFORM, callback);
}

uint32_t Gnm_GetLogConfig(uint32_t handle, GnmGetConfigCb callback) {
    return PostGetConfig("Gnm_GetLogConfig", handle, GNM_CFG_TYPE_TRACE, callback);
}

uint32_t Gnm_GetTaLogConfig(uint32_t handle, GnmGetConfigCb callback) {
    return PostGetConfig("Gnm_GetTaLogConfig", handle, GNM_CFG_TYPE_TA_TRACE, callback);
}
