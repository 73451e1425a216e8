#pragma once
// Geofence sessions: what ending a client session asks of them. GNM's thread only.
#include <cstdint>

#include "AgpsFsm.h"
#include "gnm02Instance.h"

#define GNM_REG_GEO_FENCE_POS_REQ 0x802D03u
#define GNM_DEREG_GEO_FENCE_POS_REQ 0x802E03u
#define GNM_UPDATE_GEO_FENCE_POS_REQ 0x802F03u

typedef void (*GnmGeoFenceCb)(void);

// Synchronous requests (see gnm00SyncCall.h). The area copy belongs to the handler.
typedef struct GnmRegGeoFenceReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmGeoFenceCb p_EventCb;
    GnmGeoFenceCb p_StatusCb;
    uint32_t* p_Status;
    void* p_Area;
    uint32_t v_FixInterval;
    uint32_t v_StartTime;
    uint32_t v_StopTime;
    uint16_t v_NumberOfFixes;
    uint16_t v_HorizAccuracy;
    uint16_t v_VertAccuracy;
    uint8_t u8_AreaEventType;
    uint32_t u32_NotificationLatency;
    uint32_t u32_UnknownTimerLimit;
    uint8_t u8_DwellTime;
    uint32_t u32_InitialState;
    uint8_t u8_PosType;
} GnmRegGeoFenceReq;

typedef struct GnmDeregGeoFenceReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    uint32_t* p_Status;
} GnmDeregGeoFenceReq;

typedef struct GnmGeoFenceUpdate {
    uint8_t u8_Flags;
    uint8_t u8_AreaEventType;
    uint32_t u32_FirstValue;
    uint32_t u32_SecondValue;
} GnmGeoFenceUpdate;

typedef struct GnmUpdateGeoFenceReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmGeoFenceUpdate update;
    uint32_t* p_Status;
} GnmUpdateGeoFenceReq;

// Removes the chip geofence of the session ('F' 'r').
void Gnm40_12SendRemoveGeofence(uint16_t sessionId);
// Gives the geofence client the status through its status callback.
void Gnm41_ReportGeofenceAbort(const GnmNafRecord* p_Naf, uint32_t status);
