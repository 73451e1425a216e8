#pragma once
// GNM_LSIM_LSIM_CONFIG_IND: the user or the platform configuration as LSIM takes it (natural
// alignment, in-memory only). Exactly one of the two records travels with each message; both
// belong to LSIM on arrival, which frees them.
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"

#define GNM_LSIM_MODULE_ID 0x83u

#define GNM_LSIM_NUM_SIMS 4u
#define GNM_LSIM_ESLP_ADDRESSES 10u

typedef struct GnmLsimServerEntry {
    uint8_t u8_SimId;
    int32_t i32_AddressType;  // 1, 2 or 3; 0 no address
    char a_Address[256];
    uint16_t u16_Port;
} GnmLsimServerEntry;
static_assert(sizeof(GnmLsimServerEntry) == 268, "LSIM server entry is 268 bytes");

typedef struct GnmLsimWhiteList {
    uint8_t u8_SimId;
    char a_Addresses[GNM_LSIM_ESLP_ADDRESSES][256];
} GnmLsimWhiteList;

// Capability bits of the LSIM user record.
enum {
    GNM_LSIM_CAP_GNSS_ENABLED = 0x00001,
    GNM_LSIM_CAP_ECID = 0x00002,
    GNM_LSIM_CAP_OTDOA = 0x00004,
    GNM_LSIM_CAP_UP = 0x00008,
    GNM_LSIM_CAP_CP = 0x00010,
    GNM_LSIM_CAP_UP_PREFERRED = 0x00020,
    GNM_LSIM_CAP_MO = 0x00040,
    GNM_LSIM_CAP_MT = 0x00080,
    GNM_LSIM_CAP_CP_FTA = 0x00100,
    GNM_LSIM_CAP_MULTI_SESSION = 0x00200,
    GNM_LSIM_CAP_SUPL_V2 = 0x00400,
    GNM_LSIM_CAP_LPP = 0x00800,
    GNM_LSIM_CAP_SHA1_OVERRIDE = 0x01000,
    GNM_LSIM_CAP_TLS = 0x02000,
    GNM_LSIM_CAP_FREQ_AIDING = 0x04000,
    GNM_LSIM_CAP_CP_SEMI_AUTO = 0x08000,
    GNM_LSIM_CAP_WIFI_AIDING = 0x10000,
    GNM_LSIM_CAP_SNTP = 0x20000,
};

typedef struct GnmLsimUserCfg {
    GnmLsimServerEntry a_SimServers[GNM_LSIM_NUM_SIMS];
    GnmLsimServerEntry wlanServer;
    uint8_t a_Reserved[20];
    char a_PlatformVersion[256];
    int32_t i32_PrefPosMethod;  // 0, 1, 2; 3 for any other stored value
    uint8_t u8_Ut2;
    uint8_t u8_Ut3;
    int32_t i32_MinReportInterval;
    int32_t i32_MaxReportInterval;
    GnmLsimWhiteList a_WhiteLists[GNM_LSIM_NUM_SIMS];
    uint32_t u32_Capabilities;
    uint16_t u16_NotificationTimeout;
    uint8_t a_Constellations[6][5];  // the user record's rows and switches
} GnmLsimUserCfg;
static_assert(sizeof(GnmLsimUserCfg) == 11912, "LSIM user record is 11912 bytes");

// Aid-request items in LSIM's constellation order GPS, GLONASS, BEIDOU, SBAS, QZSS, GALILEO.
typedef struct GnmLsimPltfmCfg {
    uint16_t u16_MsaCommon;
    uint16_t a_MsaItems[6];
    uint16_t u16_MsbCommon;
    uint16_t a_MsbItems[6];
    char a_NvDir[244];
} GnmLsimPltfmCfg;
static_assert(sizeof(GnmLsimPltfmCfg) == 272, "LSIM platform record is 272 bytes");

typedef struct GnmLsimConfigInd {
    AgpsFsmMsgHdr hdr;
    GnmLsimUserCfg* p_UserCfg;
    GnmLsimPltfmCfg* p_PltfmCfg;
} GnmLsimConfigInd;
static_assert(sizeof(GnmLsimConfigInd) == 24, "LSIM configuration payload is 24 bytes");

// Posts the message from GNM to LSIM with one of the records; true when posted. A refused post
// frees the record too.
bool Gnm30_30PostLsimConfig(GnmLsimUserCfg* p_UserCfg, GnmLsimPltfmCfg* p_PltfmCfg);
