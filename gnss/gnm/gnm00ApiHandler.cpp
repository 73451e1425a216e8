// GNM's public Gnm_* functions, called by the socket server on the client's thread; each posts
// a message to GNM.
#include "gnm00ApiHandler.h"

#include <stdlib.h>
#include <string.h>

#include "GnmStateTables.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm00SyncCall.h"
#include "gnm02Instance.h"
#include "gnm31UserCfg.h"

namespace {

// Posts a payload GNM to GNM; false when it could not be allocated or posted.
bool Post(uint32_t msgId, void* payload) {
    return payload != nullptr && AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, payload) == 1;
}

void PostHeaderOnly(const char* name, uint32_t msgId) {
    GNM_FN_ENTRY(name);
    if (!Post(msgId, PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr)))) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err1", name);
        return;
    }
    GNM_FN_EXIT(name);
}

uint32_t PostHostStatus(const char* name, uint8_t present, uint8_t power, uint8_t battery,
                        uint8_t charging) {
    GnmHostStatusInd* msg =
        static_cast<GnmHostStatusInd*>(PORTICO_CALLOC(1, sizeof(GnmHostStatusInd)));
    if (msg != nullptr) {
        msg->u8_Present = present;
        msg->u8_HostPower = power;
        msg->u8_Battery = battery;
        msg->u8_Charging = charging;
    }
    if (!Post(GNM_HOST_STATUS_IND, msg)) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", name, GNM_STATUS_NO_RESOURCE);
        return GNM_STATUS_NO_RESOURCE;
    }
    GNM_FN_EXIT(name);
    return GNM_STATUS_SUCCESS;
}

// GNM_SET_USER_CONFIG changing only the GNSS-enable item, in memory.
GnmSetUserCfgMsg* GnssEnableUpdate(bool enable) {
    GnmSetUserCfgMsg* msg =
        static_cast<GnmSetUserCfgMsg*>(PORTICO_CALLOC(1, sizeof(GnmSetUserCfgMsg)));
    if (msg == nullptr) return nullptr;
    msg->u32_ConfigChangeMask = GNM_USR_CFG_GNSS_ENABLED;
    msg->cfg.u32_ConfigMask = enable ? GNM_USR_CFG_GNSS_ENABLED : 0;
    msg->cfg.u32_SectionMask = 0;
    msg->u8_Store = 0;
    return msg;
}

// The services of this interface that GNM does not offer answer 2, unsupported service.
uint32_t UnsupportedService(const char* name) {
    GNM_FN_ENTRY(name);
    GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", name, GNM_STATUS_UNSUPPORTED);
    return GNM_STATUS_UNSUPPORTED;
}

}  // namespace

void Gnm_Init(void) {
    PostHeaderOnly("Gnm_Init", GNM_INIT);
}

void Gnm_Deinit(void) {
    PostHeaderOnly("Gnm_Deinit", GNM_DEINIT);
}

uint32_t Gnm_ServiceStartReq(uint32_t handle, const GnmClientTexts* texts) {
    static const char k_Name[] = "Gnm_ServiceStartReq";
    GNM_FN_ENTRY(k_Name);
    GnmSrvcStartReq* req =
        static_cast<GnmSrvcStartReq*>(PORTICO_CALLOC(1, sizeof(GnmSrvcStartReq)));
    char* buffer = nullptr;
    if (req != nullptr && texts != nullptr && texts->present != 0) {
        buffer = static_cast<char*>(PORTICO_CALLOC(1, GNM_CLIENT_TEXTS_LEN));
        if (buffer != nullptr) memcpy(buffer, texts->texts, GNM_CLIENT_TEXTS_LEN);
    }
    if (req == nullptr || (texts != nullptr && texts->present != 0 && buffer == nullptr)) {
        free(req);
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return GNM_STATUS_NO_RESOURCE;
    }
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->p_Status = &status;
    req->p_Texts = buffer;
    if (!Gnm00_PostAndWait(GNM_SRVC_START_REQ, req)) {
        // The handler frees the texts; a refused post has only freed the request.
        free(buffer);
        status = GNM_STATUS_NO_RESOURCE;
    }
    if (status != GNM_STATUS_SUCCESS) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, status);
    } else {
        GNM_FN_EXIT(k_Name);
    }
    return status;
}

uint32_t Gnm_ServiceStopReq(uint32_t handle) {
    static const char k_Name[] = "Gnm_ServiceStopReq";
    GNM_FN_ENTRY(k_Name);
    GnmSrvcStopReq* req = static_cast<GnmSrvcStopReq*>(PORTICO_CALLOC(1, sizeof(GnmSrvcStopReq)));
    if (req == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return GNM_STATUS_NO_RESOURCE;
    }
    uint32_t status = GNM_STATUS_NO_RESOURCE;
    req->u32_Handle = handle;
    req->p_Status = &status;
    if (!Gnm00_PostAndWait(GNM_SRVC_STOP_REQ, req)) status = GNM_STATUS_NO_RESOURCE;
    if (status != GNM_STATUS_SUCCESS) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, status);
    } else {
        GNM_FN_EXIT(k_Name);
    }
    return status;
}

uint32_t Gnm_SetBatteryStatus(uint32_t batteryLevel, uint32_t chargingMode) {
    static const char k_Name[] = "Gnm_SetBatteryStatus";
    GNM_FN_ENTRY(k_Name);
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s: BatteryStatus %u, ChargeMode %u", k_Name, batteryLevel,
              chargingMode);
    uint8_t present = 0;
    uint8_t battery = 255, charging = 255;
    if (batteryLevel >= 1 && batteryLevel <= 4) {
        battery = uint8_t(batteryLevel - 1);
        present |= GNM_HOST_ITEM_BATTERY;
    }
    if (chargingMode == 1 || chargingMode == 2) {
        charging = uint8_t(chargingMode - 1);
        present |= GNM_HOST_ITEM_CHARGING;
    }
    return PostHostStatus(k_Name, present, 255, battery, charging);
}

uint32_t Gnm_SetHostPowerStatus(uint32_t hostPower) {
    static const char k_Name[] = "Gnm_SetHostPowerStatus";
    GNM_FN_ENTRY(k_Name);
    GNM_TRACE(LBS_OSA_SEV_INFO, "%s: HostPowerstatus %u", k_Name, hostPower);
    if (hostPower > 1) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Host State %d", int(hostPower));
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_INVALID_PARAMETER);
        return GNM_STATUS_INVALID_PARAMETER;
    }
    return PostHostStatus(k_Name, GNM_HOST_ITEM_POWER, uint8_t(hostPower), 255, 255);
}

uint32_t Gnm_HostStatusNotif(const uint8_t* p_HostStatus) {
    static const char k_Name[] = "Gnm_HostStatusNotif";
    GNM_FN_ENTRY(k_Name);
    if (p_HostStatus == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Param");
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_INVALID_PARAMETER);
        return GNM_STATUS_INVALID_PARAMETER;
    }
    return PostHostStatus(k_Name,
                          GNM_HOST_ITEM_POWER | GNM_HOST_ITEM_BATTERY | GNM_HOST_ITEM_CHARGING,
                          p_HostStatus[0], p_HostStatus[1], p_HostStatus[2]);
}

void Gnm_EnableGnssPositioning(void) {
    static const char k_Name[] = "Gnm_EnableGnssPositioning";
    GNM_FN_ENTRY(k_Name);
    if (!Post(GNM_SET_USER_CONFIG, GnssEnableUpdate(true))) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return;
    }
    GNM_FN_EXIT(k_Name);
}

void Gnm_DisableGnssPositioning(void) {
    static const char k_Name[] = "Gnm_DisableGnssPositioning";
    GNM_FN_ENTRY(k_Name);
    GnmSetUserCfgMsg* update = GnssEnableUpdate(false);
    void* disable = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
    if (update == nullptr || disable == nullptr) {
        free(update);
        free(disable);
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return;
    }
    if (!Post(GNM_SET_USER_CONFIG, update)) {
        free(disable);
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return;
    }
    if (!Post(GNM_DISABLE_GNSS, disable)) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return;
    }
    GNM_FN_EXIT(k_Name);
}

void Gnm_ClearGNSSCache(uint32_t fieldMask) {
    static const char k_Name[] = "Gnm_ClearGNSSCache";
    GNM_FN_ENTRY(k_Name);
    GnmClearGnssCache* msg =
        static_cast<GnmClearGnssCache*>(PORTICO_CALLOC(1, sizeof(GnmClearGnssCache)));
    if (msg != nullptr) msg->u32_FieldMask = fieldMask;
    if (!Post(GNM_CLEAR_GNSS_CACHE, msg)) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err%u", k_Name, GNM_STATUS_NO_RESOURCE);
        return;
    }
    GNM_FN_EXIT(k_Name);
}

void Gnm_UTCCorruptedInd(void) {
    PostHeaderOnly("Gnm_UTCCorruptedInd", GNM_UTC_CORRUPTED_IND);
}

uint32_t Gnm_RegisterLocationForward(GnmLocationForwardCb) {
    return UnsupportedService("Gnm_RegisterLocationForward");
}

uint32_t Gnm_RegisterLocationRetrieval(GnmLocationRetrievalCb) {
    return UnsupportedService("Gnm_RegisterLocationRetrieval");
}

uint32_t Gnm_EventNotifRegisterReq(GnmEventNotifCb) {
    return UnsupportedService("Gnm_EventNotifRegisterReq");
}
