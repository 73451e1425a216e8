#pragma once
// Chip-side (TA) trace severities, also the image of "/etc/gnss/GNSSTA.cfg" (little-endian).
#include <cstdint>

#include "gnm30Config.h"
#include "gnm36CfgFile.h"

#define GNM_TA_NUM_GROUPS 7u

typedef struct GnmTaLogConfig {
    char a_Version[GNM_CFG_VERSION_LEN];
    uint8_t a_Severity[GNM_TA_NUM_GROUPS];  // CpCpuSys to SlimPE; 0 switches a group off
    uint8_t u8_Reserved;
    uint32_t u32_Checksum;
} GnmTaLogConfig;
static_assert(sizeof(GnmTaLogConfig) == GNM_TA_CFG_SIZE, "TA configuration file size");

// The TA trace reply (GNM_GET_CONFIG type 4): groups 0 to 6 in order.
typedef struct GnmTaTraceCfgReply {
    struct {
        uint32_t u32_Group;
        uint32_t u32_Severity;
    } a_Groups[GNM_TA_NUM_GROUPS];
} GnmTaTraceCfgReply;

extern GnmTaLogConfig g_TaLogConfig;

void Gnm34_01SetDefaultTaTraceCfg(GnmTaLogConfig* p_Cfg);
// Defaults, then the file when it is valid, else the defaults written back; printed.
void Gnm34_10InitTaTraceCfg(void);
void Gnm34_00PrintTaTraceCfg(const char* p_Label);
// Answers GNM_GET_CONFIG type 4.
void Gnm34_03SendTaTraceCfg(uint32_t handle, GnmGetConfigCb p_Callback);
