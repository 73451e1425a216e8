#pragma once
// The user configuration record, also the image of "/etc/gnss/GNSSUser.cfg" (little-endian).
#include <cstddef>
#include <cstdint>

#include "gnm30Config.h"
#include "gnm36CfgFile.h"

#define GNM_USR_NUM_SIMS 4u
#define GNM_USR_NUM_CONSTELLATIONS 6u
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

// All zero until the chip revision is first known.
extern GnmUsrConfig g_UsrConfig;

// Fills the record with the defaults, version text included.
void Gnm31_01SetDefaultUserCfg(GnmUsrConfig* p_Cfg);
// Defaults, then the file when it is valid, else the defaults written back; traced.
void Gnm31_10InitUserCfg(void);
void Gnm31_00PrintUsrCfg(const char* p_Label);
// Answers GNM_GET_CONFIG type 1.
void Gnm31_13GetUserCfg(uint32_t handle, GnmGetConfigCb p_Callback);
