// Configuration reads and updates of GNM's public interface, called by the socket server's
// configuration commands on the client's thread.
#include "gnm00ConfigApi.h"

#include <string.h>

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

// The shared steps of the setters: a null argument is refused with 1, so is one that check
// refuses (it traces why), and a payload that cannot be allocated or posted gives 6. fill writes
// the payload after its header.
template <typename Msg, typename Arg, typename Fill, typename Check>
uint32_t PostSet(const char* name, uint32_t msgId, const Arg* arg, Fill fill, Check check) {
    GNM_FN_ENTRY(name);
    if (arg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NULL Param");
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err1", name);
        return 1;
    }
    if (!check(*arg)) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err3", name);
        return 1;
    }
    Msg* msg = static_cast<Msg*>(PORTICO_CALLOC(1, sizeof(Msg)));
    if (msg == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err2", name);
        return 6;
    }
    fill(msg, *arg);
    if (AgpsSendFsmMsg(GNM_MODULE_ID, GNM_MODULE_ID, msgId, msg) != 1) {
        GNM_TRACE(LBS_OSA_SEV_FLOW, "-%s Err2", name);
        return 6;
    }
    GNM_FN_EXIT(name);
    return 0;
}

template <typename Msg, typename Arg, typename Fill>
uint32_t PostSet(const char* name, uint32_t msgId, const Arg* arg, Fill fill) {
    return PostSet<Msg>(name, msgId, arg, fill, [](const Arg&) { return true; });
}

// An SLP address of a request in the record's form: the address up to its length.
void ToSlpEntry(GnmSlpEntry* out, const GnmSlpAddrEntry& in) {
    out->u8_SimId = in.u8_SimId;
    memcpy(out->a_Address, in.a_Address, in.u8_AddressLength);
    out->u32_AddressType = in.u32_AddressType;
    out->u8_AddressLength = in.u8_AddressLength;
    out->u16_Port = in.u16_Port;
}

void FillUserCfg(GnmSetUserCfgMsg* msg, const GnmUserCfgReq& q) {
    GnmUsrConfig& r = msg->cfg;
    msg->u32_ConfigChangeMask = q.u32_ConfigChangeMask;
    r.u32_ConfigMask = q.u32_ConfigMask;
    r.u32_SectionMask = q.u32_SectionMask;
    const uint32_t sections = q.u32_SectionMask;
    if (sections & GNM_USR_SECTION_TTFF) r.u16_SensitivityTtff = uint16_t(q.u32_SensitivityTtff);
    if (sections & GNM_USR_SECTION_POWER) r.u16_PowerPref = uint16_t(q.u32_PowerPref);
    if (sections & GNM_USR_SECTION_SENS_MODE)
        r.u16_SensitivityMode = uint16_t(q.u32_SensitivityMode);
    if (sections & GNM_USR_SECTION_COLD_START) r.u16_ColdStartMode = uint16_t(q.u32_ColdStartMode);
    if (sections & GNM_USR_SECTION_NOTIF_TIMEOUT)
        r.u16_NotificationTimeout = q.u16_NotificationTimeout;
    if (sections & GNM_USR_SECTION_EARLIEST_YEAR) r.u16_EarliestYear = q.u16_EarliestYear;
    if (sections & GNM_USR_SECTION_CONSTELLATION)
        memcpy(r.a_Constellations, q.a_Constellations, sizeof r.a_Constellations);
    if (sections & GNM_USR_SECTION_SUPL) {
        msg->u32_SuplChangeMask = q.u32_SuplChangeMask;
        r.u32_SuplMask = q.u32_SuplMask;
        r.u32_SuplSetMask = q.u32_SuplSetMask;
        const uint32_t set = q.u32_SuplSetMask;
        if (set & GNM_USR_SUPL_SET_POS_METHOD) r.u32_SuplPrefPosMethod = q.u32_SuplPrefPosMethod;
        if (set & GNM_USR_SUPL_SET_REPORT_INTERVALS) {
            r.u32_SuplMinReportInterval = q.u32_SuplMinReportInterval;
            r.u32_SuplMaxReportInterval = q.u32_SuplMaxReportInterval;
        }
        if (set & GNM_USR_SUPL_SET_UT_TIMERS) {
            r.u8_SuplUt2 = q.u8_SuplUt2;
            r.u8_SuplUt3 = q.u8_SuplUt3;
        }
        if (set & GNM_USR_SUPL_SET_SIM_SLP)
            for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
                ToSlpEntry(&r.a_SimSlp[i], q.a_SimSlp[i]);
        if (set & GNM_USR_SUPL_SET_SIM_ESLP)
            for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i) {
                r.a_SimEslp[i].u8_SimId = q.a_SimEslp[i].u8_SimId;
                Gnm31_02JoinWhiteList(&q.a_SimEslp[i], r.a_SimEslp[i].a_Addresses);
            }
        if (set & GNM_USR_SUPL_SET_WLAN_SLP) ToSlpEntry(&r.wlanSlp, q.wlanSlp);
        if (set & GNM_USR_SUPL_SET_WLAN_ESLP)
            Gnm31_02JoinWhiteList(&q.wlanEslp, r.wlanEslp.a_Addresses);
    }
    if (sections & GNM_USR_SECTION_CP) {
        msg->u32_CpChangeMask = q.u32_CpChangeMask;
        r.u32_CpMask = q.u32_CpMask;
    }
    if (sections & GNM_USR_SECTION_SENSORS)
        memcpy(r.a_SensorAiding, q.a_SensorAiding, sizeof r.a_SensorAiding);
    if (q.u32_ConfigMask & GNM_USR_CFG_POS_READY) {
        r.u16_PosReadyMaxAge = q.a_PosReady[0];
        r.u16_PosReadyHorAcc = q.a_PosReady[1];
        r.u16_PosReadyVerAcc = q.a_PosReady[2];
    }
    msg->u8_Store = 1;
}

// The texts of a platform request that a client may set; false, traced, for the first refused.
bool PlatformTextsAllowed(const GnmPltfmConfigReq& q) {
    if ((q.u32_Mask & GNM_PLTFM_NV_DIR) && !Gnm32_03IsAllowedDir(q.a_NvDir)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - NV Directory path");
        return false;
    }
    if ((q.u32_Mask & GNM_PLTFM_CALIB_DIR) && !Gnm32_03IsAllowedDir(q.a_CalibDir)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Calib Directory path");
        return false;
    }
    if ((q.u32_Mask & GNM_PLTFM_LOG_DIR) && !Gnm32_03IsAllowedDir(q.a_LogDir)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Log Directory path");
        return false;
    }
    if ((q.u32_Mask & GNM_PLTFM_LINK) && !Gnm32_04IsAllowedDevice(q.a_DeviceName)) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Input Err - Invalid Device name");
        return false;
    }
    return true;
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

uint32_t Gnm_SetUserConfig(const GnmUserCfgReq* p_Req) {
    return PostSet<GnmSetUserCfgMsg>("Gnm_SetUserConfig", GNM_SET_USER_CONFIG, p_Req, FillUserCfg);
}

uint32_t Gnm_SetSlpAddress(const GnmSlpAddrEntry* p_Slp) {
    return PostSet<GnmSetSlpAddrMsg>("Gnm_SetSlpAddress", GNM_SET_SLP_ADDR, p_Slp,
                                     [](GnmSetSlpAddrMsg* msg, const GnmSlpAddrEntry& in) {
                                         msg->slp.u8_SimId = in.u8_SimId;
                                         memcpy(msg->slp.a_Address, in.a_Address,
                                                in.u8_AddressLength);
                                         msg->slp.u32_AddressType = in.u32_AddressType;
                                         msg->slp.u8_AddressLength = in.u8_AddressLength;
                                         msg->slp.u16_Port = in.u16_Port;
                                     });
}

uint32_t Gnm_SetPlatfromConfig(const GnmPltfmConfigReq* p_Req) {
    return PostSet<GnmSetPltfmCfgMsg>(
        "Gnm_SetPlatfromConfig", GNM_SET_PLTFM_CONFIG, p_Req,
        [](GnmSetPltfmCfgMsg* msg, const GnmPltfmConfigReq& in) {
            msg->cfg.cfg = in;
            msg->u8_Store = 1;
        },
        PlatformTextsAllowed);
}

uint32_t Gnm_SetSysLogConfig(const GnmTraceCfgReq* p_Req) {
    return PostSet<GnmSetTraceCfgMsg>(
        "Gnm_SetSysLogConfig", GNM_SET_TRACE_CONFIG, p_Req,
        [](GnmSetTraceCfgMsg* msg, const GnmTraceCfgReq& in) {
            GnmTraceCfgImage& image = msg->image;
            image.u8_FlowTraces = in.u8_FlowTraces;
            image.u8_PrivateInfo = in.u8_PrivateInfo;
            // Single-file tracing is switched off by a system-wide setting.
            image.u8_SingleFile = 0;
            image.u16_SingleFileSize = 0;
            for (uint32_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m) {
                image.a_Modules[m].u8_Destination = in.a_Modules[m].u8_Destination;
                image.a_Modules[m].u16_FileSize = in.a_Modules[m].u16_FileSize;
                image.a_Modules[m].u8_Severity = in.a_Modules[m].u8_Severity;
            }
        });
}

uint32_t Gnm_SetLogConfig(const GnmTraceModuleCfg* p_Setting) {
    return PostSet<GnmSetModTraceCfgMsg>(
        "Gnm_SetLogConfig", GNM_SET_MOD_TRACE_CONFIG, p_Setting,
        [](GnmSetModTraceCfgMsg* msg, const GnmTraceModuleCfg& in) { msg->setting = in; });
}

uint32_t Gnm_SetMeLogConfig(const GnmMeTraceCfg* p_Cfg) {
    return PostSet<GnmSetMeTraceCfgMsg>(
        "Gnm_SetMeLogConfig", GNM_SET_ME_TRACE_CONFIG, p_Cfg,
        [](GnmSetMeTraceCfgMsg* msg, const GnmMeTraceCfg& in) { msg->cfg = in; });
}

uint32_t Gnm_SetTaLogConfig(const GnmTaTraceCfgReq* p_Req) {
    return PostSet<GnmSetTaTraceCfgMsg>(
        "Gnm_SetSysTaLogConfig", GNM_SET_TA_TRACE_CONFIG, p_Req,
        [](GnmSetTaTraceCfgMsg* msg, const GnmTaTraceCfgReq& in) {
            memcpy(msg->image.a_Version, g_Config_Ver, GNM_CFG_VERSION_LEN);
            for (uint32_t g = 0; g < GNM_TA_NUM_GROUPS; ++g)
                msg->image.a_Severity[g] = uint8_t(in.a_Groups[g].u32_Severity);
        });
}

uint32_t Gnm_SetTaLogConfigEl(const GnmTaTraceSetting* p_Setting) {
    return PostSet<GnmSetTaModTraceCfgMsg>(
        "Gnm_SetTaLogConfigEl", GNM_SET_TA_MOD_TRACE_CONFIG, p_Setting,
        [](GnmSetTaModTraceCfgMsg* msg, const GnmTaTraceSetting& in) { msg->setting = in; });
}
