// User configuration: the record, its defaults and its file.
// The update handlers are not served yet: each traces the message it got and leaves GNM in its
// state.
#include "gnm31UserCfg.h"

#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"

GnmUsrConfig g_UsrConfig;

namespace {

// Rows GPS, GLONASS, SBAS, QZSS, GALILEO, BEIDOU; switches autonomous, MS-based, MS-assisted,
// predicted ephemeris, self-assisted ephemeris.
const uint8_t k_DefaultConstellations[GNM_USR_NUM_CONSTELLATIONS][GNM_USR_CONSTELLATION_SWITCHES] =
    {
        {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 0},
        {1, 1, 1, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0},
};

}  // namespace

void Gnm31_01SetDefaultUserCfg(GnmUsrConfig* p_Cfg) {
    memset(p_Cfg, 0, sizeof *p_Cfg);
    memcpy(p_Cfg->a_Version, g_Config_Ver, GNM_CFG_VERSION_LEN);
    p_Cfg->u32_ConfigMask = 0x818;
    p_Cfg->u32_SectionMask = 0x7F;
    p_Cfg->u16_SensitivityMode = 2;
    memcpy(p_Cfg->a_Constellations, k_DefaultConstellations, sizeof k_DefaultConstellations);
    p_Cfg->u32_SuplMask = 0x3E;
    p_Cfg->u32_SuplSetMask = 0x03;
    p_Cfg->u32_SuplPrefPosMethod = 2;
    p_Cfg->u32_SuplMinReportInterval = 30;
    p_Cfg->u32_SuplMaxReportInterval = 3600;
    p_Cfg->u32_CpMask = 0x1;
}

void Gnm31_10InitUserCfg(void) {
    Gnm31_01SetDefaultUserCfg(&g_UsrConfig);
    const GnmCfgRead read = Gnm36_10ReadUserCfg();
    if (read == GNM_CFG_READ_OK) {
        Gnm31_00PrintUsrCfg("INITIALIZED WITH FILE CONFIG ");
        return;
    }
    if (read == GNM_CFG_READ_INVALID) Gnm36_11StoreUserCfg();
    Gnm31_00PrintUsrCfg("INITIALIZED WITH DEFAULT VALUE ");
}

void Gnm31_00PrintUsrCfg(const char* p_Label) {
    GNM_TRACE(
        LBS_OSA_SEV_INFO,
        "==========================User Configuration %s ==========================", p_Label);
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : ConfigMask %X Config2Mask = %X",
              g_UsrConfig.u32_ConfigMask, g_UsrConfig.u32_SectionMask);
}

void Gnm31_13GetUserCfg(uint32_t, GnmGetConfigCb) {
    Gnm01_PlaceholderCall("Gnm31_13GetUserCfg");
}

const AgpsFsmStateRow* Gnm31_11UpdateUserCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm31_11UpdateUserCfg", "GNM_SET_USER_CONFIG");
    return nullptr;
}

const AgpsFsmStateRow* Gnm31_12UpdateSlpAddr(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm31_12UpdateSlpAddr", "GNM_SET_SLP_ADDR");
    return nullptr;
}
