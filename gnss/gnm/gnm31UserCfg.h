#pragma once
// The user configuration record, also the image of "/etc/gnss/GNSSUser.cfg" (little-endian).
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "GnmMsgList.h"
#include "gnm30Config.h"
#include "gnm36CfgFile.h"

#define GNM_USR_NUM_SIMS 4u
#define GNM_USR_NUM_CONSTELLATIONS 6u
#define GNM_USR_ROW_GALILEO 4u  // rows GPS, GLONASS, SBAS, QZSS, GALILEO, BEIDOU
#define GNM_USR_CONSTELLATION_SWITCHES 5u

typedef struct GnmSlpEntry {
    uint8_t u8_SimId;
    uint8_t a_Reserved1[3];
    char a_Address[256];
    uint32_t u32_AddressType;
    uint8_t u8_AddressLength;
    uint8_t u8_Reserved2;
    uint16_t u16_Port;
    uint8_t a_Reserved3[4];
} GnmSlpEntry;
static_assert(sizeof(GnmSlpEntry) == 272, "SLP entry is 272 bytes");

typedef struct GnmEslpWhiteList {
    uint8_t u8_SimId;
    uint8_t a_Reserved[3];
    char a_Addresses[2560];
} GnmEslpWhiteList;
static_assert(sizeof(GnmEslpWhiteList) == 2564, "ESLP white list is 2564 bytes");

typedef struct GnmUsrConfig {
    char a_Version[GNM_CFG_VERSION_LEN];
    uint32_t u32_ConfigMask;
    uint32_t u32_SectionMask;
    uint16_t u16_SensitivityTtff;
    uint16_t u16_SensitivityMode;
    uint16_t u16_PowerPref;
    uint16_t u16_ColdStartMode;
    uint16_t u16_EarliestYear;
    uint8_t a_Reserved1[2];
    uint8_t a_Constellations[GNM_USR_NUM_CONSTELLATIONS][GNM_USR_CONSTELLATION_SWITCHES];
    uint8_t a_Reserved2[2];
    uint32_t u32_SuplMask;
    uint32_t u32_SuplSetMask;
    uint32_t u32_SuplPrefPosMethod;
    uint32_t u32_SuplMinReportInterval;
    uint32_t u32_SuplMaxReportInterval;
    GnmSlpEntry a_SimSlp[GNM_USR_NUM_SIMS];
    GnmEslpWhiteList a_SimEslp[GNM_USR_NUM_SIMS];
    GnmSlpEntry wlanSlp;
    GnmEslpWhiteList wlanEslp;
    uint8_t u8_SuplUt2;
    uint8_t u8_SuplUt3;
    uint16_t u16_NotificationTimeout;
    uint32_t u32_CpMask;
    uint8_t a_SensorAiding[8];
    uint16_t u16_PosReadyMaxAge;
    uint16_t u16_PosReadyHorAcc;
    uint16_t u16_PosReadyVerAcc;
    uint8_t a_Reserved3[2];
    uint32_t u32_Checksum;
} GnmUsrConfig;
static_assert(sizeof(GnmUsrConfig) == GNM_USER_CFG_SIZE, "user configuration file size");
static_assert(offsetof(GnmUsrConfig, a_Constellations) == 32, "constellation table");
static_assert(offsetof(GnmUsrConfig, u32_SuplMask) == 64, "SUPL mask");
static_assert(offsetof(GnmUsrConfig, a_SimSlp) == 84, "SIM SLP entries");
static_assert(offsetof(GnmUsrConfig, a_SimEslp) == 1172, "SIM white lists");
static_assert(offsetof(GnmUsrConfig, wlanSlp) == 11428, "WLAN SLP entry");
static_assert(offsetof(GnmUsrConfig, wlanEslp) == 11700, "WLAN white list");
static_assert(offsetof(GnmUsrConfig, u8_SuplUt2) == 14264, "UT timers");
static_assert(offsetof(GnmUsrConfig, u32_CpMask) == 14268, "control-plane mask");
static_assert(offsetof(GnmUsrConfig, a_SensorAiding) == 14272, "sensor switches");
static_assert(offsetof(GnmUsrConfig, u16_PosReadyMaxAge) == 14280, "position ready");
static_assert(offsetof(GnmUsrConfig, u32_Checksum) == 14288, "checksum word");

// Configuration mask bits.
enum {
    GNM_USR_CFG_UP = 0x001,
    GNM_USR_CFG_CP = 0x002,
    GNM_USR_CFG_UP_PREFERRED = 0x004,
    GNM_USR_CFG_MO = 0x008,
    GNM_USR_CFG_MT = 0x010,
    GNM_USR_CFG_FREQ_AIDING = 0x020,
    GNM_USR_CFG_WIFI_AIDING = 0x040,
    GNM_USR_CFG_SNTP = 0x080,
    GNM_USR_CFG_SENSORS = 0x100,
    GNM_USR_CFG_HOT_START_READY = 0x200,
    GNM_USR_CFG_POS_READY = 0x400,
    GNM_USR_CFG_GNSS_ENABLED = 0x800,
};

// Section mask bits: which groups have been set.
enum {
    GNM_USR_SECTION_TTFF = 0x001,
    GNM_USR_SECTION_POWER = 0x002,
    GNM_USR_SECTION_SENS_MODE = 0x004,
    GNM_USR_SECTION_COLD_START = 0x008,
    GNM_USR_SECTION_CONSTELLATION = 0x010,
    GNM_USR_SECTION_SUPL = 0x020,
    GNM_USR_SECTION_CP = 0x040,
    GNM_USR_SECTION_SENSORS = 0x080,
    GNM_USR_SECTION_NOTIF_TIMEOUT = 0x100,
    GNM_USR_SECTION_EARLIEST_YEAR = 0x200,
};

// SUPL mask bits.
enum {
    GNM_USR_SUPL_MULTI_SESSION = 0x01,
    GNM_USR_SUPL_TLS = 0x02,
    GNM_USR_SUPL_ECID = 0x04,
    GNM_USR_SUPL_OTDOA = 0x08,
    GNM_USR_SUPL_V2 = 0x10,
    GNM_USR_SUPL_LPP = 0x20,
    GNM_USR_SUPL_SHA1_OVERRIDE = 0x40,
    GNM_USR_SUPL_MO_TRIGGERED = 0x80,
};

// SUPL set mask bits: which SUPL items have been set.
enum {
    GNM_USR_SUPL_SET_POS_METHOD = 0x01,
    GNM_USR_SUPL_SET_REPORT_INTERVALS = 0x02,
    GNM_USR_SUPL_SET_SIM_SLP = 0x04,
    GNM_USR_SUPL_SET_SIM_ESLP = 0x08,
    GNM_USR_SUPL_SET_WLAN_SLP = 0x10,
    GNM_USR_SUPL_SET_WLAN_ESLP = 0x20,
    GNM_USR_SUPL_SET_UT_TIMERS = 0x40,
};

// Control-plane mask bits.
enum {
    GNM_USR_CP_SEMI_AUTO = 0x1,
    GNM_USR_CP_FTA = 0x2,
};

#define GNM_USR_WLAN_SIM_ID 0xFFu
#define GNM_USR_DEFAULT_SLP_PORT 7275u
#define GNM_USR_ESLP_TEXT_LEN 2560u
#define GNM_USR_ESLP_MAX_ADDRESSES 10u
#define GNM_USR_ESLP_MAX_ADDRESS_LEN 255u

// The user configuration request of the client interface, which is also the user configuration
// reply (GNM_GET_CONFIG type 1); in memory only, natural alignment.
typedef struct GnmSlpAddrEntry {
    uint8_t u8_SimId;  // 0xFF names the WLAN entry
    char a_Address[256];
    uint32_t u32_AddressType;
    uint8_t u8_AddressLength;
    uint16_t u16_Port;
} GnmSlpAddrEntry;

typedef struct GnmEslpAddrList {
    uint8_t u8_SimId;
    const char* ap_Addresses[GNM_USR_ESLP_MAX_ADDRESSES];  // zero-terminated texts, or null
} GnmEslpAddrList;

typedef struct GnmUserCfgReq {
    uint32_t u32_ConfigChangeMask;
    uint32_t u32_ConfigMask;
    uint32_t u32_SectionMask;
    uint32_t u32_SensitivityTtff;
    uint32_t u32_PowerPref;
    uint32_t u32_SensitivityMode;
    uint32_t u32_ColdStartMode;
    uint8_t a_Constellations[GNM_USR_NUM_CONSTELLATIONS][GNM_USR_CONSTELLATION_SWITCHES];
    uint32_t u32_Reserved;
    uint32_t u32_SuplChangeMask;
    uint32_t u32_SuplMask;
    uint32_t u32_SuplSetMask;
    uint32_t u32_SuplPrefPosMethod;
    uint32_t u32_SuplMinReportInterval;
    uint32_t u32_SuplMaxReportInterval;
    GnmSlpAddrEntry a_SimSlp[GNM_USR_NUM_SIMS];
    GnmEslpAddrList a_SimEslp[GNM_USR_NUM_SIMS];
    GnmSlpAddrEntry wlanSlp;
    GnmEslpAddrList wlanEslp;
    uint8_t u8_SuplUt2;
    uint8_t u8_SuplUt3;
    uint32_t u32_CpChangeMask;
    uint32_t u32_CpMask;
    uint8_t a_SensorAiding[8];
    uint16_t a_PosReady[4];  // maximum age, horizontal and vertical accuracy, spare
    uint16_t u16_NotificationTimeout;
    uint16_t u16_EarliestYear;
} GnmUserCfgReq;

// GNM_SET_USER_CONFIG payload: the request applied to a record image (its version and checksum
// are not read).
typedef struct GnmSetUserCfgMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_ConfigChangeMask;
    GnmUsrConfig cfg;
    uint32_t u32_SuplChangeMask;
    uint32_t u32_CpChangeMask;
    uint8_t u8_Store;  // 1: write the file after applying
} GnmSetUserCfgMsg;

// GNM_SET_SLP_ADDR payload.
typedef struct GnmSetSlpAddrMsg {
    AgpsFsmMsgHdr hdr;
    GnmSlpAddrEntry slp;  // the address filled up to its length, the rest zero
} GnmSetSlpAddrMsg;

// All zero until the chip revision is first known.
extern GnmUsrConfig g_UsrConfig;

// Fills the record with the defaults, version text included.
void Gnm31_01SetDefaultUserCfg(GnmUsrConfig* p_Cfg);
// Joins the addresses of a white list into one text ("a;b;"), skipping those that no longer fit.
void Gnm31_02JoinWhiteList(const GnmEslpAddrList* p_List, char p_Text[GNM_USR_ESLP_TEXT_LEN]);
// Defaults, then the file when it is valid, else the defaults written back; traced.
void Gnm31_10InitUserCfg(void);
void Gnm31_00PrintUsrCfg(const char* p_Label);
// Answers GNM_GET_CONFIG type 1.
void Gnm31_13GetUserCfg(uint32_t handle, GnmGetConfigCb p_Callback);
// Applies an SLP address to the SIM or WLAN entry it names; then LSIM is told and the file
// stored.
void Gnm31_04HandleSlpConfig(const GnmSlpAddrEntry* p_Slp);
// The chip's start mode for a stored cold start mode.
uint8_t Gnm31_03ChipStartMode(uint16_t coldStartMode);
// The LSIM user record for the user record.
void Gnm31_07BuildLsimUserCfg(const GnmUsrConfig* p_Cfg, GnmLsimUserCfg* p_Out);
// The user configuration to the chip (force: whatever GNM's state) and to LSIM.
void Gnm31_05SendUserCfgGnc(uint8_t force);
void Gnm31_06SendUserCfgLsim(void);
