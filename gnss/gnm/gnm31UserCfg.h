#pragma once
// The user configuration record, also the image of "/etc/gnss/GNSSUser.cfg" (little-endian).
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"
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

// Bits of the configuration, section and SUPL set masks that this file reads.
enum {
    GNM_USR_CFG_POS_READY = 0x400,
    GNM_USR_CFG_GNSS_ENABLED = 0x800,
    GNM_USR_SUPL_VER2 = 0x10,
    GNM_USR_SUPL_MO_TRIGGERED = 0x80,
    GNM_USR_SECTION_CONSTELLATION = 0x010,
    GNM_USR_SECTION_SUPL = 0x020,
    GNM_USR_SECTION_CP = 0x040,
    GNM_USR_SECTION_SENSORS = 0x080,
    GNM_USR_SUPL_SET_SIM_SLP = 0x04,
    GNM_USR_SUPL_SET_SIM_ESLP = 0x08,
};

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

// GNM_SET_USER_CONFIG: the configuration-mask bits named by the change mask, the groups the
// image's section mask names, and whether to write the file after applying.
typedef struct GnmSetUserCfgMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_ConfigChangeMask;
    GnmUsrConfig cfg;  // version and checksum words are not read
    uint32_t u32_SuplChangeMask;
    uint32_t u32_CpChangeMask;
    uint8_t u8_Store;
} GnmSetUserCfgMsg;

// All zero until the chip revision is first known.
extern GnmUsrConfig g_UsrConfig;

// Fills the record with the defaults, version text included.
void Gnm31_01SetDefaultUserCfg(GnmUsrConfig* p_Cfg);
// Defaults, then the file when it is valid, else the defaults written back; traced.
void Gnm31_10InitUserCfg(void);
void Gnm31_00PrintUsrCfg(const char* p_Label);
// Answers GNM_GET_CONFIG type 1.
void Gnm31_13GetUserCfg(uint32_t handle, GnmGetConfigCb p_Callback);
// The user configuration to the chip (force: whatever GNM's state) and to LSIM.
void Gnm31_05SendUserCfgGnc(uint8_t force);
void Gnm31_06SendUserCfgLsim(void);

// Single items for the other GNM parts (GNM's thread).
// True when the configuration mask has any of the bits.
bool Gnm30_20GetConfigEle(uint32_t bits);
// With SUPL version 2 and both pointers, the minimum and maximum reporting intervals (s) and 1;
// otherwise 0 and nothing written.
uint8_t Gnm30_21GetMinMaxReportingIntvl(uint32_t* p_Min, uint32_t* p_Max);
// 1 when the configuration asks for the SUPL MO triggered service.
uint8_t Gnm30_22UseSuplMoTrigService(void);
