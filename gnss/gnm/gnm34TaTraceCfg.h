#pragma once
// Chip-side (TA) trace severities, also the image of "/etc/gnss/GNSSTA.cfg" (little-endian).
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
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

// One TA group's severity (Gnm_SetTaLogConfigEl).
typedef struct GnmTaTraceSetting {
    uint32_t u32_Group;
    uint32_t u32_Severity;
} GnmTaTraceSetting;

// The TA trace request (Gnm_SetTaLogConfig: the place decides the group, the group numbers are
// not read) and reply (GNM_GET_CONFIG type 4): groups 0 to 6 in order.
typedef struct GnmTaTraceCfgReply {
    GnmTaTraceSetting a_Groups[GNM_TA_NUM_GROUPS];
} GnmTaTraceCfgReply;
typedef GnmTaTraceCfgReply GnmTaTraceCfgReq;

typedef struct GnmSetTaTraceCfgMsg {
    AgpsFsmMsgHdr hdr;
    GnmTaLogConfig image;  // only the seven severities are read
} GnmSetTaTraceCfgMsg;

typedef struct GnmSetTaModTraceCfgMsg {
    AgpsFsmMsgHdr hdr;
    GnmTaTraceSetting setting;
} GnmSetTaModTraceCfgMsg;

extern GnmTaLogConfig g_TaLogConfig;

void Gnm34_01SetDefaultTaTraceCfg(GnmTaLogConfig* p_Cfg);
// Defaults, then the file when it is valid, else the defaults written back; printed.
void Gnm34_10InitTaTraceCfg(void);
void Gnm34_00PrintTaTraceCfg(const char* p_Label);
// Answers GNM_GET_CONFIG type 4.
void Gnm34_03SendTaTraceCfg(uint32_t handle, GnmGetConfigCb p_Callback);
// Sets the severity (its low byte) of group 0 to 6; another group changes nothing.
void Gnm34_02SaveModTaTraceCfg(uint32_t group, uint32_t severity);
// Severity of group 0 to 6; 0 for group 7 and, with a trace, for any other.
uint8_t Gnm34_15GetTaTraceCfg(uint32_t group);
