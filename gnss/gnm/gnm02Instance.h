#pragma once
// Session instances: every piece of positioning work belongs to one. An application session
// opened by a client (NAF), a network positioning session (assist) or GNM's own assistance
// refresh (NAR). The instance carries the id the chip knows the session by, a general-timer
// handle and the record of its kind. GNM's thread only.
#include <cstddef>
#include <cstdint>

#include "gnm41GeoFenceTypes.h"
#include "gnm43PosCacheTypes.h"

#define GNM_MAX_INSTANCES 120u
#define GNM_MAX_INSTANCE_ID 16263u
#define GNM_CLIENT_TEXTS_LEN 195u

enum {
    GNM_INSTN_KIND_NONE = 0,
    GNM_INSTN_KIND_NAF = 1,
    GNM_INSTN_KIND_ASSIST = 2,
    GNM_INSTN_KIND_NAR = 3,
};

// Positioning types of a NAF record.
enum {
    GNM_POS_TYPE_NONE = 0,
    GNM_POS_TYPE_SINGLE = 1,
    GNM_POS_TYPE_PERIODIC = 2,
    GNM_POS_TYPE_SINGLE_THEN_PERIODIC = 4,
    GNM_POS_TYPE_GEOFENCE = 8,
    GNM_POS_TYPE_POS_CACHE = 0x40,
};

// NAF states.
enum {
    GNM_NAF_STATE_REGISTERED = 1,
    GNM_NAF_STATE_POSITIONING = 2,
};

// Callback kinds of a fix registration.
enum {
    GNM_CB_KIND_FIX = 1,
    GNM_CB_KIND_UPDATE = 2,
};

// What a fix callback gets: data valid only during the call.
typedef struct GnmFixData {
    const void* p_Data;
    uint16_t u16_Length;
    uint32_t u32_DataKind;  // 0 NMEA text, 1 navigation record
    uint32_t u32_NavStatus;
} GnmFixData;

// Called on GNM's thread. Status 0 carries data; any other status ends or reports the session.
typedef void (*GnmFixCb)(uint32_t status, uint32_t handle, GnmFixData data);
// Called on GNM's thread; an ended session is reported as (handle, status, 0, none, 2).
typedef void (*GnmUpdateCb)(uint32_t handle, uint32_t status, uint32_t dataKind, const void* p_Data,
                            uint32_t qualifier);

typedef union GnmPosCallback {
    GnmFixCb p_Fix;        // callback kind 1
    GnmUpdateCb p_Update;  // callback kind 2
} GnmPosCallback;

// Application session record (kind 1). Start and stop times are kept in 64 bits: the client may
// give up to 11318399 s, which does not fit in 32-bit milliseconds.
typedef struct GnmNafRecord {
    uint32_t u32_NafId;  // the client handle; first, as the lookup by MO session id reads it
    uint8_t u8_PosType;
    uint32_t u32_State;
    uint8_t u8_AssistNeeded;
    uint8_t u8_OutputBits;
    uint16_t u16_NmeaMask;
    uint32_t u32_RequestTick;
    uint64_t u64_StartTimeMs;
    uint64_t u64_StopTimeMs;
    uint32_t u32_FixInterval;
    uint32_t u32_Timeout;
    uint32_t u32_AgeLimit;
    uint32_t u32_FirstFixTick;
    uint32_t u32_LastUpdateTick;
    uint16_t u16_NumFixes;
    uint32_t u32_FixesDelivered;
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
    GnmPosCallback callback;
    uint32_t u32_CallbackKind;
    uint8_t u8_ElementCount;
    void* p_Elements;
    char* p_ClientTexts;  // GNM_CLIENT_TEXTS_LEN bytes, or null
    uint8_t u8_ReportFlag;
    uint32_t u32_MoReqType;
    uint32_t u32_TrigState;  // 0 none, 1 and 2 an MO request is open, 3 and 4 a triggered service
    uint8_t u8_PosStarted;
    uint8_t u8_MoAllowed;        // 1 while the session may still start an MO request
    uint8_t u8_MoRepeatAllowed;  // 1 when a periodic or area-event session may start one
    uint8_t u8_AreaInfoMapping;  // area-event triggered service: non-zero when LSIM checks area ids
    uint8_t u8_PendingAreaEvent;  // the area-id event waiting for its position, 0 none
    void* p_GeofenceArea;         // geofence sessions: their own copy of the target area
    // Geofence sessions only.
    GnmGeoEventCb p_GeoEventCb;
    GnmGeoStatusCb p_GeoStatusCb;
    uint8_t u8_AreaEventType;
    uint32_t u32_NotificationLatency;  // as the chip takes it (500 off when above 500)
    uint32_t u32_UnknownTimerLimit;
    uint8_t u8_DwellTime;
    uint32_t u32_InitialState;
    uint8_t u8_PrevPosStatus;
    uint32_t u32_GeoEventCount;
    // Position cache sessions only.
    GnmPosCacheRegCb p_PosCacheRegCb;
    GnmPosCacheRecordsCb p_PosCacheRecordsCb;
    uint32_t u32_PosCacheType;  // 0 periodic, 1 on position change
    uint16_t u16_SpeedThreshold;
    uint16_t u16_PosCacheInterval;  // seconds
    uint32_t u32_Tolerance;         // milliseconds
    uint8_t u8_NotificationBits;
    uint8_t u8_MemoryThreshold;
    uint32_t u32_PosCacheRegTime;  // UTC seconds
    uint32_t u32_RangeType;
    uint32_t u32_RangeStartTime;
    uint16_t u16_MaxRecords;
    uint8_t u8_RetrievalPending;
} GnmNafRecord;

struct GnmGeoFenceArea;

// Network positioning session record (kind 2), 128 bytes.
typedef struct GnmAssistRecord {
    uint32_t u32_AssistId;     // LSIM's session id
    uint32_t u32_SessionType;  // 0, or 1 for a network-triggered session
    uint8_t u8_RequestType;    // 0x12 measurements, 0x14 position
    uint8_t u8_ReportingMode;
    uint8_t a_Reserved1[2];
    uint32_t u32_VelocityTypes;
    uint32_t u32_ShapeTypes;
    uint8_t u8_AllowedGnss;
    uint8_t a_Reserved2[3];
    uint32_t u32_SessionStartTick;
    uint32_t u32_StartTime;
    uint32_t u32_StopTime;
    uint32_t u32_Interval;
    uint32_t u32_ResponseTime;
    uint32_t u32_EarlyResponseTime;
    uint32_t u32_MaxAge;
    uint32_t u32_PrevReportTick;
    uint8_t u8_HorAcc;
    uint8_t u8_VerAcc;
    uint8_t u8_AssistAllowed;
    uint8_t u8_AssistStatusRequested;
    uint16_t u16_NumReports;
    uint8_t u8_Reserved3;
    uint8_t u8_AssistNeeded;
    // Network-triggered sessions only.
    uint32_t u32_MaxReports;       // 0 no limit
    uint32_t u32_ReportCount;      // reports sent
    uint32_t u32_FirstTimerDelay;  // ms
    uint8_t u8_PosState;           // 0 inside, 1 outside, 3 undetermined
    uint8_t u8_AreaEventBit;       // 1 entering, 2 inside, 4 outside, 8 leaving
    uint8_t u8_PendingAreaEvent;
    uint8_t u8_AreaIdListPresent;
    uint8_t u8_NumAreas;
    uint8_t a_Reserved4[3];
    struct GnmGeoFenceArea* p_Areas;  // u8_NumAreas copies, owned by the record
    uint8_t a_Reserved5[32];
} GnmAssistRecord;
static_assert(sizeof(GnmAssistRecord) == 128, "assist record is 128 bytes");
static_assert(offsetof(GnmAssistRecord, u8_AssistNeeded) == 63, "assistance flag at byte 63");

// MO session ids of the assistance refresh: its instance id in a range that no client handle may
// take (a service start with such a handle is refused). LSIM's MO answers carry only the id, and
// client sessions use their handle as theirs.
#define GNM_NAR_MO_SESSION_BASE 0x80000000u

// Assistance-refresh record (kind 3), 128 bytes.
typedef struct GnmNarRecord {
    uint32_t u32_RefreshId;  // the MO session id: GNM_NAR_MO_SESSION_BASE | instance id
    uint32_t u32_Active;
    uint8_t u8_AssistNeeded;
    uint8_t a_Reserved1[3];
    uint32_t u32_CreationTick;
    uint32_t u32_LastTick;
    uint32_t u32_MoState;  // 0 none, 1 requested, 2 confirmed
    uint8_t a_Reserved2[104];
} GnmNarRecord;
static_assert(sizeof(GnmNarRecord) == 128, "refresh record is 128 bytes");

typedef struct GnmInstance {
    uint16_t u16_InstanceId;  // 1 to 16263
    uint8_t u8_TimerHandle;   // general timer, 255 none
    uint8_t u8_Emergency;
    uint8_t u8_TriggerMark;  // a trigger fired; the next assistance answer is for it
    uint32_t u32_Kind;
    void* p_Record;  // owned by the instance
} GnmInstance;

// The application session record of an instance; null for no instance, an instance of another
// kind, or one without its record.
inline GnmNafRecord* NafOf(const GnmInstance* p) {
    return p != nullptr && p->u32_Kind == GNM_INSTN_KIND_NAF
               ? static_cast<GnmNafRecord*>(p->p_Record)
               : nullptr;
}

typedef struct GnmInstances {
    uint16_t u16_LastId;
    uint16_t u16_Count;
    GnmInstance* ap_Instances[GNM_MAX_INSTANCES];  // empty slots are null
} GnmInstances;

extern GnmInstances g_GnmInstances;

// Creation and deletion.
GnmInstance* Gnm02_11ReqNewInstn(void);
// A new or (same id and type: *modify = 1) existing network session instance; null on failure.
GnmInstance* Gnm02_12ReqAssistInstn(uint32_t assistId, const char* name, uint32_t sessionType,
                                    uint8_t* modify);
// Attaches a NAF record with the client handle and a copy of the 195-byte texts (may be null).
bool Gnm02_13AddNafParams(GnmInstance* p_Instn, uint32_t nafId, const char* p_Texts);
bool Gnm02_14AddNarParams(GnmInstance* p_Instn);
void Gnm02_21DeleteInstn(GnmInstance* p_Instn);
void Gnm02_52DeInitializeInstances(void);

// Lookups: the first match in slot order, or null (traced).
GnmInstance* Gnm02_31GetInstnFromInstnId(uint16_t instanceId);
GnmInstance* Gnm02_32GetInstnFromNafId(uint32_t nafId);
GnmInstance* Gnm02_33GetInstnFromAssistId(uint32_t assistId, uint32_t sessionType);
GnmInstance* Gnm02_34GetInstnFromMoSessId(uint32_t moSessionId);
GnmNafRecord* Gnm5_35GetPosCacheInstn(void);
GnmInstance* Gnm02_36GetNarInstn(void);
GnmInstance* Gnm02_36GetInstnAssistReq(void);
GnmInstance* Gnm02_37GetInstnFromTriggerTimerId(uint8_t timerHandle);

// Counts and tests.
uint16_t Gnm02_41GetInstnCount(void);
uint32_t Gnm02_42GetAssistPosSessionCount(void);
uint32_t Gnm02_43GetNavSessionCount(void);
bool Gnm02_53IsValidNavSession(const GnmNafRecord* p_Naf);
bool Gnm02_54IsEmerSessionOngoing(void);
