#pragma once
// Host-side trace settings: held by the trace service, saved as the image of
// "/etc/gnss/GNSSLog.cfg" (little-endian).
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "LbsOsaTrace.h"
#include "gnm30Config.h"
#include "gnm35ChipCfg.h"
#include "gnm36CfgFile.h"

typedef struct GnmTraceModuleImage {
    uint8_t u8_Destination;
    uint8_t u8_Reserved1;
    uint16_t u16_FileSize;
    uint8_t u8_Severity;
    uint8_t u8_Reserved2;
} GnmTraceModuleImage;
static_assert(sizeof(GnmTraceModuleImage) == 6, "module setting is 6 bytes");

typedef struct GnmTraceCfgImage {
    char a_Version[GNM_CFG_VERSION_LEN];
    uint8_t u8_FlowTraces;
    uint8_t u8_PrivateInfo;
    uint8_t u8_SingleFile;
    uint8_t u8_Reserved1;
    uint16_t u16_SingleFileSize;
    GnmTraceModuleImage a_Modules[LBS_OSA_TRACE_NUM_CFG_MODULES];
    uint8_t a_Reserved2[2];
    uint32_t u32_Checksum;
} GnmTraceCfgImage;
static_assert(sizeof(GnmTraceCfgImage) == GNM_TRACE_CFG_SIZE, "trace configuration file size");
static_assert(offsetof(GnmTraceCfgImage, a_Modules) == 18, "module settings");

// A module trace setting (Gnm_SetLogConfig) and an element of the trace configuration request
// and reply.
typedef struct GnmTraceModuleCfg {
    uint8_t u8_Module;
    uint8_t u8_Destination;
    uint8_t u8_Severity;
    uint16_t u16_FileSize;
} GnmTraceModuleCfg;

// The trace configuration request (Gnm_SetSysLogConfig; module numbers and the single-file
// settings are not read) and reply (GNM_GET_CONFIG type 3).
typedef struct GnmTraceCfgReply {
    uint8_t u8_FlowTraces;
    uint8_t u8_PrivateInfo;
    uint8_t u8_SingleFile;
    uint16_t u16_SingleFileSize;
    GnmTraceModuleCfg a_Modules[LBS_OSA_TRACE_NUM_CFG_MODULES];
} GnmTraceCfgReply;
typedef GnmTraceCfgReply GnmTraceCfgReq;

typedef struct GnmSetTraceCfgMsg {
    AgpsFsmMsgHdr hdr;
    GnmTraceCfgImage image;  // version and checksum not read
} GnmSetTraceCfgMsg;

typedef struct GnmSetModTraceCfgMsg {
    AgpsFsmMsgHdr hdr;
    GnmTraceModuleCfg setting;
} GnmSetModTraceCfgMsg;

typedef struct GnmSetMeTraceCfgMsg {
    AgpsFsmMsgHdr hdr;
    GnmMeTraceCfg cfg;
} GnmSetMeTraceCfgMsg;

// The trace service's current settings as a file image (checksum not filled).
void Gnm33_01BuildTraceCfgImage(GnmTraceCfgImage* p_Image);
// Applies an image to the trace service and prints the settings with the label.
void Gnm33_02SaveTraceConfig(const GnmTraceCfgImage* p_Image, const char* p_Label);
// The file when it is valid, else the trace service's settings written to it.
void Gnm33_10InitTraceCfg(void);
// Answers GNM_GET_CONFIG type 3.
void Gnm33_16GetTraceCfg(uint32_t handle, GnmGetConfigCb p_Callback);
