// User configuration: the record, its defaults, its file, its updates and its reply, and what the
// chip and LSIM are told of it.
#include "gnm30Config.h"
#include "gnm31UserCfg.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "GnmHandlers.h"
#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm03HwStatus.h"
#include "gnm07ZxSend.h"
#include "gnm35ChipCfg.h"

GnmUsrConfig g_UsrConfig;

namespace {

// Rows GPS, GLONASS, SBAS, QZSS, GALILEO, BEIDOU; switches autonomous, MS-based, MS-assisted,
// predicted ephemeris, self-assisted ephemeris.
const uint8_t k_DefaultConstellations[GNM_USR_NUM_CONSTELLATIONS][GNM_USR_CONSTELLATION_SWITCHES] =
    {
        {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 0},
        {1, 1, 1, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0},
};
const char* const k_RowNames[GNM_USR_NUM_CONSTELLATIONS] = {"GPS",  "GLONASS", "SBAS",
                                                            "QZSS", "GALILEO", "BEIDOU"};
// Constellation mask bit of each row in the chip's constellation message.
const uint16_t k_RowChipBits[GNM_USR_NUM_CONSTELLATIONS] = {0x01, 0x20, 0x04, 0x10, 0x02, 0x40};

// Configuration bits an update may change (MT sessions only come from the file).
const uint32_t k_UpdatableConfigBits = 0xFEFu;

// Writes the record to its file once it has been loaded. Until the first revision report it is
// all zero: stored then, that image would replace the stored configuration, which the load
// would then refuse for its version and replace by the defaults. A change made before the load
// is overwritten by the load in any case.
void StoreLoadedRecord() {
    if (strncmp(g_UsrConfig.a_Version, g_Config_Ver, sizeof g_UsrConfig.a_Version) != 0) return;
    Gnm36_11StoreUserCfg();
}

void CopySlp(GnmSlpAddrEntry* out, const GnmSlpEntry& in) {
    out->u8_SimId = in.u8_SimId;
    memcpy(out->a_Address, in.a_Address, sizeof out->a_Address);
    out->u32_AddressType = in.u32_AddressType;
    out->u8_AddressLength = in.u8_AddressLength;
    out->u16_Port = in.u16_Port;
}

// Sets the stored address to the first length bytes of the given one; the rest of the field is
// cleared, so that no part of an older, longer address remains.
void SetAddress(GnmSlpEntry* p_Entry, const char* p_Address, uint8_t length) {
    memset(p_Entry->a_Address, 0, sizeof p_Entry->a_Address);
    memcpy(p_Entry->a_Address, p_Address, length);
    p_Entry->u8_AddressLength = length;
}

uint16_t PortOrDefault(uint16_t port) {
    return port != 0 ? port : uint16_t(GNM_USR_DEFAULT_SLP_PORT);
}

// An SLP entry of an update: the address only when type and length are both given, the port in
// every case.
void ApplySlpEntry(GnmSlpEntry* p_Entry, const GnmSlpEntry& req) {
    if (req.u32_AddressType != 0 && req.u8_AddressLength != 0) {
        p_Entry->u8_SimId = req.u8_SimId;
        p_Entry->u32_AddressType = req.u32_AddressType;
        SetAddress(p_Entry, req.a_Address, req.u8_AddressLength);
    }
    p_Entry->u16_Port = PortOrDefault(req.u16_Port);
}

void ApplyWhiteListText(GnmEslpWhiteList* p_List, const GnmEslpWhiteList& req) {
    const size_t n = strnlen(req.a_Addresses, sizeof req.a_Addresses - 1);
    memset(p_List->a_Addresses, 0, sizeof p_List->a_Addresses);
    memcpy(p_List->a_Addresses, req.a_Addresses, n);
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

void ClearFenrix30Items(GnmUsrConfig* p_Cfg) {
    p_Cfg->u32_ConfigMask &=
        ~uint32_t(GNM_USR_CFG_WIFI_AIDING | GNM_USR_CFG_SNTP | GNM_USR_CFG_SENSORS);
    memset(p_Cfg->a_Constellations[GNM_USR_ROW_GALILEO], 0,
           sizeof p_Cfg->a_Constellations[GNM_USR_ROW_GALILEO]);
    memset(p_Cfg->a_SensorAiding, 0, sizeof p_Cfg->a_SensorAiding);
}

// The SUPL group of an update.
void ApplySupl(GnmUsrConfig* r, const GnmSetUserCfgMsg& msg) {
    const GnmUsrConfig& q = msg.cfg;
    for (uint32_t bit = 0x01; bit <= 0x80; bit <<= 1)
        if (msg.u32_SuplChangeMask & bit)
            r->u32_SuplMask = (r->u32_SuplMask & ~bit) | (q.u32_SuplMask & bit);
    const uint32_t set = q.u32_SuplSetMask;
    r->u32_SuplSetMask |= set & 0x7Fu;
    if (set & GNM_USR_SUPL_SET_POS_METHOD) r->u32_SuplPrefPosMethod = q.u32_SuplPrefPosMethod;
    if (set & GNM_USR_SUPL_SET_REPORT_INTERVALS) {
        r->u32_SuplMinReportInterval = q.u32_SuplMinReportInterval;
        r->u32_SuplMaxReportInterval = q.u32_SuplMaxReportInterval;
    }
    if (set & GNM_USR_SUPL_SET_UT_TIMERS) {
        r->u8_SuplUt2 = q.u8_SuplUt2;
        r->u8_SuplUt3 = q.u8_SuplUt3;
    }
    if (set & GNM_USR_SUPL_SET_SIM_SLP)
        for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
            ApplySlpEntry(&r->a_SimSlp[i], q.a_SimSlp[i]);
    if (set & GNM_USR_SUPL_SET_SIM_ESLP)
        for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
            ApplyWhiteListText(&r->a_SimEslp[i], q.a_SimEslp[i]);
    if (set & GNM_USR_SUPL_SET_WLAN_SLP) ApplySlpEntry(&r->wlanSlp, q.wlanSlp);
    if (set & GNM_USR_SUPL_SET_WLAN_ESLP) {
        ApplyWhiteListText(&r->wlanEslp, q.wlanEslp);
        r->wlanEslp.u8_SimId = q.wlanEslp.u8_SimId;
    }
}

void ApplyUpdate(GnmUsrConfig* r, const GnmSetUserCfgMsg& msg) {
    const GnmUsrConfig& q = msg.cfg;
    const uint32_t change = msg.u32_ConfigChangeMask & k_UpdatableConfigBits;
    r->u32_ConfigMask = (r->u32_ConfigMask & ~change) | (q.u32_ConfigMask & change);
    const uint32_t sections = q.u32_SectionMask;
    r->u32_SectionMask |= sections & 0x3FFu;
    if (sections & GNM_USR_SECTION_TTFF) r->u16_SensitivityTtff = q.u16_SensitivityTtff;
    if (sections & GNM_USR_SECTION_POWER) r->u16_PowerPref = q.u16_PowerPref;
    if (sections & GNM_USR_SECTION_SENS_MODE) r->u16_SensitivityMode = q.u16_SensitivityMode;
    if (sections & GNM_USR_SECTION_COLD_START)
        r->u16_ColdStartMode = q.u16_ColdStartMode < 8 ? q.u16_ColdStartMode : 0;
    if (sections & GNM_USR_SECTION_NOTIF_TIMEOUT)
        r->u16_NotificationTimeout = q.u16_NotificationTimeout;
    if (sections & GNM_USR_SECTION_EARLIEST_YEAR) r->u16_EarliestYear = q.u16_EarliestYear;
    if (sections & GNM_USR_SECTION_CONSTELLATION)
        memcpy(r->a_Constellations, q.a_Constellations, sizeof r->a_Constellations);
    if (sections & GNM_USR_SECTION_SUPL) ApplySupl(r, msg);
    if (sections & GNM_USR_SECTION_CP) {
        const uint32_t cp = msg.u32_CpChangeMask & (GNM_USR_CP_SEMI_AUTO | GNM_USR_CP_FTA);
        r->u32_CpMask = (r->u32_CpMask & ~cp) | (q.u32_CpMask & cp);
    }
    if (sections & GNM_USR_SECTION_SENSORS)
        memcpy(r->a_SensorAiding, q.a_SensorAiding, sizeof r->a_SensorAiding);
    if (q.u32_ConfigMask & GNM_USR_CFG_POS_READY) {
        r->u16_PosReadyMaxAge = q.u16_PosReadyMaxAge;
        r->u16_PosReadyHorAcc = q.u16_PosReadyHorAcc;
        r->u16_PosReadyVerAcc = q.u16_PosReadyVerAcc;
    }
    if (Gnm03_24IsFenrix30()) ClearFenrix30Items(r);
}

// Tells the chip to forget its stored position data ('A' 'r', kind 'C', no items).
void SendClearPositionData(void) {
    uint8_t hdr[3] = {'A', 'r', 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    const uint8_t rec[4] = {'C', 0, 0, 0};
    Gnm07_06EncodeNSend(hdr, rec, "CLEAR POSN DATA");
}

// Names of the enumerations as printed; a value outside the list is shown by its number.
const char* EnumName(const char* const* names, size_t count, uint32_t value, char* buf,
                     size_t size) {
    if (value < count) return names[value];
    snprintf(buf, size, "UNKNOWN (%u)", value);
    return buf;
}

const char* TrueFalse(bool v) {
    return v ? "TRUE" : "FALSE";
}

void PrintSlp(const char* p_Name, const GnmSlpEntry& e) {
    GNM_TRACE(LBS_OSA_SEV_INFO,
              " USRCFG : %s :: SUPL SIM Id: %u, SLPAddrType %u, PortNum %u, SLPAddrLen %u", p_Name,
              unsigned(e.u8_SimId), unsigned(e.u32_AddressType), unsigned(e.u16_Port),
              unsigned(e.u8_AddressLength));
    const size_t n = strnlen(e.a_Address, sizeof e.a_Address);
    if (n > 0 && n < sizeof e.a_Address)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %s :: SUPL SLP Address = %s ", p_Name, e.a_Address);
}

unsigned CountWhiteListed(const GnmEslpWhiteList& l) {
    unsigned n = 0;
    const size_t end = strnlen(l.a_Addresses, sizeof l.a_Addresses);
    for (size_t i = 0; i < end; ++i) n += l.a_Addresses[i] == ';';
    return n;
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

void Gnm31_02JoinWhiteList(const GnmEslpAddrList* p_List, char p_Text[GNM_USR_ESLP_TEXT_LEN]) {
    memset(p_Text, 0, GNM_USR_ESLP_TEXT_LEN);
    size_t used = 0;
    for (const char* address : p_List->ap_Addresses) {
        if (address == nullptr) continue;
        const size_t len = strnlen(address, 256);
        // Each address takes its ';' too; the text keeps room for its terminating zero.
        if (len + used > GNM_USR_ESLP_TEXT_LEN - 2) continue;
        memcpy(p_Text + used, address, len);
        used += len;
        p_Text[used++] = ';';
    }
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
    static const char* const k_Ttff[] = {"SENSITIVITY_TTFF_BALANCE", "SENSITIVITY_TTFF_FASTER",
                                         "SENSITIVITY_TTFF_SENSITIVE"};
    static const char* const k_SensMode[] = {"SENSITIVITY_MODE_HIGH", "SENSITIVITY_MODE_NORMAL",
                                             "SENSITIVITY_MODE_DYNAMIC"};
    static const char* const k_Power[] = {"POWER_PERF_DEFAULT", "POWER_PERF_HI_PERF",
                                          "POWER_PERF_LO_POW"};
    static const char* const k_ColdStart[] = {
        "COLD_START_DEFAULT", "COLD_START_FIRST_ONLY", "COLD_START_ALWAYS", "WARM_START_ALWAYS",
        "HOT_START_ALWAYS",   "FACT_START_ALWAYS",     "HOST_START_ALWAYS", "VHOT_START_ALWAYS"};
    static const char* const k_PosMethod[] = {"PREF_POS_METH_NONE", "PREF_POS_METH_ASSISTED",
                                              "PREF_POS_METH_BASED"};
    static const struct {
        uint32_t bit;
        const char* label;
    } k_ConfigBits[] =
        {
            {0x001, "User Plane Allowed"},
            {0x002, "Control Plane Allowed"},
            {0x004, "UserPlane preferred to CntrlPlane"},
            {0x008, "MO/SI sessions Allowed"},
            {0x020, "Frequency Aiding Allowed"},
            {0x040, "Wi-Fi Aiding Allowed"},
            {0x080, "SNTP Ref Time Aiding Allowed"},
            {0x100, "Sensors Aiding Allowed"},
            {0x200, "GNSS to be hot start ready"},
            {0x400, "GNSS to have position ready"},
            {0x800, "GNSS Enabled"},
        },
      k_SectionBits[] =
          {
              {0x010, "Set Constellation Config"},
              {0x020, "Set SUPL Configuration"},
              {0x040, "Set CP Configuration"},
              {0x080, "Set Sensors configuration"},
          },
      k_SuplBits[] =
          {
              {0x01, "SUPL Multi Session Allowed"}, {0x02, "SUPL Secure Conn (TLS) Enabled"},
              {0x04, "SUPL Pos Tech ECID Allowed"}, {0x08, "SUPL Pos Tech OTDOA Allowed"},
              {0x10, "SUPL Ver 2 Supported"},       {0x20, "SUPL LPP PDUs Supported"},
              {0x40, "SUPL Ver 2 SHA1 Override"},   {0x80, "SUPL Ver 2 MO Triggered Service"},
          },
      k_SuplSetBits[] =
          {
              {0x01, "SUPL Set Prefered Pos Method"}, {0x02, "SUPL Ver 2 Set Rep Interval"},
              {0x04, "SUPL Set Server Config"},       {0x08, "SUPL Set ESLP WhiteList"},
              {0x40, "SUPL Set UT Timers"},
          },
      k_CpBits[] = {
          {0x1, "CP Semi Auto positioning session"},
          {0x2, "CP Fine Time Assistance"},
      };
    static const char* const k_Sensors[] = {"Accelerometer", "Gyrometer", "Magnetometer",
                                            "Pressure Sensor", "Temperature Sensor"};

    const GnmUsrConfig& r = g_UsrConfig;
    char buf[32];
    GNM_TRACE(
        LBS_OSA_SEV_INFO,
        "==========================User Configuration %s ==========================", p_Label);
    if (strnlen(r.a_Version, GNM_CFG_VERSION_LEN) < GNM_CFG_VERSION_LEN)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Version = %s ", r.a_Version);
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : ConfigMask %X Config2Mask = %X", r.u32_ConfigMask,
              r.u32_SectionMask);
    for (const auto& b : k_ConfigBits)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-35s : %s", b.label,
                  TrueFalse(r.u32_ConfigMask & b.bit));
    for (const auto& b : k_SectionBits)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-35s : %s", b.label,
                  TrueFalse(r.u32_SectionMask & b.bit));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Sensitivity TTFF : %s",
              EnumName(k_Ttff, 3, r.u16_SensitivityTtff, buf, sizeof buf));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Sensitivity Mode : %s",
              EnumName(k_SensMode, 3, r.u16_SensitivityMode, buf, sizeof buf));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Power Preference : %s",
              EnumName(k_Power, 3, r.u16_PowerPref, buf, sizeof buf));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Cold Start Mode  : %s",
              EnumName(k_ColdStart, 8, r.u16_ColdStartMode, buf, sizeof buf));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Notification Timeout : %u",
              unsigned(r.u16_NotificationTimeout));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Earliest Scenario Year : %u",
              unsigned(r.u16_EarliestYear));
    GNM_TRACE(LBS_OSA_SEV_DEBUG, " USRCFG : Position Ready :");
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : Max Age %u, Hor Acc %u, Ver Acc %u",
              unsigned(r.u16_PosReadyMaxAge), unsigned(r.u16_PosReadyHorAcc),
              unsigned(r.u16_PosReadyVerAcc));
    GNM_TRACE(LBS_OSA_SEV_INFO,
              " USRCFG : Constellation : Autonomous Based Assisted PredictedEph SelfAssistEph");
    for (uint32_t row = 0; row < GNM_USR_NUM_CONSTELLATIONS; ++row) {
        const uint8_t* s = r.a_Constellations[row];
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-13s : %s %s %s %s %s", k_RowNames[row],
                  s[0] ? "Y" : "N", s[1] ? "Y" : "N", s[2] ? "Y" : "N", s[3] ? "Y" : "N",
                  s[4] ? "Y" : "N");
    }
    for (const auto& b : k_SuplBits)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-35s : %s", b.label,
                  TrueFalse(r.u32_SuplMask & b.bit));
    for (const auto& b : k_SuplSetBits)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-35s : %s", b.label,
                  TrueFalse(r.u32_SuplSetMask & b.bit));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : SUPL Pref Pos Method : %s",
              EnumName(k_PosMethod, 3, r.u32_SuplPrefPosMethod, buf, sizeof buf));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : SUPL Rep Interval Min %u, Max %u",
              unsigned(r.u32_SuplMinReportInterval), unsigned(r.u32_SuplMaxReportInterval));
    GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : SUPL UT2 %u, UT3 %u", unsigned(r.u8_SuplUt2),
              unsigned(r.u8_SuplUt3));
    for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i) {
        char name[8];
        snprintf(name, sizeof name, "SIM%u", unsigned(i + 1));
        PrintSlp(name, r.a_SimSlp[i]);
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : SIM%d :: SUPL Num Of ESLP = %u ", int(i + 1),
                  CountWhiteListed(r.a_SimEslp[i]));
    }
    PrintSlp("WLAN", r.wlanSlp);
    for (const auto& b : k_CpBits)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-35s : %s", b.label,
                  TrueFalse(r.u32_CpMask & b.bit));
    for (uint32_t i = 0; i < 5; ++i)
        GNM_TRACE(LBS_OSA_SEV_INFO, " USRCFG : %-35s : %s", k_Sensors[i],
                  TrueFalse(r.a_SensorAiding[i] != 0));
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
    ApplyUpdate(&g_UsrConfig, *msg);
    Gnm31_05SendUserCfgGnc(0);
    Gnm31_06SendUserCfgLsim();
    Gnm31_00PrintUsrCfg("UPDATED");
    if (msg->u8_Store == 1) StoreLoadedRecord();
    return nullptr;
}

const AgpsFsmStateRow* Gnm31_12UpdateSlpAddr(AgpsFsmObject* p_Obj) {
    const GnmSetSlpAddrMsg* msg =
        static_cast<const GnmSetSlpAddrMsg*>(Gnm01_HandlerEntry(p_Obj, "GNM_SET_SLP_ADDR"));
    if (msg == nullptr) return nullptr;
    Gnm31_04HandleSlpConfig(&msg->slp);
    return nullptr;
}

void Gnm31_04HandleSlpConfig(const GnmSlpAddrEntry* p_Slp) {
    GnmUsrConfig& r = g_UsrConfig;
    GnmSlpEntry* target = nullptr;
    if (p_Slp->u8_SimId == GNM_USR_WLAN_SIM_ID) {
        target = &r.wlanSlp;
    } else {
        for (GnmSlpEntry& e : r.a_SimSlp)
            if (e.u8_SimId == p_Slp->u8_SimId) {
                target = &e;
                break;
            }
        if (target == nullptr)
            for (GnmSlpEntry& e : r.a_SimSlp)
                if (e.u8_SimId == GNM_USR_WLAN_SIM_ID) {
                    target = &e;
                    break;
                }
    }
    if (target == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "%s: SLP Info can't be updated for Sim Id %d",
                  "Gnm31_12UpdateSlpAddr", int(p_Slp->u8_SimId));
        return;
    }
    const uint16_t port = PortOrDefault(p_Slp->u16_Port);
    if (strncmp(target->a_Address, p_Slp->a_Address, sizeof target->a_Address) == 0 &&
        target->u32_AddressType == p_Slp->u32_AddressType && target->u16_Port == port) {
        GNM_TRACE(LBS_OSA_SEV_INFO, "Gnm31_04 : No change to SLP information. Ignoring update");
        return;
    }
    target->u8_SimId = p_Slp->u8_SimId;
    target->u32_AddressType = p_Slp->u32_AddressType;
    SetAddress(target, p_Slp->a_Address, p_Slp->u8_AddressLength);
    target->u16_Port = port;
    Gnm31_06SendUserCfgLsim();
    StoreLoadedRecord();
    Gnm31_00PrintUsrCfg("UPDATED");
}

uint8_t Gnm31_03ChipStartMode(uint16_t coldStartMode) {
    static const uint8_t k_Map[8] = {0, 0, 2, 3, 5, 1, 4, 6};
    return coldStartMode < 8 ? k_Map[coldStartMode] : 5;
}

void Gnm31_05SendUserCfgGnc(uint8_t force) {
    if (force != 1 && Gnm30_32IsInitOrReset()) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm31_05: GNC initialization not complete");
        return;
    }
    const GnmUsrConfig& r = g_UsrConfig;
    const bool posReady = (r.u32_ConfigMask & GNM_USR_CFG_POS_READY) != 0;
    const GnmPosReadyValues values = {r.u16_PosReadyMaxAge, r.u16_PosReadyHorAcc,
                                      r.u16_PosReadyVerAcc};
    Gnm35_20SendCBckGrndPosCfg(3, (r.u32_ConfigMask & GNM_USR_CFG_HOT_START_READY) ? 1 : 0,
                               posReady ? 1 : 0, posReady ? &values : nullptr);
    Gnm35_24SendCSensCfg(uint8_t(r.u16_SensitivityMode), uint8_t(r.u16_SensitivityTtff));
    uint16_t mask = 0;
    for (uint32_t row = 0; row < GNM_USR_NUM_CONSTELLATIONS; ++row)
        if (r.a_Constellations[row][1] != 0 || r.a_Constellations[row][2] != 0)
            mask |= k_RowChipBits[row];
    Gnm35_21SendCConstCfg(mask);
    Gnm35_25SendCPowerPrefCfg(uint8_t(r.u16_PowerPref), 1);
    if (r.u16_ColdStartMode == 1)
        SendClearPositionData();
    else
        Gnm35_26SendCStrtModeCfg(Gnm31_03ChipStartMode(r.u16_ColdStartMode));
}

void Gnm31_07BuildLsimUserCfg(const GnmUsrConfig* p_Cfg, GnmLsimUserCfg* p_Out) {
    const GnmUsrConfig& r = *p_Cfg;
    memset(p_Out, 0, sizeof *p_Out);
    auto server = [](GnmLsimServerEntry* out, const GnmSlpEntry& in) {
        if (in.u32_AddressType < 1 || in.u32_AddressType > 3) return;
        out->i32_AddressType = int32_t(in.u32_AddressType);
        memcpy(out->a_Address, in.a_Address, in.u8_AddressLength);
        out->u16_Port = in.u16_Port;
    };
    for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i) {
        p_Out->a_SimServers[i].u8_SimId = r.a_SimSlp[i].u8_SimId;
        server(&p_Out->a_SimServers[i], r.a_SimSlp[i]);
    }
    p_Out->wlanServer.u8_SimId = GNM_USR_WLAN_SIM_ID;
    server(&p_Out->wlanServer, r.wlanSlp);
    snprintf(p_Out->a_PlatformVersion, sizeof p_Out->a_PlatformVersion,
             "Arvex GNSS HSW version %s.%s", GNM_SW_VERSION_MAJOR, GNM_SW_VERSION_MINOR);
    p_Out->i32_PrefPosMethod = r.u32_SuplPrefPosMethod <= 2 ? int32_t(r.u32_SuplPrefPosMethod) : 3;
    const bool supl = (r.u32_SectionMask & GNM_USR_SECTION_SUPL) != 0;
    if (supl && (r.u32_SuplSetMask & GNM_USR_SUPL_SET_UT_TIMERS)) {
        p_Out->u8_Ut2 = r.u8_SuplUt2;
        p_Out->u8_Ut3 = r.u8_SuplUt3;
    }
    if (supl && (r.u32_SuplSetMask & GNM_USR_SUPL_SET_REPORT_INTERVALS)) {
        p_Out->i32_MinReportInterval = int32_t(r.u32_SuplMinReportInterval);
        p_Out->i32_MaxReportInterval = int32_t(r.u32_SuplMaxReportInterval);
    }
    for (uint32_t i = 0; i < GNM_USR_NUM_SIMS; ++i)
        p_Out->a_WhiteLists[i].u8_SimId = r.a_SimEslp[i].u8_SimId;

    const uint32_t cfg = r.u32_ConfigMask;
    const bool up = (cfg & GNM_USR_CFG_UP) != 0;
    const bool cpSection = (r.u32_SectionMask & GNM_USR_SECTION_CP) != 0;
    const struct {
        bool on;
        uint32_t bit;
    } caps[] = {
        {(cfg & GNM_USR_CFG_GNSS_ENABLED) != 0, GNM_LSIM_CAP_GNSS_ENABLED},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_ECID), GNM_LSIM_CAP_ECID},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_OTDOA), GNM_LSIM_CAP_OTDOA},
        {up, GNM_LSIM_CAP_UP},
        {(cfg & GNM_USR_CFG_CP) != 0, GNM_LSIM_CAP_CP},
        {(cfg & GNM_USR_CFG_UP_PREFERRED) != 0, GNM_LSIM_CAP_UP_PREFERRED},
        {(cfg & GNM_USR_CFG_MO) != 0, GNM_LSIM_CAP_MO},
        {(cfg & GNM_USR_CFG_MT) != 0, GNM_LSIM_CAP_MT},
        {cpSection && (r.u32_CpMask & GNM_USR_CP_FTA), GNM_LSIM_CAP_CP_FTA},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_MULTI_SESSION), GNM_LSIM_CAP_MULTI_SESSION},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_V2), GNM_LSIM_CAP_SUPL_V2},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_LPP), GNM_LSIM_CAP_LPP},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_SHA1_OVERRIDE), GNM_LSIM_CAP_SHA1_OVERRIDE},
        {up && (r.u32_SuplMask & GNM_USR_SUPL_TLS), GNM_LSIM_CAP_TLS},
        {(cfg & GNM_USR_CFG_FREQ_AIDING) != 0, GNM_LSIM_CAP_FREQ_AIDING},
        {cpSection && (r.u32_CpMask & GNM_USR_CP_SEMI_AUTO), GNM_LSIM_CAP_CP_SEMI_AUTO},
        {(cfg & GNM_USR_CFG_WIFI_AIDING) != 0, GNM_LSIM_CAP_WIFI_AIDING},
        {(cfg & GNM_USR_CFG_SNTP) != 0, GNM_LSIM_CAP_SNTP},
    };
    for (const auto& c : caps)
        if (c.on) p_Out->u32_Capabilities |= c.bit;
    if (r.u32_SectionMask & GNM_USR_SECTION_NOTIF_TIMEOUT)
        p_Out->u16_NotificationTimeout = r.u16_NotificationTimeout;
    memcpy(p_Out->a_Constellations, r.a_Constellations, sizeof p_Out->a_Constellations);
}

void Gnm31_06SendUserCfgLsim(void) {
    GnmLsimUserCfg* rec = static_cast<GnmLsimUserCfg*>(PORTICO_CALLOC(1, sizeof(GnmLsimUserCfg)));
    if (rec == nullptr) return;
    Gnm31_07BuildLsimUserCfg(&g_UsrConfig, rec);
    Gnm30_30PostLsimConfig(rec, nullptr);
}
