#pragma once
// Geofences: the client calls (caller's thread), their GNM handlers, and the chip's class F
// traffic (GNM's thread).
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm00PosApi.h"
#include "gnm02Instance.h"
#include "gnm41GeoFenceTypes.h"

#define GNM_GEOF_MAX_POINTS 15u
#define GNM_GEOF_ROUTE_CHIP 16u

enum {
    GNM_GEOF_SHAPE_CIRCLE = 0,
    GNM_GEOF_SHAPE_ELLIPSE = 1,
    GNM_GEOF_SHAPE_POLYGON = 2,
};

// Geofence statuses given to the status callback beyond the chip's own 0 to 5.
enum {
    GNM_GEOF_STATUS_STOPPED = 1,
    GNM_GEOF_STATUS_STOP_CODE_1 = 6,
    GNM_GEOF_STATUS_STOP_CODE_2 = 7,
    GNM_GEOF_STATUS_OTHER = 8,
};

// The watched area. Latitudes 0 to 8388607 for 0 to 90 degrees, longitudes -8388608 to 8388607
// for -180 to 180; entry 0 is the centre of a circle or ellipse.
typedef struct GnmGeoFenceArea {
    uint32_t u32_Shape;
    uint8_t u8_NumPoints;
    uint8_t u8_Angle;
    uint8_t a_LatSign[GNM_GEOF_MAX_POINTS];
    uint32_t a_Lat[GNM_GEOF_MAX_POINTS];
    int32_t a_Lon[GNM_GEOF_MAX_POINTS];
    uint32_t u32_Radius;
    uint32_t u32_SemiMajor;
    uint32_t u32_SemiMinor;
} GnmGeoFenceArea;

typedef struct GnmGeoFenceRequest {
    uint8_t u8_NumTargetAreas;
    uint8_t u8_AreaEventType;
    uint8_t u8_DwellTime;
    uint32_t u32_NotificationLatency;
    uint32_t u32_UnknownTimerLimit;
    uint32_t u32_InitialState;
    PositioningParams params;
    GnmGeoFenceArea area;
} GnmGeoFenceRequest;

typedef struct GnmGeoFenceCallbacks {
    GnmGeoEventCb p_EventCb;
    GnmGeoStatusCb p_StatusCb;
} GnmGeoFenceCallbacks;

// Update flags: bit 0 changes the area event type, bit 1 sends the update to the chip.
typedef struct GnmGeoFenceUpdate {
    uint8_t u8_Flags;
    uint8_t u8_AreaEventType;
    uint32_t u32_FirstValue;
    uint32_t u32_SecondValue;
} GnmGeoFenceUpdate;

// Synchronous requests (see gnm00SyncCall.h). The area copy belongs to the handler.
typedef struct GnmRegGeoFenceReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmGeoEventCb p_EventCb;
    GnmGeoStatusCb p_StatusCb;
    uint32_t* p_Status;
    void* p_Area;  // a GnmGeoFenceArea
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

typedef struct GnmUpdateGeoFenceReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmGeoFenceUpdate update;
    uint32_t* p_Status;
} GnmUpdateGeoFenceReq;

// Client calls (caller's thread, synchronous); Status codes.
uint32_t Gnm_RegisterGeoFence(uint32_t handle, const GnmGeoFenceRequest* p_Request,
                              const GnmGeoFenceCallbacks* p_Callbacks);
uint32_t Gnm_UpdateGeoFence(uint32_t handle, GnmGeoFenceUpdate update);
uint32_t Gnm_DeregisterGeoFence(uint32_t handle);

// Checks with their traces; 0 when valid, 1 otherwise.
uint32_t Gnm11_15ValidatePositioningParams(const PositioningParams* p_Params);
uint32_t Gnm11_16ValidateTargetAreaParams(const GnmGeoFenceArea* p_Area);

// Chip side (GNM's thread).
// Builds and sends the add record of an application geofence; 1 when sent.
uint8_t Gnm20_02CreateNafGeoInstance(GnmInstance* p_Instn);
bool Gnm40_11SendAddGeofence(const uint8_t* p_AddRecord);
// Removes the chip geofence of the session ('F' 'r').
void Gnm40_12SendRemoveGeofence(uint16_t sessionId);
bool Gnm40_13SendUpdateGeofence(uint16_t sessionId, const GnmGeoFenceUpdate* p_Update);
void Gnm05_34ReportGeoEvent(const uint8_t* p_Record);
void Gnm05_36ReportGeoFenceStatus(const uint8_t* p_Record);
void Gnm05_35GeoFenceStopNotify(const uint8_t* p_Record);
// Metres of an uncertainty code k: 10 x (1.1^k - 1), truncated, at most 65535.
uint16_t Gnm41_UncertaintyMetres(uint8_t k);
// Gives the geofence client the status through its status callback.
void Gnm41_ReportGeofenceAbort(const GnmNafRecord* p_Naf, uint32_t status);
