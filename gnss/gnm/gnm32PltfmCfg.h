#pragma once
// The platform configuration record, also the image of "/etc/gnss/GNSSPltf.cfg" (little-endian).
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "GnmMsgList.h"
#include "HalTypes.h"
#include "gnm30Config.h"
#include "gnm36CfgFile.h"

#define GNM_PLTFM_DIR_LEN 244u
#define GNM_PLTFM_DEVICE_LEN 240u

// Aid-request items: a common byte, then one word per constellation in the file's order GPS,
// GLONASS, BEIDOU, GALILEO, SBAS, QZSS.
typedef struct GnmAidRequestMask {
    uint8_t u8_Common;
    uint8_t u8_Reserved;
    uint16_t a_Items[6];
} GnmAidRequestMask;
static_assert(sizeof(GnmAidRequestMask) == 14, "aid-request mask is 14 bytes");

// Bytes 12 to 1027 of the record: also the platform configuration request and reply.
typedef struct GnmPltfmConfigReq {
    uint32_t u32_Mask;
    GnmAidRequestMask msa;
    GnmAidRequestMask msb;
    uint32_t u32_PosCacheMaxSize;
    char a_NvDir[GNM_PLTFM_DIR_LEN];
    char a_CalibDir[GNM_PLTFM_DIR_LEN];
    char a_LogDir[GNM_PLTFM_DIR_LEN];
    uint32_t u32_BaudRate;
    char a_DeviceName[GNM_PLTFM_DEVICE_LEN];
    uint32_t u32_SleepTimeout;
} GnmPltfmConfigReq;
static_assert(sizeof(GnmPltfmConfigReq) == 1016, "platform request is 1016 bytes");

typedef struct GnmPltfmConfig {
    char a_Version[GNM_CFG_VERSION_LEN];
    GnmPltfmConfigReq cfg;
    uint32_t u32_Product;  // 0 Fenrix3x, 1 Brindle, 2 Vanta88
    uint8_t a_BrindleSettings[48];
    uint8_t a_FenrixSettings[20];
    uint8_t a_VantaSettings[68];
    uint32_t u32_Checksum;
} GnmPltfmConfig;
static_assert(sizeof(GnmPltfmConfig) == GNM_PLTFM_CFG_SIZE, "platform configuration file size");
static_assert(offsetof(GnmPltfmConfig, cfg) + offsetof(GnmPltfmConfigReq, a_NvDir) == 48,
              "NV directory");
static_assert(offsetof(GnmPltfmConfig, cfg) + offsetof(GnmPltfmConfigReq, u32_BaudRate) == 780,
              "baud rate");
static_assert(offsetof(GnmPltfmConfig, u32_Product) == 1028, "product");
static_assert(offsetof(GnmPltfmConfig, a_VantaSettings) == 1100, "Vanta88 settings");

// Mask bits of the items that are set.
enum {
    GNM_PLTFM_MSA = 0x001,
    GNM_PLTFM_MSB = 0x002,
    GNM_PLTFM_POS_CACHE = 0x004,
    GNM_PLTFM_NV_DIR = 0x008,
    GNM_PLTFM_CALIB_DIR = 0x010,
    GNM_PLTFM_LOG_DIR = 0x020,
    GNM_PLTFM_LINK = 0x040,
    GNM_PLTFM_HW_SETTING = 0x080,
    GNM_PLTFM_SLEEP = 0x100,
};

// GNM_SET_PLTFM_CONFIG payload: the request in a record image (version and checksum not read).
typedef struct GnmSetPltfmCfgMsg {
    AgpsFsmMsgHdr hdr;
    GnmPltfmConfig cfg;
    uint8_t u8_Store;  // 1: write the file after applying
} GnmSetPltfmCfgMsg;

extern GnmPltfmConfig g_PltfmConfig;

// Texts a client may set: a directory at or below "/var/log/gnss" or "/etc/gnss", absolute and
// without "." or ".." parts, and a chip link device below "/dev/" (empty: none given); each
// terminated within its field.
bool Gnm32_03IsAllowedDir(const char p_Dir[GNM_PLTFM_DIR_LEN]);
bool Gnm32_04IsAllowedDevice(const char p_Device[GNM_PLTFM_DEVICE_LEN]);

void Gnm32_01SetDefaultPltfmCfg(GnmPltfmConfig* p_Cfg);
// Defaults, then the file when it is valid, else the defaults written back; then the trace
// directory of the record is put in use.
void Gnm32_12InitPltfmCfg(void);
void Gnm32_00PrintPltfmCfg(const char* p_Label);
// Answers GNM_GET_CONFIG type 2.
void Gnm32_14GetPltfmCfg(uint32_t handle, GnmGetConfigCb p_Callback);

// XO type of the board as the record says (1 TSXO, 2 TCXO; 0 for a product outside 0 to 2).
uint8_t Gnm32_20GetHWXOType(void);
// Takes the oscillator the platform reports over the record's, and stores the file on a change.
void Gnm32_02CheckXOUpdate(void);
// The chip link's settings from the record, for Hal_SetConfigurations.
void Gnm32_21GetHwConfig(HalPltHWSettings* p_Out);
// The platform configuration to the chip (force: whatever GNM's state) and to LSIM.
void Gnm32_10SendPltCfgGnc(uint8_t force);
void Gnm32_11SendPltCfgLsim(void);
// The LSIM platform record for the platform record.
void Gnm32_15BuildLsimPltfmCfg(const GnmPltfmConfig* p_Cfg, GnmLsimPltfmCfg* p_Out);
