// Host-side trace configuration: its file, applied to and taken from the trace service, its
// updates (the chip hears of them in Idle and Active only) and its reply.
#include "gnm33TraceCfg.h"

#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"

namespace {

const char* DestinationName(uint8_t destination) {
    switch (destination) {
        case LBS_OSA_DEST_APPL:
            return "APPL";
        case LBS_OSA_DEST_INTT:
            return "InTT";
        case LBS_OSA_DEST_FILE:
            return "FILE";
        case LBS_OSA_DEST_NONE:
            return "NONE";
        default:
            return "UNKNOWN";
    }
}

}  // namespace

void Gnm33_01BuildTraceCfgImage(GnmTraceCfgImage* p_Image) {
    memset(p_Image, 0, sizeof *p_Image);
    memcpy(p_Image->a_Version, g_Config_Ver, GNM_CFG_VERSION_LEN);
    LbsOsaTrace_GetFlwConfig(&p_Image->u8_FlowTraces);
    LbsOsaTrace_GetAllowedInfo(&p_Image->u8_PrivateInfo);
    LbsOsaTraceSingleFileCfg single{};
    LbsOsaTrace_GetSingleFileConfig(&single);
    p_Image->u8_SingleFile = single.enable;
    p_Image->u16_SingleFileSize = single.fileSize;
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m) {
        LbsOsaTraceModuleCfg cfg{};
        LbsOsaTrace_GetModuleConfig(&cfg, m);
        p_Image->a_Modules[m].u8_Destination = cfg.destination;
        p_Image->a_Modules[m].u16_FileSize = cfg.fileSize;
        p_Image->a_Modules[m].u8_Severity = cfg.severity;
    }
}

void Gnm33_02SaveTraceConfig(const GnmTraceCfgImage* p_Image, const char* p_Label) {
    LbsOsaTrace_UpdateAllowedInfo(p_Image->u8_PrivateInfo);
    LbsOsaTrace_UpdateFlwConfig(p_Image->u8_FlowTraces);
    const LbsOsaTraceSingleFileCfg single{p_Image->u8_SingleFile, p_Image->u16_SingleFileSize};
    LbsOsaTrace_UpdateSingleFileConfig(&single);
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m) {
        const GnmTraceModuleImage& mi = p_Image->a_Modules[m];
        const LbsOsaTraceModuleCfg cfg{mi.u8_Destination, mi.u16_FileSize, mi.u8_Severity};
        LbsOsaTrace_UpdateModuleConfig(m, &cfg);
    }

    // What the trace service now holds.
    GnmTraceCfgImage now;
    Gnm33_01BuildTraceCfgImage(&now);
    GNM_TRACE(
        LBS_OSA_SEV_INFO,
        "==========================Trace Configuration %s ==========================", p_Label);
    GNM_TRACE(LBS_OSA_SEV_INFO, " TRACECFG : Version = %s ", g_Config_Ver);
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRACECFG : Flow Traces      %s",
              now.u8_FlowTraces ? "TRUE" : "FALSE");
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRACECFG : Private Info     %s",
              now.u8_PrivateInfo ? "ALL INFO" : "PVT ONLY");
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRACECFG : Single File      %s",
              now.u8_SingleFile ? "TRUE" : "FALSE");
    GNM_TRACE(LBS_OSA_SEV_INFO, "TRACECFG : Single File Size %d", int(now.u16_SingleFileSize));
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m) {
        const GnmTraceModuleImage& mi = now.a_Modules[m];
        GNM_TRACE(LBS_OSA_SEV_INFO, "TRACECFG : %-13s : Destn %s   FileSize %d  Severity %d",
                  LbsOsaTrace_GetModuleName(uint8_t(m)), DestinationName(mi.u8_Destination), int(mi.u16_FileSize),
                  int(mi.u8_Severity));
    }
}

void Gnm33_10InitTraceCfg(void) {
    GnmTraceCfgImage image;
    const GnmCfgRead read = Gnm36_14ReadTraceCfg(reinterpret_cast<uint8_t*>(&image));
    if (read == GNM_CFG_READ_OK) {
        Gnm33_02SaveTraceConfig(&image, "INITIALIZED WITH FILE CONFIG ");
        return;
    }
    if (read == GNM_CFG_READ_INVALID) Gnm36_15StoreTraceCfg();
    GNM_TRACE(LBS_OSA_SEV_INFO, "Trace config INITIALIZED WITH DEFAULT VALUE");
}

void Gnm33_16GetTraceCfg(uint32_t handle, GnmGetConfigCb p_Callback) {
    GnmTraceCfgImage now;
    Gnm33_01BuildTraceCfgImage(&now);
    GnmTraceCfgReply reply;
    memset(&reply, 0, sizeof reply);
    reply.u8_FlowTraces = now.u8_FlowTraces;
    reply.u8_PrivateInfo = now.u8_PrivateInfo;
    reply.u8_SingleFile = now.u8_SingleFile;
    reply.u16_SingleFileSize = now.u16_SingleFileSize;
    for (uint8_t m = 0; m < LBS_OSA_TRACE_NUM_CFG_MODULES; ++m) {
        reply.a_Modules[m].u8_Module = m;
        reply.a_Modules[m].u8_Destination = now.a_Modules[m].u8_Destination;
        reply.a_Modules[m].u8_Severity = now.a_Modules[m].u8_Severity;
        reply.a_Modules[m].u16_FileSize = now.a_Modules[m].u16_FileSize;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm33_16 : Trace config returned via Get Config CB");
    p_Callback(handle, GNM_CFG_TYPE_TRACE, &reply);
}

namespace {

void SetModule(const GnmTraceModuleCfg& m) {
    const LbsOsaTraceModuleCfg cfg{m.u8_Destination, m.u16_FileSize, m.u8_Severity};
    LbsOsaTrace_UpdateModuleConfig(m.u8_Module, &cfg);
}

}  // namespace

const AgpsFsmStateRow* Gnm33_11UpdateIntrnlTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetTraceCfgMsg* msg =
        static_cast<const GnmSetTraceCfgMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_SET_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    Gnm33_02SaveTraceConfig(&msg->image, "UPDATED");
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_12UpdateTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetTraceCfgMsg* msg =
        static_cast<const GnmSetTraceCfgMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_SET_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    Gnm33_02SaveTraceConfig(&msg->image, "UPDATED");
    Gnm35_12SendDbgCfg();
    Gnm36_15StoreTraceCfg();
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_13UpdateModIntrnlTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetModTraceCfgMsg* msg = static_cast<const GnmSetModTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_MOD_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    SetModule(msg->setting);
    Gnm36_15StoreTraceCfg();
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_14UpdateModTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetModTraceCfgMsg* msg = static_cast<const GnmSetModTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_MOD_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    SetModule(msg->setting);
    Gnm35_12SendDbgCfg();
    Gnm36_15StoreTraceCfg();
    return nullptr;
}

const AgpsFsmStateRow* Gnm33_15UpdateMeTraceCfg(AgpsFsmObject* p_Obj) {
    // This handler's missing-object and missing-payload lines name the module trace message.
    if (p_Obj == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "NULL FSM Object - GNM_SET_MOD_TRACE_CONFIG");
        return nullptr;
    }
    if (p_Obj->p_MsgData == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "NULL MSG Data contents - GNM_SET_MOD_TRACE_CONFIG");
        return nullptr;
    }
    const GnmSetMeTraceCfgMsg* msg = static_cast<const GnmSetMeTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_ME_TRACE_CONFIG"));
    Gnm07_71SendMeDbgCfg(&msg->cfg);
    return nullptr;
}
