// User configuration: the record, its defaults and its file.
// Of the updates only the configuration-mask bits are applied yet; the SLP update traces the
// message it got and leaves GNM in its state.
#include "gnm31UserCfg.h"

#include <stdlib.h>
#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm03HwStatus.h"

GnmUsrConfig g_UsrConfig;

namespace {

// Rows GPS, GLONASS, SBAS, QZSS, GALILEO, BEIDOU; switches autonomous, MS-based, MS-assisted,
// predicted ephemeris, self-assisted ephemeris.
const uint8_t k_DefaultConstellations[GNM_USR_NUM_CONSTELLATIONS][GNM_USR_CONSTELLATION_SWITCHES] =
    {
        {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 0},
        {1, 1, 1, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0},
};

void CopySlp(GnmSlpAddrEntry* out, const GnmSlpEntry& in) {
    out->u8_SimId = in.u8_SimId;
    memcpy(out->a_Address, in.a_Address, sizeof out->a_Address);
    out->u32_AddressType = in.u32_AddressType;
    out->u8_AddressLength = in.u8_AddressLength;
    out->u16_Port = in.u16_Port;
}

// Splits a white-list text ("addr;addr;...") into at most ten allocated address texts; an address
// of 256 characters or more is skipped, text after the last ';' ignored. False when an
// allocation failed (the texts taken so far stay in out, for the caller to free).
bool SplitWhiteList(const char* text, GnmEslpAddrList* out, size_t* count) {
    *count = 0;
    const size_t end = strnlen(text, sizeof(GnmEslpWhiteList::a_Addresses));
    size_t start = 0;
    for (size_t i = 0; i < end && *count < GNM_USR_ESLP_MAX_ADDRESSES; ++i) {
        if (text[i] != ';') continue;
        const size_t len = i - start;
        if (len <= GNM_USR_ESLP_MAX_ADDRESS_LEN) {
            char* address = static_cast<char*>(PORTICO_CALLOC(1, len + 1));
            if (address == nullptr) return false;
            memcpy(address, text + start, len);
            out->ap_Addresses[(*count)++] = address;
        }
        start = i + 1;
    }
    return true;
}

void FreeWhiteLists(GnmUserCfgReq* reply) {
    for (GnmEslpAddrList& list : reply->a_SimEslp)
        for (const char*& a : list.ap_Addresses) {
            free(const_cast<char*>(a));
            a = nullptr;
        }
}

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
    // A Fenrix30 has no GALILEO; a record read from the file is taken as it is.
    if (Gnm03_24IsFenrix30())
        memset(g_UsrConfig.a_Constellations[GNM_USR_ROW_GALILEO], 0,
               sizeof g_UsrConfig.a_Constellations[GNM_USR_ROW_GALILEO]);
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

void Gnm31_13GetUserCfg(uint32_t handle, GnmGetConfigCb p_Callback) {
    const GnmUsrConfig& r = g_UsrConfig;
    GnmUserCfgReq reply;
    memset(&reply, 0, sizeof reply);
    reply.u32_ConfigChangeMask = 0xFFFFFFFFu;
    reply.u32_ConfigMask = r.u32_ConfigMask;
    reply.u32_SectionMask = r.u32_SectionMask;
    reply.u32_SensitivityTtff = r.u16_SensitivityTtff;
    reply.u32_PowerPref = r.u16_PowerPref;
    reply.u32_SensitivityMode = r.u16_SensitivityMode;
    reply.u32_ColdStartMode = r.u16_ColdStartMode;
    reply.u16_NotificationTimeout = r.u16_NotificationTimeout;
    reply.u16_EarliestYear = r.u16_EarliestYear;
    if (r.u32_SectionMask & GNM_USR_SECTION_CONSTELLATION)
        memcpy(reply.a_Constellations, r.a_Constellations, sizeof reply.a_Constellations);
    bool ok = true;
    if (r.u32_SectionMask & GNM_USR_SECTION_SUPL) {
        reply.u32_SuplChangeMask = 0xFFFFFFFFu;
        reply.u32_SuplMask = r.u32_SuplMask;
        reply.u32_SuplSetMask = r.u32_SuplSetMask;
        reply.u32_SuplPrefPosMethod = r.u32_SuplPrefPosMethod;
        reply.u32_SuplMinReportInterval = r.u32_SuplMinReportInterval;
        reply.u32_SuplMaxReportInterval = r.u32_SuplMaxReportInterval;
        reply.u8_SuplUt2 = r.u8_SuplUt2;
        reply.u8_SuplUt3 = r.u8_SuplUt3;
        if (r.u32_SuplSetMask & GNM_USR_SUPL_SET_SIM_SLP)
            for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
                CopySlp(&reply.a_SimSlp[i], r.a_SimSlp[i]);
        if (r.u32_SuplSetMask & GNM_USR_SUPL_SET_SIM_ESLP) {
            for (uint32_t i = 0; i < GNM_USR_NUM_SIMS && ok; ++i) {
                reply.a_SimEslp[i].u8_SimId = r.a_SimEslp[i].u8_SimId;
                size_t count = 0;
                ok = SplitWhiteList(r.a_SimEslp[i].a_Addresses, &reply.a_SimEslp[i], &count);
                if (ok && count == 0) {
                    GNM_TRACE(LBS_OSA_SEV_ERROR,
                              "Gnm31_13 : No ESLP address available even though SUPLConfig set, "
                              "unsetting mask");
                    reply.u32_SuplSetMask &= ~uint32_t(GNM_USR_SUPL_SET_SIM_ESLP);
                }
            }
        }
    }
    if (r.u32_SectionMask & GNM_USR_SECTION_CP) {
        reply.u32_CpChangeMask = 0xFFFFFFFFu;
        reply.u32_CpMask = r.u32_CpMask;
    }
    if (r.u32_SectionMask & GNM_USR_SECTION_SENSORS)
        memcpy(reply.a_SensorAiding, r.a_SensorAiding, sizeof reply.a_SensorAiding);
    if (r.u32_ConfigMask & GNM_USR_CFG_POS_READY) {
        reply.a_PosReady[0] = r.u16_PosReadyMaxAge;
        reply.a_PosReady[1] = r.u16_PosReadyHorAcc;
        reply.a_PosReady[2] = r.u16_PosReadyVerAcc;
    }
    if (ok) {
        GNM_TRACE(LBS_OSA_SEV_INFO, " Gnm31_13 : User config returned via Get Config CB");
        p_Callback(handle, GNM_CFG_TYPE_USER, &reply);
    }
    FreeWhiteLists(&reply);
}

const AgpsFsmStateRow* Gnm31_11UpdateUserCfg(AgpsFsmObject* p_Obj) {
    const GnmSetUserCfgMsg* msg =
        static_cast<const GnmSetUserCfgMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_SET_USER_CONFIG"));
    if (msg == nullptr) return nullptr;
    GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm31_03 : Update received");
    // The MT-session bit (0x010) is not changed by an update.
    const uint32_t changed = msg->u32_ConfigChangeMask & 0xFEFu;
    g_UsrConfig.u32_ConfigMask =
        (g_UsrConfig.u32_ConfigMask & ~changed) | (msg->cfg.u32_ConfigMask & changed);
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm31_11UpdateUserCfg : groups and file not served yet");
    Gnm31_05SendUserCfgGnc(0);
    Gnm31_06SendUserCfgLsim();
    return nullptr;
}

const AgpsFsmStateRow* Gnm31_12UpdateSlpAddr(AgpsFsmObject* p_Obj) {
    Gnm01_PlaceholderHandler(p_Obj, "Gnm31_12UpdateSlpAddr", "GNM_SET_SLP_ADDR");
    return nullptr;
}

void Gnm31_05SendUserCfgGnc(uint8_t force) {
    (void)force;
    Gnm01_PlaceholderCall("Gnm31_05SendUserCfgGnc");
}

void Gnm31_06SendUserCfgLsim(void) {
    Gnm01_PlaceholderCall("Gnm31_06SendUserCfgLsim");
}

bool Gnm30_20GetConfigEle(uint32_t bits) {
    return (g_UsrConfig.u32_ConfigMask & bits) != 0;
}

uint8_t Gnm30_21GetMinMaxReportingIntvl(uint32_t* p_Min, uint32_t* p_Max) {
    if ((g_UsrConfig.u32_SuplMask & GNM_USR_SUPL_VER2) == 0 || p_Min == nullptr || p_Max == nullptr)
        return 0;
    *p_Min = g_UsrConfig.u32_SuplMinReportInterval;
    *p_Max = g_UsrConfig.u32_SuplMaxReportInterval;
    return 1;
}

uint8_t Gnm30_22UseSuplMoTrigService(void) {
    return (g_UsrConfig.u32_SuplMask & GNM_USR_SUPL_MO_TRIGGERED) != 0 ? 1 : 0;
}
