// Chip-side (TA) trace configuration: the record, its defaults, its file, its updates (the chip
// hears of them in Idle and Active only) and its reply.
#include "gnm34TaTraceCfg.h"

#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "gnm35ChipCfg.h"

GnmTaLogConfig g_TaLogConfig;

namespace {
const char* const k_TaGroupNames[GNM_TA_NUM_GROUPS] = {
    "CpCpuSys", "CpCpuHostIf", "CpCpuDspi", "MECpuDspi", "MEAnalog", "SlimGnc", "SlimPE",
};
}  // namespace

void Gnm34_01SetDefaultTaTraceCfg(GnmTaLogConfig* p_Cfg) {
    memset(p_Cfg, 0, sizeof *p_Cfg);
    memcpy(p_Cfg->a_Version, g_Config_Ver, GNM_CFG_VERSION_LEN);
    memset(p_Cfg->a_Severity, 2, sizeof p_Cfg->a_Severity);
}

void Gnm34_10InitTaTraceCfg(void) {
    Gnm34_01SetDefaultTaTraceCfg(&g_TaLogConfig);
    const GnmCfgRead read = Gnm36_16ReadTaTraceCfg();
    if (read == GNM_CFG_READ_OK) {
        Gnm34_00PrintTaTraceCfg(" INITIALIZED WITH FILE CONFIG");
        return;
    }
    if (read == GNM_CFG_READ_INVALID) Gnm36_17StoreTaTraceCfg();
    Gnm34_00PrintTaTraceCfg(" INITIALIZED WITH DEFAULT VALUE ");
}

void Gnm34_00PrintTaTraceCfg(const char* p_Label) {
    GNM_TRACE(
        LBS_OSA_SEV_INFO,
        "==========================Ta Trace Configuration %s ==========================", p_Label);
    GNM_TRACE(LBS_OSA_SEV_INFO, " Ta TRACECFG : Version = %s ", g_Config_Ver);
    for (uint32_t g = 0; g < GNM_TA_NUM_GROUPS; ++g)
        GNM_TRACE(LBS_OSA_SEV_INFO, "TA TRACECFG : %-11s : Severity %d", k_TaGroupNames[g],
                  int(g_TaLogConfig.a_Severity[g]));
}

void Gnm34_03SendTaTraceCfg(uint32_t handle, GnmGetConfigCb p_Callback) {
    GnmTaTraceCfgReply reply;
    for (uint32_t g = 0; g < GNM_TA_NUM_GROUPS; ++g) {
        reply.a_Groups[g].u32_Group = g;
        reply.a_Groups[g].u32_Severity = g_TaLogConfig.a_Severity[g];
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, " Gnm34_03 : TA Trace config returned via Get Config CB");
    p_Callback(handle, GNM_CFG_TYPE_TA_TRACE, &reply);
}

void Gnm34_02SaveModTaTraceCfg(uint32_t group, uint32_t severity) {
    if (group >= GNM_TA_NUM_GROUPS) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm34_02 : Input error");
        return;
    }
    g_TaLogConfig.a_Severity[group] = uint8_t(severity);
}

uint8_t Gnm34_15GetTaTraceCfg(uint32_t group) {
    if (group < GNM_TA_NUM_GROUPS) return g_TaLogConfig.a_Severity[group];
    if (group != GNM_TA_NUM_GROUPS) GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm34_15 : Input error");
    return 0;
}

const AgpsFsmStateRow* Gnm34_11UpdateIntrnlTaTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetTaTraceCfgMsg* msg = static_cast<const GnmSetTaTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_TA_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    memcpy(g_TaLogConfig.a_Severity, msg->image.a_Severity, sizeof g_TaLogConfig.a_Severity);
    Gnm34_00PrintTaTraceCfg("UPDATED");
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_12UpdateTaTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetTaTraceCfgMsg* msg = static_cast<const GnmSetTaTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_TA_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    memcpy(g_TaLogConfig.a_Severity, msg->image.a_Severity, sizeof g_TaLogConfig.a_Severity);
    Gnm36_17StoreTaTraceCfg();
    Gnm34_00PrintTaTraceCfg("UPDATED");
    Gnm35_13SendDbgTaCfg();
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_13UpdateModIntrnlTaTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetTaModTraceCfgMsg* msg = static_cast<const GnmSetTaModTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_TA_MOD_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    Gnm34_02SaveModTaTraceCfg(msg->setting.u32_Group, msg->setting.u32_Severity);
    Gnm36_17StoreTaTraceCfg();
    Gnm34_00PrintTaTraceCfg("UPDATED");
    return nullptr;
}

const AgpsFsmStateRow* Gnm34_14UpdateModTaTraceCfg(AgpsFsmObject* p_Obj) {
    const GnmSetTaModTraceCfgMsg* msg = static_cast<const GnmSetTaModTraceCfgMsg*>(
        Gnm01_HandlerEntry(p_Obj, "GNM_SET_TA_MOD_TRACE_CONFIG"));
    if (msg == nullptr) return nullptr;
    Gnm34_02SaveModTaTraceCfg(msg->setting.u32_Group, msg->setting.u32_Severity);
    Gnm36_17StoreTaTraceCfg();
    Gnm34_00PrintTaTraceCfg("UPDATED");
    Gnm35_13SendDbgTaCfg();
    return nullptr;
}
