#pragma once
// GNM's public interface. The Gnm_* functions run on the caller's thread and only post to GNM;
// every one traces "+<name>" on entry and "-<name>" (or "-<name> Err<n>") on exit.
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"

// GNM's init and deinit functions in the module table: they post GNM_INIT and GNM_DEINIT to GNM.
void Gnm_Init(void);
void Gnm_Deinit(void);

// Status codes of the Gnm_* functions (shared with the client protocol).
#define GNM_STATUS_SUCCESS 0u
#define GNM_STATUS_INVALID_PARAMETER 1u
#define GNM_STATUS_UNSUPPORTED 2u
#define GNM_STATUS_INVALID_HANDLE 3u
#define GNM_STATUS_CHIP_NOT_STARTED 4u
#define GNM_STATUS_NO_RESOURCE 6u
#define GNM_STATUS_NO_FIX 7u
#define GNM_STATUS_GNSS_DISABLED 8u

// What a client says about itself when it starts a service: the texts count only when present
// is non-zero.
typedef struct GnmClientTexts {
    uint8_t present;
    char texts[3][65];
} GnmClientTexts;
static_assert(sizeof(GnmClientTexts) == 196, "client texts record is 196 bytes");

typedef struct GnmSrvcStartReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    uint32_t* p_Status;
    char* p_Texts;  // 195 bytes, owned by the handler; null without texts
} GnmSrvcStartReq;

typedef struct GnmSrvcStopReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    uint32_t* p_Status;
} GnmSrvcStopReq;

// Items of GNM_HOST_STATUS_IND that are present.
enum {
    GNM_HOST_ITEM_POWER = 0x1,
    GNM_HOST_ITEM_BATTERY = 0x2,
    GNM_HOST_ITEM_CHARGING = 0x4,
};

typedef struct GnmHostStatusInd {
    AgpsFsmMsgHdr hdr;
    uint8_t u8_Present;
    uint8_t u8_HostPower;
    uint8_t u8_Battery;
    uint8_t u8_Charging;
} GnmHostStatusInd;

typedef struct GnmClearGnssCache {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_FieldMask;
} GnmClearGnssCache;

// Opens a service under the caller's handle; texts may be null. Synchronous.
uint32_t Gnm_ServiceStartReq(uint32_t handle, const GnmClientTexts* texts);
// Ends the service of the handle. Synchronous.
uint32_t Gnm_ServiceStopReq(uint32_t handle);

// Host information for the chip. Battery level 1 to 4, charging mode 1 or 2, host power 0 or 1;
// other values are left out (host power: refused with 1).
uint32_t Gnm_SetBatteryStatus(uint32_t batteryLevel, uint32_t chargingMode);
uint32_t Gnm_SetHostPowerStatus(uint32_t hostPower);
// Host power, battery state and charging mode as the chip takes them, all three present.
uint32_t Gnm_HostStatusNotif(const uint8_t* p_HostStatus);

// Switch GNSS positioning on and off in the user configuration (not stored in its file);
// disabling also ends every client session.
void Gnm_EnableGnssPositioning(void);
void Gnm_DisableGnssPositioning(void);
// Clears stored GNSS data on the chip by field mask.
void Gnm_ClearGNSSCache(uint32_t fieldMask);
void Gnm_UTCCorruptedInd(void);

// Not supported: always 2.
typedef void (*GnmLocationForwardCb)(void);
typedef void (*GnmLocationRetrievalCb)(void);
typedef void (*GnmEventNotifCb)(uint32_t result);
uint32_t Gnm_RegisterLocationForward(GnmLocationForwardCb callback);
uint32_t Gnm_RegisterLocationRetrieval(GnmLocationRetrievalCb callback);
uint32_t Gnm_EventNotifRegisterReq(GnmEventNotifCb callback);
