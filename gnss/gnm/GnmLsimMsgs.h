#pragma once
// Payloads of messages from LSIM to GNM (natural alignment, in-memory only), each after the
// messaging header. The blocks they point to were allocated by LSIM and belong to GNM, which
// frees them with free() also when it ignores the message. Element records that GNM never reads
// are only declared here.
#include <cstddef>
#include <cstdint>

#include "AgpsFsm.h"

struct GpsEphElement;   // GPS ephemeris element, 84 bytes
struct GpsAlmElement;   // GPS almanac element, 36 bytes
struct GnssEphElement;  // GLONASS or BeiDou ephemeris element, 100 bytes
struct GnssAlmElement;  // GLONASS or BeiDou almanac element, 36 bytes
struct NetworkTime;     // network time block, 32 bytes
struct CellTime;        // cell time block, 24 bytes

#define GPS_REF_TIME_MAX_TOW_ASSIST 16
#define GNSS_REF_TIME_MAX_TOW_ASSIST 64
#define GPS_GLOBAL_HEALTH_BYTES 46

typedef struct TowAssist {
    uint8_t v_SvId;
    uint8_t v_Spoof;
    uint8_t v_Alert;
    uint8_t v_Res;
    uint16_t v_Word;
} TowAssist;

// GPS reference time with its two optional blocks.
typedef struct GpsRefTime {
    uint32_t v_Tow;  // ms
    uint32_t v_TowUnc;
    uint32_t v_Time;  // reference delta cell time
    uint16_t v_Week;
    uint32_t v_TimeUnc;
    uint8_t v_Rate;
    uint8_t v_NumTowAssist;
    TowAssist a_TowAssist[GPS_REF_TIME_MAX_TOW_ASSIST];
    NetworkTime* p_NetworkTime;
    CellTime* p_CellTime;
} GpsRefTime;

// GNSS reference time with its two optional blocks.
typedef struct GnssRefTime {
    uint16_t v_DayNumber;
    uint32_t v_TimeOfDay;  // s
    uint16_t v_TodFracMs;
    uint8_t v_NotifLeapSec;
    uint8_t v_NumTowAssist;
    TowAssist a_TowAssist[GNSS_REF_TIME_MAX_TOW_ASSIST];
    uint8_t v_TimeUnc;
    uint8_t v_NumberOfCells;
    uint32_t v_CellTime;
    NetworkTime* p_NetworkTime;
    CellTime* p_CellTime;
} GnssRefTime;

// Assistance items end with the source LSIM received them with (0 to 4) and -1.
typedef struct LsimGnmGnssEphInd {  // LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_NumSv;
    uint8_t v_NonBroadcast;
    GnssEphElement* p_Elements;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGnssEphInd;

typedef struct LsimGnmNavModelInd {  // LSIM_GNM_POSN_ASSIST_NAVM_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Source;
    GpsEphElement* p_Elements;
    uint8_t v_NumSv;
    int32_t v_End;
} LsimGnmNavModelInd;

typedef struct LsimGnmAlmanacInd {  // LSIM_GNM_POSN_ASSIST_ALMANAC_IND
    AgpsFsmMsgHdr hdr;
    GpsAlmElement* p_Elements;
    uint8_t* p_GlobalHealth;  // GPS_GLOBAL_HEALTH_BYTES, or null
    uint8_t v_NumSv;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmAlmanacInd;

typedef struct LsimGnmGnssAlmInd {  // LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND
    AgpsFsmMsgHdr hdr;
    uint16_t v_WeekNumber;
    uint16_t v_Toa;
    uint8_t v_Ioda;
    uint8_t v_CompleteAlmanac;
    uint8_t v_NumElements;
    uint32_t v_ElementType;  // 1 GLONASS, 2 BeiDou
    GnssAlmElement* p_Elements;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGnssAlmInd;

typedef struct LsimGnmGnssTimeInd {  // LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND
    AgpsFsmMsgHdr hdr;
    GnssRefTime time;
    uint32_t v_GnssId;  // of the time base
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGnssTimeInd;

typedef struct LsimGnmFtaPulseInd {  // LSIM_GNM_FTA_PULSE_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_Valid;  // 1 when a reference time is included
    uint32_t v_Kind;  // 1 GPS, 2 GNSS, 3 GPS time from SIB16
    GpsRefTime gpsTime;
    uint32_t v_GnssSource;
    GnssRefTime gnssTime;
} LsimGnmFtaPulseInd;

// Triggered start, as LSIM requests it.
enum {
    TRIGGER_AREA_CIRCLE = 0,
    TRIGGER_AREA_ELLIPSE = 1,
    TRIGGER_AREA_POLYGON = 2,
};

#define TRIGGER_AREA_MAX_POINTS 15

typedef struct TriggerPeriodicParams {
    uint32_t v_NumReports;
    uint32_t v_Interval;   // s
    uint32_t v_StartTime;  // s
} TriggerPeriodicParams;

typedef struct TriggerAreaPoint {
    uint8_t v_LatSign;
    int32_t v_Latitude;
    int32_t v_Longitude;
} TriggerAreaPoint;

typedef struct TriggerTargetArea {
    uint32_t v_Shape;
    union {
        struct {
            uint8_t v_LatSign;
            uint32_t v_Latitude;  // GAD 23 bits
            int32_t v_Longitude;  // GAD 24 bits
            uint32_t v_Radius;    // m
        } circle;
        struct {
            uint8_t v_LatSign;
            uint32_t v_Latitude;
            int32_t v_Longitude;
            uint32_t v_SemiMajor;  // m
            uint32_t v_SemiMinor;  // m
            uint32_t v_Angle;      // degrees
        } ellipse;
        struct {
            uint8_t v_NumPoints;  // at most TRIGGER_AREA_MAX_POINTS
            TriggerAreaPoint* p_Points;
        } polygon;
    } u;
} TriggerTargetArea;

typedef struct TriggerAreaEventParams {
    uint32_t v_AreaEvent;  // 0 entering, 1 inside, 2 outside, 3 leaving
    uint32_t v_One;
    uint32_t v_MinInterval;  // s
    uint32_t v_MaxReports;
    uint32_t v_StartTime;  // s
    uint32_t v_StopTime;   // s
    TriggerTargetArea* p_Areas;
    uint8_t v_NumAreas;
    uint32_t v_AreaIdListPresent;
} TriggerAreaEventParams;

// LSIM_GNM_TRIGGERED_START_IND and LSIM_GNM_TRIGGER_PARAMS_IND.
typedef struct LsimGnmTriggeredStartInd {
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    TriggerPeriodicParams* p_Periodic;    // or null
    TriggerAreaEventParams* p_AreaEvent;  // or null
    uint32_t v_Method;                    // 0 MS-based, 1 MS-assisted, 2 autonomous
    uint16_t v_AllowedGnss;               // GNS bits; 0 GPS and GLONASS
} LsimGnmTriggeredStartInd;

static_assert(offsetof(GpsRefTime, p_NetworkTime) == 120 && sizeof(GpsRefTime) == 136,
              "GPS reference time is 120 bytes and its two block pointers");
static_assert(offsetof(GnssRefTime, p_NetworkTime) == 408 && sizeof(GnssRefTime) == 424,
              "GNSS reference time is 408 bytes and its two block pointers");
