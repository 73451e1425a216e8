// LSIM's configuration handler, from LSIM's state table, and the user configuration it applies.
#include "lsim13config.h"

#include <cstring>

#include "lsim01main.h"
#include "lsim04cp.h"
#include "lsim09posp.h"
#include "lsim09supl.h"
#include "lsim16cbrp.h"
#include "lsim20molr.h"

GnmLsimUserCfg g_LsimUserConfig;
uint16_t g_LsimAsstReqMaskMsa[LSIM_NUM_AID_MASK_WORDS];
uint16_t g_LsimAsstReqMaskMsb[LSIM_NUM_AID_MASK_WORDS];
LsimSlpConfig vg_lsim_SlpConfig[GNM_LSIM_NUM_SIMS];
uint32_t g_LsimNotifTimeoutMs;

namespace {

// Text fields of a record need not be terminated: each is read within its own size.
template <size_t N>
int FieldLen(const char (&field)[N]) {
    return int(strnlen(field, N));
}

const char* YesNo(bool b) {
    return b ? "Y" : "N";
}
const char* TrueFalse(bool b) {
    return b ? "TRUE" : "FALSE";
}

constexpr uint32_t k_Mask1Gnss = 0x01u;
constexpr uint32_t k_Mask1Mt = 0x80u;

struct BitText {
    uint32_t bit;
    const char* text;
};
constexpr BitText k_CapabilityLines[] = {
    {GNM_LSIM_CAP_GNSS_ENABLED, " USRCFG : Setting GNSS Enabled to         : %s"},
    {GNM_LSIM_CAP_ECID, " USRCFG : Setting PosTech ECID to         : %s"},
    {GNM_LSIM_CAP_OTDOA, " USRCFG : Setting PosTech OTDOA to        : %s"},
    {GNM_LSIM_CAP_UP, " USRCFG : Setting UP Transport to         : %s"},
    {GNM_LSIM_CAP_CP, " USRCFG : Setting CP Transport to         : %s"},
    {GNM_LSIM_CAP_UP_PREFERRED, " USRCFG : Setting UP Preferred to         : %s"},
    {GNM_LSIM_CAP_MO, " USRCFG : Setting MO Allowed to           : %s"},
    {GNM_LSIM_CAP_MT, " USRCFG : Setting MT Allowed to           : %s"},
    {GNM_LSIM_CAP_CP_FTA, " USRCFG : Setting FTA to                  : %s"},
    {GNM_LSIM_CAP_MULTI_SESSION, " USRCFG : Setting SUPL MultiSession to    : %s"},
    {GNM_LSIM_CAP_SUPL_V2, " USRCFG : Setting SUPL V2 to             : %s"},
    {GNM_LSIM_CAP_LPP, " USRCFG : Setting SUPL V2 LPP to         : %s"},
    {GNM_LSIM_CAP_SHA1_OVERRIDE, " USRCFG : Setting SUPL V2 SHA1 Ovrd to   : %s"},
    {GNM_LSIM_CAP_TLS, " USRCFG : Setting TLS to                  : %s"},
    {GNM_LSIM_CAP_FREQ_AIDING, " USRCFG : Setting Freq Aiding to          : %s"},
    {GNM_LSIM_CAP_CP_SEMI_AUTO, " USRCFG : Setting CP MO Asst Req to       : %s"},
    {GNM_LSIM_CAP_WIFI_AIDING, " USRCFG : Setting WLAN Positioning to    : %s"},
    {GNM_LSIM_CAP_SNTP, " USRCFG : Setting SNTP Ref Time to        : %s"},
};

// Constellation words of a mask in the order they are traced.
struct MaskWord {
    uint32_t word;
    const char* name;
};
constexpr MaskWord k_TracedWords[] = {
    {LSIM_AID_MASK_GPS, "GPS    "},    {LSIM_AID_MASK_GLONASS, "GLONASS"},
    {LSIM_AID_MASK_BEIDOU, "BEIDOU "}, {LSIM_AID_MASK_GALILEO, "GALILEO"},
    {LSIM_AID_MASK_QZSS, "QZSS   "},   {LSIM_AID_MASK_SBAS, "SBAS   "},
};

void TraceMask(const char* kind, const uint16_t (&mask)[LSIM_NUM_AID_MASK_WORDS]) {
    const uint16_t common = mask[LSIM_AID_MASK_COMMON];
    LSIM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : %s Aid Request Mandatory Mask      ", kind);
    LSIM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : IONO Req Allowed     : %s", YesNo(common & 0x01));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Ref Pos Req Allowed  : %s", YesNo(common & 0x02));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Ref Time Req Allowed : %s", YesNo(common & 0x04));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : Constel  Alm Eph AcqA UtcM TimM Rti Aux DBit GrIo");
    for (const MaskWord& w : k_TracedWords) {
        const uint16_t m = mask[w.word];
        LSIM_TRACE(LBS_OSA_SEV_INFO, " PLTCFG : %s  %s   %s   %s    %s    %s    %s   %s   %s    %s",
                   w.name, YesNo(m & 0x0008), YesNo(m & 0x0020), YesNo(m & 0x0040),
                   YesNo(m & 0x0010), YesNo(m & 0x0100), YesNo(m & 0x0080), YesNo(m & 0x0200),
                   YesNo(m & 0x0400), YesNo(m & 0x0800));
    }
}

void ApplyPlatformConfig(const GnmLsimPltfmCfg* p_Cfg) {
    g_LsimAsstReqMaskMsa[LSIM_AID_MASK_COMMON] = p_Cfg->u16_MsaCommon;
    g_LsimAsstReqMaskMsb[LSIM_AID_MASK_COMMON] = p_Cfg->u16_MsbCommon;
    for (uint32_t i = 0; i < 6; ++i) {
        g_LsimAsstReqMaskMsa[i + 1] = p_Cfg->a_MsaItems[i];
        g_LsimAsstReqMaskMsb[i + 1] = p_Cfg->a_MsbItems[i];
    }
    char nvDir[sizeof p_Cfg->a_NvDir + 1];
    const int len = FieldLen(p_Cfg->a_NvDir);
    memcpy(nvDir, p_Cfg->a_NvDir, size_t(len));
    nvDir[len] = '\0';
    lsim16_01CbrpInit(nvDir);
    TraceMask("MSA", g_LsimAsstReqMaskMsa);
    TraceMask("MSB", g_LsimAsstReqMaskMsb);
}

void TraceServer(const char* kind, uint32_t sim, const GnmLsimServerEntry& e, uint16_t port) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %s%u SIM ID           : %d", kind, unsigned(sim),
               int(e.u8_SimId));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %s%u SLP Address      : %.*s", kind, unsigned(sim),
               FieldLen(e.a_Address), e.a_Address);
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %s%u SLP Port         : %u", kind, unsigned(sim),
               unsigned(port));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %s%u SLP Address Type : %d", kind, unsigned(sim),
               int(e.i32_AddressType));
}

bool ServerGiven(const GnmLsimServerEntry& e) {
    return e.i32_AddressType != 0 && e.a_Address[0] != '\0';
}

}  // namespace

const AgpsFsmStateRow* lsim13_01SetConfig(AgpsFsmObject* p_Obj) {
    LSIM_TRACE(LBS_OSA_SEV_INFO, "LSIM-MSC:GNM_LSIM_LSIM_CONFIG_IND --> LSIM");
    if (p_Obj == nullptr || p_Obj->p_MsgData == nullptr) return nullptr;
    GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Obj->p_MsgData);
    if (msg->p_UserCfg != nullptr) lsim13_04SetUserConfig(msg->p_UserCfg);
    if (msg->p_PltfmCfg != nullptr) ApplyPlatformConfig(msg->p_PltfmCfg);
    GnmLsim_FreeLsimConfig(msg);
    return nullptr;
}

void lsim13_04SetUserConfig(const GnmLsimUserCfg* p_Cfg) {
    const uint32_t heldMask = g_LsimUserConfig.u32_Capabilities;
    const uint32_t newMask = p_Cfg->u32_Capabilities;
    const bool gnssOff = (heldMask & k_Mask1Gnss) != 0 && (newMask & k_Mask1Gnss) == 0;
    const bool niOff = (heldMask & k_Mask1Mt) != 0 && (newMask & k_Mask1Mt) == 0;

    memcpy(&g_LsimUserConfig, p_Cfg, sizeof g_LsimUserConfig);
    GnmLsimUserCfg& cfg = g_LsimUserConfig;

    LSIM_TRACE(LBS_OSA_SEV_INFO, "============== LSIM User Configuration (0x%X) ==============",
               unsigned(cfg.u32_Capabilities));
    for (const BitText& line : k_CapabilityLines)
        LSIM_TRACE(LBS_OSA_SEV_DEBUG, line.text, TrueFalse(cfg.u32_Capabilities & line.bit));

    g_LsimNotifTimeoutMs = uint32_t(cfg.u16_NotificationTimeout) * 1000u;
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Notification Timeout    : %u s",
               unsigned(cfg.u16_NotificationTimeout));

    for (uint32_t i = 0; i < GNM_LSIM_NUM_SIMS; ++i) {
        const GnmLsimServerEntry& e = cfg.a_SimServers[i];
        if (!ServerGiven(e)) continue;
        LsimSlpConfig& slp = vg_lsim_SlpConfig[i];
        const size_t len = strnlen(e.a_Address, LSIM_SLP_ADDRESS_SIZE - 1);
        slp.v_SimId = e.u8_SimId;
        memcpy(slp.a_Address, e.a_Address, len);
        slp.a_Address[len] = '\0';
        slp.v_AddressType = e.i32_AddressType;
        slp.v_AddressLen = uint8_t(len);
        slp.v_Port = e.u16_Port != 0 ? e.u16_Port : uint16_t(LSIM_SLP_DEFAULT_PORT);
        TraceServer("SIM", i, e, slp.v_Port);
    }
    if (ServerGiven(cfg.wlanServer))
        TraceServer("WLAN", 0, cfg.wlanServer, cfg.wlanServer.u16_Port);

    if (cfg.i32_PrefPosMethod == 3) cfg.i32_PrefPosMethod = 2;
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Platform Version        : %.*s",
               FieldLen(cfg.a_PlatformVersion), cfg.a_PlatformVersion);
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Preferred Pos Method    : %d",
               int(cfg.i32_PrefPosMethod));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : UT2 Timeout             : %u", unsigned(cfg.u8_Ut2));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : UT3 Timeout             : %u", unsigned(cfg.u8_Ut3));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Min Reporting Interval  : %d",
               int(cfg.i32_MinReportInterval));
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Max Reporting Interval  : %d",
               int(cfg.i32_MaxReportInterval));
    for (const GnmLsimWhiteList& list : cfg.a_WhiteLists)
        for (uint32_t a = 0; a < GNM_LSIM_ESLP_ADDRESSES; ++a)
            if (list.a_Addresses[a][0] != '\0')
                LSIM_TRACE(
                    LBS_OSA_SEV_INFO, " USRCFG : SIMID : %d ESLP Whitelist Address [%d]     : %.*s",
                    int(list.u8_SimId), int(a), FieldLen(list.a_Addresses[a]), list.a_Addresses[a]);
    static const char* const k_Constellations[6] = {"GPS    ", "GLONASS", "SBAS   ",
                                                    "QZSS   ", "GALILEO", "BEIDOU "};
    LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Constel  Auto  Msb   Msa PredEph SaEph ");
    for (uint32_t c = 0; c < 6; ++c) {
        const uint8_t* f = cfg.a_Constellations[c];
        LSIM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %s  %s     %s     %s     %s     %s",
                   k_Constellations[c], YesNo(f[0]), YesNo(f[1]), YesNo(f[2]), YesNo(f[3]),
                   YesNo(f[4]));
    }

    lsim13_02SuplConfig();

    // Emergency sessions survive both switch-offs.
    if (niOff) {
        lsim1_40CloseCpNiSessions(LSIM_CLOSE_NON_EMERGENCY);
        lsim1_41CloseSuplSessions(LSIM_POSP_CLOSE_NON_EMERGENCY);
    }
    if (gnssOff) {
        lsim1_40CloseCpNiSessions(LSIM_CLOSE_NON_EMERGENCY);
        lsim20_13CloseCpMoSessions();
        lsim1_44ClosePospSessions(LSIM_POSP_CLOSE_NON_EMERGENCY);
        lsim1_41CloseSuplSessions(LSIM_POSP_CLOSE_NON_EMERGENCY);
    }
}

void lsim13_11InitAidReqMasks(void) {
    memset(g_LsimAsstReqMaskMsa, 0, sizeof g_LsimAsstReqMaskMsa);
    memset(g_LsimAsstReqMaskMsb, 0, sizeof g_LsimAsstReqMaskMsb);
    // Only the low byte of the common word is written.
    reinterpret_cast<uint8_t*>(&g_LsimAsstReqMaskMsa[LSIM_AID_MASK_COMMON])[0] = 0x04;
    reinterpret_cast<uint8_t*>(&g_LsimAsstReqMaskMsb[LSIM_AID_MASK_COMMON])[0] = 0x06;
    g_LsimAsstReqMaskMsa[LSIM_AID_MASK_GPS] = 0x0040;
    g_LsimAsstReqMaskMsa[LSIM_AID_MASK_GLONASS] = 0x0050;
    g_LsimAsstReqMaskMsa[LSIM_AID_MASK_BEIDOU] = 0x0040;
    g_LsimAsstReqMaskMsb[LSIM_AID_MASK_GPS] = 0x0021;
    g_LsimAsstReqMaskMsb[LSIM_AID_MASK_GLONASS] = 0x0231;
    g_LsimAsstReqMaskMsb[LSIM_AID_MASK_BEIDOU] = 0x0021;
}

void lsim13_02SuplConfig(void) {}

bool lsim13_07CheckAssistedSupport(void) {
    for (const auto& entry : g_LsimUserConfig.a_Constellations)
        if (entry[1] != 0 || entry[2] != 0) return true;
    return false;
}
