// Platform configuration: the record, its defaults, its file and its reply.
// The update handler is not served yet: it traces the message it got and leaves GNM in its
// state.
#include "gnm32PltfmCfg.h"

#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "LbsOsaTrace.h"
#include "PorticoPlatform.h"
#include "gnm12NvDir.h"
#include "gnm36CfgFile.h"

GnmPltfmConfig g_PltfmConfig;

namespace {

// Copies a directory text of the record that is terminated within its field; false otherwise.
bool BoundedText(const char* field, size_t width, char* out) {
    const size_t n = strnlen(field, width);
    if (n >= width) return false;
    memcpy(out, field, n + 1);
    return true;
}

// Copies a text of the record into a reply field of the same width, cut to fit and terminated.
void CopyCut(char* out, const char* field, size_t width) {
    const size_t n = strnlen(field, width - 1);
    memcpy(out, field, n);
    out[n] = '\0';
}

// The chip settings block of a product and the place of its XO flag in it; null for a product
// outside 0 to 2.
uint8_t* ProductBlock(uint32_t product, size_t* size, size_t* xoAt) {
    switch (product) {
    case 0:
        *size = sizeof g_PltfmConfig.a_FenrixSettings;
        *xoAt = 8;
        return g_PltfmConfig.a_FenrixSettings;
    case 1:
        *size = sizeof g_PltfmConfig.a_BrindleSettings;
        *xoAt = 8;
        return g_PltfmConfig.a_BrindleSettings;
    case 2:
        *size = sizeof g_PltfmConfig.a_VantaSettings;
        *xoAt = 34;
        return g_PltfmConfig.a_VantaSettings;
    default:
        return nullptr;
    }
}

}  // namespace

void Gnm32_01SetDefaultPltfmCfg(GnmPltfmConfig* p_Cfg) {
    memset(p_Cfg, 0, sizeof *p_Cfg);
    memcpy(p_Cfg->a_Version, g_Config_Ver, GNM_CFG_VERSION_LEN);
    GnmPltfmConfigReq& c = p_Cfg->cfg;
    c.u32_Mask = 0x13F;
    c.msa.u8_Common = 0x04;
    c.msa.a_Items[0] = 0x0040;  // GPS
    c.msa.a_Items[1] = 0x0050;  // GLONASS
    c.msa.a_Items[2] = 0x0040;  // BEIDOU
    c.msb.u8_Common = 0x07;
    c.msb.a_Items[0] = 0x0020;
    c.msb.a_Items[1] = 0x0230;
    c.msb.a_Items[2] = 0x0020;
    c.u32_PosCacheMaxSize = 204800;
    Gnm12_01GetNVDir(c.a_NvDir);
    Gnm12_03GetCalibDir(c.a_CalibDir);
    if (LbsOsaTrace_GetTraceDir(c.a_LogDir, sizeof c.a_LogDir) != 0) c.a_LogDir[0] = '\0';
}

void Gnm32_12InitPltfmCfg(void) {
    Gnm32_01SetDefaultPltfmCfg(&g_PltfmConfig);
    const GnmCfgRead read = Gnm36_12ReadPltfmCfg();
    if (read == GNM_CFG_READ_OK) {
        Gnm32_00PrintPltfmCfg("INITIALIZED WITH FILE CONFIG ");
    } else {
        if (read == GNM_CFG_READ_INVALID) Gnm36_13StorePltfmCfg();
        Gnm32_00PrintPltfmCfg("INITIALIZED WITH DEFAULT VALUE ");
    }
    // The directories in use follow the record; texts of 244 characters or more are ignored.
    const GnmPltfmConfigReq& c = g_PltfmConfig.cfg;
    Gnm12_00SetNVDir(c.a_NvDir, uint32_t(strnlen(c.a_NvDir, sizeof c.a_NvDir)));
    Gnm12_02SetCalibDir(c.a_CalibDir, uint32_t(strnlen(c.a_CalibDir, sizeof c.a_CalibDir)));
    char dir[GNM_PLTFM_DIR_LEN];
    if (BoundedText(c.a_LogDir, sizeof dir, dir) && dir[0] != '\0') LbsOsaTrace_UpdateTraceDir(dir);
}

void Gnm32_00PrintPltfmCfg(const char* p_Label) {
    const GnmPltfmConfigReq& c = g_PltfmConfig.cfg;
    GNM_TRACE(
        LBS_OSA_SEV_INFO,
        "==========================Platform Configuration %s ==========================", p_Label);
    if (strnlen(g_PltfmConfig.a_Version, GNM_CFG_VERSION_LEN) < GNM_CFG_VERSION_LEN)
        GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Version = %s ", g_PltfmConfig.a_Version);
    GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : PosCache Max File size          : %i",
              int(c.u32_PosCacheMaxSize));
    GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Sleep Timeout (in Sec)          : %i",
              int(c.u32_SleepTimeout));
    char dir[GNM_PLTFM_DIR_LEN];
    if (BoundedText(c.a_NvDir, sizeof dir, dir))
        GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : NV Directory set to             : %s", dir);
    if (BoundedText(c.a_CalibDir, sizeof dir, dir))
        GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Calib Directory is set to       : %s", dir);
    if (BoundedText(c.a_LogDir, sizeof dir, dir))
        GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Log Directory is set to         : %s", dir);
}

void Gnm32_14GetPltfmCfg(uint32_t handle, GnmGetConfigCb p_Callback) {
    const GnmPltfmConfigReq& c = g_PltfmConfig.cfg;
    GnmPltfmConfigReq reply;
    memset(&reply, 0, sizeof reply);
    reply.u32_Mask = c.u32_Mask;
    reply.msa = c.msa;
    reply.msb = c.msb;
    reply.u32_PosCacheMaxSize = c.u32_PosCacheMaxSize;
    reply.u32_SleepTimeout = c.u32_SleepTimeout;
    if (c.u32_Mask & GNM_PLTFM_NV_DIR) CopyCut(reply.a_NvDir, c.a_NvDir, sizeof reply.a_NvDir);
    if (c.u32_Mask & GNM_PLTFM_CALIB_DIR)
        CopyCut(reply.a_CalibDir, c.a_CalibDir, sizeof reply.a_CalibDir);
    if (c.u32_Mask & GNM_PLTFM_LOG_DIR) CopyCut(reply.a_LogDir, c.a_LogDir, sizeof reply.a_LogDir);
    if (c.u32_Mask & GNM_PLTFM_LINK) {
        reply.u32_BaudRate = c.u32_BaudRate;
        CopyCut(reply.a_DeviceName, c.a_DeviceName, sizeof reply.a_DeviceName);
    }
    GNM_TRACE(LBS_OSA_SEV_INFO, " Gnm32_14 : Platform config returned via Get Config CB");
    p_Callback(handle, GNM_CFG_TYPE_PLATFORM, &reply);
}

const AgpsFsmStateRow* Gnm32_13UpdatePltfmCfg(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm32_13UpdatePltfmCfg", "GNM_SET_PLTFM_CONFIG");
    return nullptr;
}

uint8_t Gnm32_20GetHWXOType(void) {
    size_t size = 0, xoAt = 0;
    const uint8_t* block = ProductBlock(g_PltfmConfig.u32_Product, &size, &xoAt);
    if (block == nullptr) return 0;
    return block[xoAt] == 0 ? 1 : 2;
}

void Gnm32_02CheckXOUpdate(void) {
    const uint8_t reported = portico_GetGnssHwClkType();
    if (reported == 0) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm32_02:  No overriding of XO type based on platform input");
        return;
    }
    if (reported == Gnm32_20GetHWXOType()) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm32_02: No update required to platform config");
        return;
    }
    GNM_TRACE(LBS_OSA_SEV_INFO,
              "Gnm32_02: XO type overridden, Platform input XO -> %s  , GNSSPlt XO  -> %s",
              reported == 1 ? "TSXO" : "TCXO", reported == 1 ? "TCXO" : "TSXO");
    if (reported != 1 && reported != 2) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm32_01: Invalid XO Type %d", int(reported));
        return;
    }
    size_t size = 0, xoAt = 0;
    uint8_t* block = ProductBlock(g_PltfmConfig.u32_Product, &size, &xoAt);
    if (block == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm32_01: Invalid Product %d",
                  int(g_PltfmConfig.u32_Product));
        return;
    }
    block[xoAt] = reported == 1 ? 0 : 1;
    Gnm36_13StorePltfmCfg();
}

void Gnm32_21GetHwConfig(HalPltHWSettings* p_Out) {
    memset(p_Out, 0, sizeof *p_Out);
    const GnmPltfmConfigReq& c = g_PltfmConfig.cfg;
    if ((c.u32_Mask & 0x040u) != 0 && (c.u32_BaudRate != 0 || c.a_DeviceName[0] != '\0')) {
        p_Out->u8_CommPresent = 1;
        p_Out->commConfig.u32_BaudRate = c.u32_BaudRate;
        CopyCut(p_Out->commConfig.a_SerialDevice, c.a_DeviceName, sizeof c.a_DeviceName);
    }
    size_t size = 0, xoAt = 0;
    if ((c.u32_Mask & 0x080u) != 0 &&
        ProductBlock(g_PltfmConfig.u32_Product, &size, &xoAt) != nullptr) {
        p_Out->u8_SettingsPresent = 1;
        p_Out->u32_ProductIndex = g_PltfmConfig.u32_Product;
        Gnm32_02CheckXOUpdate();
        const uint8_t* block = ProductBlock(g_PltfmConfig.u32_Product, &size, &xoAt);
        memcpy(p_Out->a_Settings, block, size);
    }
}

void Gnm32_10SendPltCfgGnc(uint8_t force) {
    (void)force;
    Gnm01_PlaceholderCall("Gnm32_10SendPltCfgGnc");
}

void Gnm32_11SendPltCfgLsim(void) { Gnm01_PlaceholderCall("Gnm32_11SendPltCfgLsim"); }
