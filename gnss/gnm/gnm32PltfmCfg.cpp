// Platform configuration: the record, its defaults, its file, its updates and its reply, the
// chip link's settings, and what the chip and LSIM are told of it.
#include "gnm30Config.h"
#include "gnm32PltfmCfg.h"

#include <stdlib.h>
#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "HalLittleEndian.h"
#include "LbsOsaTrace.h"
#include "PorticoMem.h"
#include "PorticoPlatform.h"
#include "gnm12NvDir.h"
#include "gnm32PosCacheFileSz.h"
#include "gnm35ChipCfg.h"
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

// Copies a text of the record into a field of the same width, cut to fit, terminated and with
// the rest of the field cleared.
void CopyCut(char* out, const char* field, size_t width) {
    const size_t n = strnlen(field, width - 1);
    memset(out, 0, width);
    memcpy(out, field, n);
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

// Places of the flags word and the two HW parameters in the Brindle and Vanta88 blocks.
struct HwParamPlaces {
    size_t flags, param1, param2;
};
bool HwParamPlacesOf(uint32_t product, HwParamPlaces* out) {
    if (product == 1) {
        *out = {6, 10, 24};
        return true;
    }
    if (product == 2) {
        *out = {32, 36, 50};
        return true;
    }
    return false;
}

// Number of parts of an absolute path beyond base, taken part by part (repeated '/' count as
// one); -1 when the path is not base or below it, or has a "." or ".." part.
int PartsBelow(const char* path, const char* base) {
    if (path[0] != '/') return -1;
    const char* p = path;
    const char* b = base;
    int below = 0;
    while (true) {
        while (*p == '/') ++p;
        while (*b == '/') ++b;
        if (*p == '\0') return *b == '\0' ? below : -1;
        const char* pe = strchr(p, '/');
        const size_t pn = pe != nullptr ? size_t(pe - p) : strlen(p);
        if ((pn == 1 && p[0] == '.') || (pn == 2 && p[0] == '.' && p[1] == '.')) return -1;
        if (*b != '\0') {
            const char* be = strchr(b, '/');
            const size_t bn = be != nullptr ? size_t(be - b) : strlen(b);
            if (bn != pn || memcmp(p, b, pn) != 0) return -1;
            b += bn;
        } else {
            ++below;
        }
        p += pn;
    }
}

}  // namespace

bool Gnm32_03IsAllowedDir(const char p_Dir[GNM_PLTFM_DIR_LEN]) {
    if (strnlen(p_Dir, GNM_PLTFM_DIR_LEN) >= GNM_PLTFM_DIR_LEN) return false;
    return PartsBelow(p_Dir, "/var/log/gnss") >= 0 || PartsBelow(p_Dir, "/etc/gnss") >= 0;
}

bool Gnm32_04IsAllowedDevice(const char p_Device[GNM_PLTFM_DEVICE_LEN]) {
    const size_t n = strnlen(p_Device, GNM_PLTFM_DEVICE_LEN);
    if (n >= GNM_PLTFM_DEVICE_LEN) return false;
    return n == 0 || PartsBelow(p_Device, "/dev") >= 1;
}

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
    c.u32_PosCacheMaxSize = GNM_POS_CACHE_DEFAULT_FILE_SZ;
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
    static const struct {
        uint32_t bit;
        const char* label;
    } k_Labels[] = {
        {GNM_PLTFM_MSA, "Set MSA Assistance to"},
        {GNM_PLTFM_MSB, "Set MSB Assistance to"},
        {GNM_PLTFM_HW_SETTING, "Set Dynamic HW Setting"},
        {GNM_PLTFM_SLEEP, "Sleep Timeout Setting"},
    };
    for (const auto& l : k_Labels)
        GNM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : %-24s : %s", l.label,
                  (c.u32_Mask & l.bit) ? "TRUE" : "FALSE");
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
    const GnmSetPltfmCfgMsg* msg =
        static_cast<const GnmSetPltfmCfgMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_SET_PLTFM_CONFIG"));
    if (msg == nullptr) return nullptr;
    GnmPltfmConfigReq& r = g_PltfmConfig.cfg;
    const GnmPltfmConfigReq& q = msg->cfg.cfg;
    // The chip settings come from the file only.
    const uint32_t mask = q.u32_Mask & ~uint32_t(GNM_PLTFM_HW_SETTING);
    r.u32_Mask |= mask;
    bool toLsim = false;
    if (mask & GNM_PLTFM_MSA) {
        r.msa = q.msa;
        toLsim = true;
    }
    if (mask & GNM_PLTFM_MSB) {
        r.msb = q.msb;
        toLsim = true;
    }
    if (mask & GNM_PLTFM_POS_CACHE) r.u32_PosCacheMaxSize = q.u32_PosCacheMaxSize;
    if (mask & GNM_PLTFM_NV_DIR) {
        CopyCut(r.a_NvDir, q.a_NvDir, sizeof r.a_NvDir);
        GNM_TRACE(LBS_OSA_SEV_INFO, "NV Path change requested : %s", r.a_NvDir);
        Gnm12_00SetNVDir(r.a_NvDir, uint32_t(strlen(r.a_NvDir)));
        toLsim = true;
    }
    if (mask & GNM_PLTFM_CALIB_DIR) {
        CopyCut(r.a_CalibDir, q.a_CalibDir, sizeof r.a_CalibDir);
        GNM_TRACE(LBS_OSA_SEV_INFO, "Calib Path change requested : %s", r.a_CalibDir);
        Gnm12_02SetCalibDir(r.a_CalibDir, uint32_t(strlen(r.a_CalibDir)));
    }
    if (mask & GNM_PLTFM_LOG_DIR) {
        CopyCut(r.a_LogDir, q.a_LogDir, sizeof r.a_LogDir);
        GNM_TRACE(LBS_OSA_SEV_INFO, "Log Path change requested : %s", r.a_LogDir);
        LbsOsaTrace_UpdateTraceDir(r.a_LogDir);
    }
    if (mask & GNM_PLTFM_LINK) {
        r.u32_BaudRate = q.u32_BaudRate;
        CopyCut(r.a_DeviceName, q.a_DeviceName, sizeof r.a_DeviceName);
        GNM_TRACE(LBS_OSA_SEV_INFO,
                  "HW configuration change requested. Baud Rate - %d, Device Name - %s",
                  int(r.u32_BaudRate), r.a_DeviceName);
    }
    if (mask & GNM_PLTFM_SLEEP) r.u32_SleepTimeout = q.u32_SleepTimeout;
    if (toLsim) Gnm32_11SendPltCfgLsim();
    Gnm32_10SendPltCfgGnc(0);
    if (msg->u8_Store == 1) Gnm36_13StorePltfmCfg();
    Gnm32_00PrintPltfmCfg("UPDATED");
    return nullptr;
}

uint8_t Gnm32_20GetHWXOType(void) {
    if ((g_PltfmConfig.cfg.u32_Mask & GNM_PLTFM_HW_SETTING) == 0) return 0;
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
    if ((c.u32_Mask & GNM_PLTFM_LINK) != 0 && (c.u32_BaudRate != 0 || c.a_DeviceName[0] != '\0')) {
        p_Out->u8_CommPresent = 1;
        p_Out->commConfig.u32_BaudRate = c.u32_BaudRate;
        CopyCut(p_Out->commConfig.a_SerialDevice, c.a_DeviceName, sizeof c.a_DeviceName);
    }
    size_t size = 0, xoAt = 0;
    if ((c.u32_Mask & GNM_PLTFM_HW_SETTING) != 0 &&
        ProductBlock(g_PltfmConfig.u32_Product, &size, &xoAt) != nullptr) {
        p_Out->u8_SettingsPresent = 1;
        p_Out->u32_ProductIndex = g_PltfmConfig.u32_Product;
        Gnm32_02CheckXOUpdate();
        const uint8_t* block = ProductBlock(g_PltfmConfig.u32_Product, &size, &xoAt);
        memcpy(p_Out->a_Settings, block, size);
    }
}

void Gnm32_10SendPltCfgGnc(uint8_t force) {
    const uint32_t product = g_PltfmConfig.u32_Product;
    HwParamPlaces at;
    if (HwParamPlacesOf(product, &at)) {
        size_t size = 0, xoAt = 0;
        const uint8_t* block = ProductBlock(product, &size, &xoAt);
        const uint16_t flags = Hal_LoadLe16(block + at.flags);
        if (flags & 0x6u) {
            GnmCHwParam hw;
            memset(&hw, 0, sizeof hw);
            hw.u8_Param1 = (flags & 0x2u) ? block[at.param1] : 0xFF;
            hw.u8_Param2 = (flags & 0x4u) ? block[at.param2] : 0xFF;
            Gnm35_23SendCHwParamCfg(&hw);
        }
    } else if (product == 0) {
        if (force != 1 && Gnm30_32IsInitOrReset()) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm32_10: GNC initialization not complete");
            return;
        }
    } else {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm32_10: Invalid Product %d", int(product));
        return;
    }
    GnmCNavParam nav;
    memset(&nav, 0, sizeof nav);
    nav.u8_One = 1;
    nav.u8_Ff = 0xFF;
    nav.u16_Ffff = 0xFFFF;
    nav.u32_SleepTime = (g_PltfmConfig.cfg.u32_Mask & GNM_PLTFM_SLEEP)
                            ? g_PltfmConfig.cfg.u32_SleepTimeout
                            : 0xFFFFFFFFu;
    Gnm35_22SendCNavParamCfg(&nav);
}

void Gnm32_15BuildLsimPltfmCfg(const GnmPltfmConfig* p_Cfg, GnmLsimPltfmCfg* p_Out) {
    memset(p_Out, 0, sizeof *p_Out);
    const GnmPltfmConfigReq& c = p_Cfg->cfg;
    // File order GPS, GLONASS, BEIDOU, GALILEO, SBAS, QZSS; LSIM's GPS, GLONASS, BEIDOU, SBAS,
    // QZSS, GALILEO.
    static const uint8_t k_From[6] = {0, 1, 2, 4, 5, 3};
    p_Out->u16_MsaCommon = c.msa.u8_Common;
    p_Out->u16_MsbCommon = c.msb.u8_Common;
    for (uint32_t i = 0; i < 6; ++i) {
        p_Out->a_MsaItems[i] = c.msa.a_Items[k_From[i]];
        p_Out->a_MsbItems[i] = c.msb.a_Items[k_From[i]];
    }
    CopyCut(p_Out->a_NvDir, c.a_NvDir, sizeof p_Out->a_NvDir);
}

void Gnm32_11SendPltCfgLsim(void) {
    GnmLsimPltfmCfg* rec =
        static_cast<GnmLsimPltfmCfg*>(PORTICO_CALLOC(1, sizeof(GnmLsimPltfmCfg)));
    if (rec == nullptr) return;
    Gnm32_15BuildLsimPltfmCfg(&g_PltfmConfig, rec);
    Gnm30_30PostLsimConfig(nullptr, rec);
}
