#pragma once
// The message interface between GNM (0x80) and LSIM (0x83): every id that crosses between the
// two modules, its name, the records and payloads it carries, and the freeing of the blocks a
// payload points to. Both modules derive their tables from GNM_LSIM_MSG_LIST; neither defines
// an id or a record of this interface anywhere else.
//
// Payloads are in-memory only (natural alignment), each after the messaging header. The sender
// allocates a payload zeroed and leaves it after the post. A block that a payload points to (a
// nested block) was allocated on its own and belongs to the receiver, which frees it with free()
// and clears the pointer, also when it ignores the message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "AgpsFsm.h"

#define GNM_LSIM_MODULE_ID 0x83u

// X(name, id, sender, blocks, gnmName), sorted by id:
//   sender   the module that posts it (GNM or LSIM);
//   blocks   the GnmLsim_Free* function below that frees and clears the payload's nested
//            blocks, NoBlocks when it points to none;
//   gnmName  the name GNM traces; it differs from name for the area-id check pair only.
// clang-format off
#define GNM_LSIM_MSG_LIST(X) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND,        0x83000Cu, LSIM, GnmLsim_FreeGnssEphList,   LSIM_GNM_POSN_ASSIST_GNSS_EPH_IND) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND,    0x830103u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND) \
    X(LSIM_GNM_POSN_ASSIST_UTC_TIME_IND,        0x830203u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_UTC_TIME_IND) \
    X(LSIM_GNM_POSN_ASSIST_TIME_IND,            0x830303u, LSIM, GnmLsim_FreeGpsTime,       LSIM_GNM_POSN_ASSIST_TIME_IND) \
    X(LSIM_GNM_POSN_ASSIST_NAVM_IND,            0x830403u, LSIM, GnmLsim_FreeGpsNavModel,   LSIM_GNM_POSN_ASSIST_NAVM_IND) \
    X(LSIM_GNM_POSN_ASSIST_ACQ_IND,             0x830503u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_ACQ_IND) \
    X(LSIM_GNM_POSN_ASSIST_ALMANAC_IND,         0x830603u, LSIM, GnmLsim_FreeGpsAlmanac,    LSIM_GNM_POSN_ASSIST_ALMANAC_IND) \
    X(LSIM_GNM_POSN_ASSIST_RTI_IND,             0x830703u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_RTI_IND) \
    X(LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND,      0x830A03u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND) \
    X(LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND,       0x830B03u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND,        0x830D03u, LSIM, GnmLsim_FreeGnssAlmList,   LSIM_GNM_POSN_ASSIST_GNSS_ALM_IND) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND,       0x830E03u, LSIM, GnmLsim_FreeGnssTime,      LSIM_GNM_POSN_ASSIST_GNSS_TIME_IND) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_RTI_IND,        0x830F03u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_GNSS_RTI_IND) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_ACQ_ASST_IND,   0x831003u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_GNSS_ACQ_ASST_IND) \
    X(LSIM_GNM_POSN_ASSIST_GNSS_TIME_MODEL_IND, 0x831103u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_GNSS_TIME_MODEL_IND) \
    X(LSIM_GNM_POSN_ASSIST_GLON_CHAN_NUM_IND,   0x831203u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_GLON_CHAN_NUM_IND) \
    X(LSIM_GNM_POSN_ASSIST_BDS_GRIDM_IND,       0x831303u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ASSIST_BDS_GRIDM_IND) \
    X(LSIM_GNM_AID_STATUS_REQ,                  0x831700u, LSIM, NoBlocks,                  LSIM_GNM_AID_STATUS_REQ) \
    X(LSIM_GNM_AID_STATUS_CNF,                  0x831801u, GNM,  GnmLsim_FreeAidStatusCnf,  LSIM_GNM_AID_STATUS_CNF) \
    X(LSIM_GNM_POSN_ABORT_REQ,                  0x831900u, LSIM, NoBlocks,                  LSIM_GNM_POSN_ABORT_REQ) \
    X(LSIM_GNM_POSN_ABORT_CNF,                  0x831A01u, GNM,  NoBlocks,                  LSIM_GNM_POSN_ABORT_CNF) \
    X(GNM_LSIM_MO_START_REQ,                    0x831B00u, GNM,  GnmLsim_FreeMoStartReq,    GNM_LSIM_MO_START_REQ) \
    X(GNM_LSIM_MO_START_CNF,                    0x831C01u, LSIM, NoBlocks,                  GNM_LSIM_MO_START_CNF) \
    X(LSIM_GNM_MO_COMPLETE_IND,                 0x831D03u, LSIM, NoBlocks,                  LSIM_GNM_MO_COMPLETE_IND) \
    X(GNM_LSIM_MO_STOP_IND,                     0x831E03u, GNM,  NoBlocks,                  GNM_LSIM_MO_STOP_IND) \
    X(LSIM_GNM_MO_ABORT_IND,                    0x831F03u, LSIM, NoBlocks,                  LSIM_GNM_MO_ABORT_IND) \
    X(GNM_LSIM_RETRIVE_TPLOC_REQ,               0x832100u, GNM,  GnmLsim_FreeTplocReq,      GNM_LSIM_RETRIVE_TPLOC_REQ) \
    X(GNM_LSIM_RETRIVE_TPLOC_CNF,               0x832201u, LSIM, NoBlocks,                  GNM_LSIM_RETRIVE_TPLOC_CNF) \
    X(LSIM_GNM_TPLOC_IND,                       0x832303u, LSIM, NoBlocks,                  LSIM_GNM_TPLOC_IND) \
    X(GNM_LSIM_LSIM_CONFIG_IND,                 0x832403u, GNM,  GnmLsim_FreeLsimConfig,    GNM_LSIM_LSIM_CONFIG_IND) \
    X(LSIM_GNM_RESET_GPS_DATA_IND,              0x832603u, LSIM, NoBlocks,                  LSIM_GNM_RESET_GPS_DATA_IND) \
    X(LSIM_GNM_FTA_PULSE_IND,                   0x832703u, LSIM, GnmLsim_FreeFtaPulse,      LSIM_GNM_FTA_PULSE_IND) \
    X(LSIM_GNM_POSN_START_MSB_GNSS_REQ,         0x832900u, LSIM, NoBlocks,                  LSIM_GNM_POSN_START_MSB_GNSS_REQ) \
    X(LSIM_GNM_POSN_START_MSA_GNSS_REQ,         0x832A00u, LSIM, NoBlocks,                  LSIM_GNM_POSN_START_MSA_GNSS_REQ) \
    X(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND,        0x832B03u, GNM,  NoBlocks,                  GNM_LSIM_POSN_GNSS_MSR_RESULT_IND) \
    X(LSIM_GNM_POSN_START_MSA_GNSS_CNF,         0x832C01u, GNM,  NoBlocks,                  LSIM_GNM_POSN_START_MSA_GNSS_CNF) \
    X(GNM_LSIM_POSN_GNSS_AID_REQ_IND,           0x832D03u, GNM,  GnmLsim_FreeGnssAidReqInd, GNM_LSIM_POSN_GNSS_AID_REQ_IND) \
    X(GNM_LSIM_POSN_GNSS_POS_IND,               0x832E03u, GNM,  NoBlocks,                  GNM_LSIM_POSN_GNSS_POS_IND) \
    X(LSIM_GNM_POSN_START_MSB_GNSS_CNF,         0x832F01u, GNM,  NoBlocks,                  LSIM_GNM_POSN_START_MSB_GNSS_CNF) \
    X(GNM_LSIM_TRIGGERED_START_REQ,             0x833100u, GNM,  GnmLsim_FreeTrigStartReq,  GNM_LSIM_TRIGGERED_START_REQ) \
    X(GNM_LSIM_TRIGGERED_START_CNF,             0x833201u, LSIM, NoBlocks,                  GNM_LSIM_TRIGGERED_START_CNF) \
    X(GNM_LSIM_TRIGGERED_STOP_REQ,              0x833300u, GNM,  NoBlocks,                  GNM_LSIM_TRIGGERED_STOP_REQ) \
    X(GNM_LSIM_TRIGGERED_STOP_CNF,              0x833401u, LSIM, NoBlocks,                  GNM_LSIM_TRIGGERED_STOP_CNF) \
    X(LSIM_GNM_TRIGGERED_STOP_IND,              0x833503u, LSIM, NoBlocks,                  LSIM_GNM_TRIGGERED_STOP_IND) \
    X(LSIM_GNM_TRIGGERED_START_IND,             0x833603u, LSIM, GnmLsim_FreeTriggerParams, LSIM_GNM_TRIGGERED_START_IND) \
    X(GNM_LSIM_TRIGGER_REPORT_IND,              0x833703u, GNM,  NoBlocks,                  GNM_LSIM_TRIGGER_REPORT_IND) \
    X(GNM_LSIM_CHECK_AREA_EVENT_REQ,            0x833800u, GNM,  NoBlocks,                  GNM_LSIM_CHECK_AREAID_EVENT_REQ) \
    X(GNM_LSIM_CHECK_AREA_EVENT_CNF,            0x833901u, LSIM, NoBlocks,                  GNM_LSIM_CHECK_AREAID_EVENT_CNF) \
    X(LSIM_GNM_TRIGGER_PARAMS_IND,              0x833A03u, LSIM, GnmLsim_FreeTriggerParams, LSIM_GNM_TRIGGER_PARAMS_IND) \
    X(GNM_LSIM_TRIGGER_IND,                     0x833B03u, GNM,  GnmLsim_FreeTriggerInd,    GNM_LSIM_TRIGGER_IND) \
    X(LSIM_GNM_TRIGGER_POS_IND,                 0x833C03u, LSIM, NoBlocks,                  LSIM_GNM_TRIGGER_POS_IND) \
    X(LSIM_GNM_CLOCK_CAL_IND,                   0x833D03u, LSIM, NoBlocks,                  LSIM_GNM_CLOCK_CAL_IND) \
    X(GNM_LSIM_CLOCK_CAL_REQ,                   0x833E00u, GNM,  NoBlocks,                  GNM_LSIM_CLOCK_CAL_REQ) \
    X(GNM_LSIM_EXT_AID_REQ_IND,                 0x834403u, GNM,  GnmLsim_FreeExtAidReqInd,  GNM_LSIM_EXT_AID_REQ_IND) \
    X(LSIM_GNM_CMCC_LOG_IND,                    0x834503u, LSIM, NoBlocks,                  LSIM_GNM_CMCC_LOG_IND) \
    X(LSIM_GNM_UNSOL_UPDT_REG_IND,              0x834600u, LSIM, NoBlocks,                  LSIM_GNM_UNSOL_UPDT_REG_IND) \
    X(GNM_LSIM_UNSOL_POS_UPDT_IND,              0x834703u, GNM,  NoBlocks,                  GNM_LSIM_UNSOL_POS_UPDT_IND) \
    X(LSIM_GNM_CELL_CHANGE_IND,                 0x834803u, LSIM, NoBlocks,                  LSIM_GNM_CELL_CHANGE_IND)
// clang-format on

#define GNM_LSIM_MSG_ID_CONSTANT(name, id, sender, blocks, gnmName) constexpr uint32_t name = id;
GNM_LSIM_MSG_LIST(GNM_LSIM_MSG_ID_CONSTANT)
#undef GNM_LSIM_MSG_ID_CONSTANT

// True for an id of the interface.
constexpr bool GnmLsimMsgListed(uint32_t msgId) {
    switch (msgId) {
#define GNM_LSIM_LISTED_CASE(name, id, sender, blocks, gnmName) case name:
        GNM_LSIM_MSG_LIST(GNM_LSIM_LISTED_CASE)
#undef GNM_LSIM_LISTED_CASE
        return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Shared records

// GAD shapes.
enum {
    GAD_SHAPE_POINT = 0,
    GAD_SHAPE_CIRCLE = 1,
    GAD_SHAPE_ELLIPSE = 3,
    GAD_SHAPE_ALTITUDE = 8,
    GAD_SHAPE_ELLIPSOID = 9,
};

// Accepted shape set of a network request (0 accepts all).
enum {
    GAD_ACCEPT_CIRCLE = 0x02,
    GAD_ACCEPT_ELLIPSE = 0x04,
    GAD_ACCEPT_ALTITUDE = 0x08,
    GAD_ACCEPT_ELLIPSOID = 0x10,
};

#define GAD_NONE 255u        // an uncertainty code, angle or confidence that is not given
#define GAD_ALT_DIR_NONE 2u  // altitude direction of a position without altitude
#define GAD_NO_DELTA_CELL_TIME 0x7FFFFFFFu

typedef struct GnssRefPosition {
    uint32_t v_Status;  // 0 position present, 1 none
    uint32_t v_3DFix;
    uint32_t v_Shape;
    uint32_t v_LatSign;      // 0 north, 1 south
    uint32_t v_Latitude;     // 23-bit magnitude
    int32_t v_Longitude;     // 24-bit two's complement, sign-extended
    uint16_t v_Altitude;     // m
    uint8_t v_UncSemiMajor;  // code K
    uint8_t v_UncSemiMinor;
    uint8_t v_Orientation;    // degrees
    uint32_t v_AltDirection;  // 0 height, 1 depth, 2 none
    uint8_t v_AltUnc;         // vertical code K
    uint8_t v_Confidence;
    uint8_t v_IncludedAngle;
    uint8_t v_OffsetAngle;
    int32_t v_InnerRadius;
} GnssRefPosition;

typedef struct GadPosition {
    uint32_t v_NoPosition;
    uint32_t v_3DFix;
    uint32_t v_Shape;
    uint32_t v_LatSign;
    uint32_t v_GpsTow;  // ms
    uint32_t v_GpsTowUnc;
    uint32_t v_RefDeltaCellTime;  // us, 0x7FFFFFFF none
    uint32_t v_Latitude;
    int32_t v_Longitude;
    uint16_t v_Altitude;
    uint8_t v_UncSemiMajor;
    uint8_t v_UncSemiMinor;
    uint8_t v_Orientation;
    uint32_t v_AltDirection;
    uint8_t v_AltUnc;
    uint8_t v_Confidence;
    uint8_t v_IncludedAngle;
    uint8_t v_OffsetAngle;
    int32_t v_InnerRadius;
    uint32_t v_GpsTowFrac;  // 0xFFFFFFFF none
} GadPosition;

typedef struct DateTime {
    uint16_t v_Year;
    uint16_t v_Month;  // 1 to 12
    uint16_t v_Day;
    uint16_t v_Hour;
    uint16_t v_Minute;
    uint16_t v_Second;
    uint16_t v_Millisecond;
    uint32_t v_Tick;  // local millisecond tick when the record was made
} DateTime;

// Velocity types of a position result.
enum {
    GNSS_VEL_NONE = 0,
    GNSS_VEL_HOR = 1,
    GNSS_VEL_HOR_VER = 2,
    GNSS_VEL_HOR_UNC = 4,
    GNSS_VEL_HOR_VER_UNC = 8,
};

typedef struct GnssPositionResult {
    uint32_t v_Session;
    uint8_t v_FinalReport;
    uint8_t v_GnssUsed;
    GnssRefPosition position;
    uint32_t v_VelocityType;
    uint16_t v_Bearing;
    uint16_t v_HorSpeed;
    uint8_t v_VerDirection;
    int16_t v_VerSpeed;
    uint16_t v_HorSpeedUnc;
    uint16_t v_VerSpeedUnc;
    uint32_t v_GpsTow;     // 0xFFFFFFFF without GPS
    uint8_t v_GpsTimeUnc;  // 255 without GPS
    uint32_t v_TimeOfDay;  // ms within the hour
    uint16_t v_TodFrac;    // units of 250 ns
    uint8_t v_TodUnc;
    uint8_t v_Reserved;  // always 255
    uint32_t v_FineTimeDelta;
    uint32_t v_Gnss;  // GNS bit of the time of day
} GnssPositionResult;

#define GNSS_MEAS_MAX_GPS 64
#define GNSS_MEAS_GPS_FILLED 16
#define GNSS_MEAS_MAX_BLOCKS 16
#define GNSS_MEAS_MAX_SV 64

typedef struct GnssGpsMeasSlot {
    uint8_t v_SvId;
    uint8_t v_Cn0;
    int16_t v_Doppler;
    uint16_t v_WholeChips;
    uint16_t v_FracChips;
    uint8_t v_MpathInd;
    uint8_t v_PsRmsErr;
} GnssGpsMeasSlot;

// Flag bits of a satellite entry.
enum {
    GNSS_MEAS_FLAG_ADR_NEGATIVE = 0x01,
    GNSS_MEAS_FLAG_CARRIER_LOCKED = 0x02,
};

typedef struct GnssSvMeas {
    uint8_t v_SvId;
    uint8_t v_Cn0;
    uint8_t v_MpathInd;
    uint8_t v_Flags;
    uint8_t v_IntCodePhase;
    uint8_t v_CodePhaseRmsErr;
    uint32_t v_CodePhase;
    int16_t v_Doppler;
    uint32_t v_Reserved;  // always 0
} GnssSvMeas;

// One constellation; room for every satellite, and filler to the block's fixed size.
typedef struct GnssMeasBlock {
    uint32_t v_Gnss;  // GNS bit
    uint32_t v_One;   // always 1
    uint8_t v_SignalId;
    uint8_t v_CodePhaseAmbiguity;
    uint8_t v_NumSv;
    GnssSvMeas a_Sv[GNSS_MEAS_MAX_SV];
    uint8_t a_Filler[10280 - 12 - GNSS_MEAS_MAX_SV * 20];
} GnssMeasBlock;

typedef struct GnssMeasurementResult {
    uint32_t v_Session;
    uint8_t v_FinalReport;
    uint8_t v_MeasMask;  // bit 0 GPS list filled, bit 1 always
    uint32_t v_GpsTow;
    uint32_t v_GpsFineTime;
    uint8_t v_GpsTowUnc;
    uint8_t v_GpsDeltaTow;
    uint32_t v_NoGpsMeas;
    uint8_t v_NumGpsMeas;
    GnssGpsMeasSlot a_GpsMeas[GNSS_MEAS_MAX_GPS];
    uint32_t v_NoGnssMeas;
    uint32_t v_GnssGpsTow;    // 0xFFFFFFFF without a GPS list
    uint8_t v_GnssGpsTowUnc;  // 255 without a GPS list
    uint32_t v_TimeOfDay;     // ms within the hour
    uint16_t v_TodFrac;       // units of 250 ns
    uint8_t v_TodUnc;
    uint8_t v_DeltaTod;  // 255 when the chip's value is negative
    uint32_t v_FineTime;
    uint32_t v_Gnss;  // GNS bit of the time of day
    uint8_t v_NumBlocks;
    GnssMeasBlock a_Blocks[GNSS_MEAS_MAX_BLOCKS];
} GnssMeasurementResult;

static_assert(sizeof(GnssRefPosition) == 44, "GnssRefPosition");
static_assert(sizeof(GadPosition) == 60 && offsetof(GadPosition, v_GpsTowFrac) == 56,
              "GadPosition");
static_assert(sizeof(DateTime) == 20, "DateTime");
static_assert(sizeof(GnssPositionResult) == 92 && offsetof(GnssPositionResult, v_Gnss) == 88,
              "GnssPositionResult");
static_assert(sizeof(GnssSvMeas) == 20 && sizeof(GnssMeasBlock) == 10280, "measurement block");
static_assert(sizeof(GnssMeasurementResult) == 165180 &&
                  offsetof(GnssMeasurementResult, a_Blocks) == 700,
              "GnssMeasurementResult");

// ---------------------------------------------------------------------------------------------
// Assistance items and triggered starts from LSIM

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
// ---------------------------------------------------------------------------------------------
// Assistance items that carry no nested block, and the test-log line (no GNM row serves the
// items; they reach GNM's default row). Each item ends with its source (0 to 4) and -1.

#define GPS_ACQ_MAX_SV 16
#define GPS_RTI_MAX_SV 16
#define GNSS_RTI_MAX_SV 64
#define GNSS_ACQ_MAX_SV 64
#define GNSS_TIME_MODEL_MAX 8
#define GLON_CHAN_NUM_MAX_SV 24
#define BDS_GRID_MAX_ELEMENTS 320
#define LSIM_GNM_CMCC_TEXT 256

typedef struct GpsAcqAsstElement {
    uint8_t v_SvId;
    uint8_t v_D1;
    int16_t v_D0;
    uint8_t v_Uncert;
    uint8_t v_Phase;
    uint16_t v_CPhase;
    uint8_t v_BitNum;
    uint8_t v_Window;
    uint8_t v_Azimuth;
    uint8_t v_Elev;
} GpsAcqAsstElement;

typedef struct GpsAcqAsst {
    uint32_t v_Tow;
    uint32_t v_TowUnc;
    uint32_t v_Time;
    uint32_t v_TimeUnc;
    uint8_t v_NrOfSats;
    GpsAcqAsstElement a_Elements[GPS_ACQ_MAX_SV];
} GpsAcqAsst;

typedef struct GpsUtcModel {
    int32_t v_A1;
    int32_t v_A0;
    uint8_t v_Tot;
    uint8_t v_WnT;
    int8_t v_TLs;
    uint8_t v_WnLsf;
    int8_t v_Dn;
    int8_t v_TLsf;
} GpsUtcModel;

typedef struct BdsUtcModel {
    int32_t v_A1;
    int32_t v_A0;
    int8_t v_Dtls;
    uint8_t v_WnLsf;
    int8_t v_Dn;
    int8_t v_Dtlsf;
    uint8_t a_Zero[4];
} BdsUtcModel;

typedef struct GnssAcqAsstElement {
    uint32_t v_Id;  // GNSS id
    uint8_t v_SgnlId;
    uint8_t v_SvId;
    int16_t v_D0;
    uint8_t v_D1;
    uint8_t v_Unc;
    int16_t v_Phase;
    uint8_t v_IntPhase;
    uint8_t v_Window;
    int16_t v_Azimuth;
    uint8_t v_Elev;
} GnssAcqAsstElement;

typedef struct GnssAcqAsst {
    int32_t v_Tod;  // ms
    int32_t v_Tow;  // ms
    uint32_t v_TimeId;
    uint8_t v_Confi;
    uint8_t v_NumAA;
    GnssAcqAsstElement a_Elements[GNSS_ACQ_MAX_SV];
} GnssAcqAsst;

typedef struct GnssTimeModelElement {
    uint16_t v_RefTime;
    int32_t v_TA0;
    int32_t v_TA1;
    int8_t v_TA2;
    uint32_t v_GnssIdTo;
    uint16_t v_WeekNum;
    int16_t v_DeltaT;
} GnssTimeModelElement;

typedef struct GnssTimeModelList {
    uint32_t v_GnssIdFrom;
    uint8_t v_NumTM;
    GnssTimeModelElement a_Elements[GNSS_TIME_MODEL_MAX];
} GnssTimeModelList;

typedef struct BdsGridElement {
    uint16_t v_IgpId;
    uint16_t v_VerticalDelay;
    uint8_t v_Givei;
} BdsGridElement;

typedef struct LsimGnmAcqInd {  // LSIM_GNM_POSN_ASSIST_ACQ_IND
    AgpsFsmMsgHdr hdr;
    GpsAcqAsst acq;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmAcqInd;

typedef struct LsimGnmRtiInd {  // LSIM_GNM_POSN_ASSIST_RTI_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_Count;
    uint8_t a_BadSvId[GPS_RTI_MAX_SV];
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmRtiInd;

typedef struct LsimGnmIonoModelInd {  // LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Constellation;  // 1 GPS, 64 BeiDou
    int8_t a_Alpha[4];
    int8_t a_Beta[4];
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmIonoModelInd;

typedef struct LsimGnmUtcModelInd {  // LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_Constellation;  // 1 GPS, 5 BeiDou
    union {
        GpsUtcModel gps;
        BdsUtcModel bds;
    } model;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmUtcModelInd;

typedef struct LsimGnmGnssRtiInd {  // LSIM_GNM_POSN_ASSIST_GNSS_RTI_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_Count;
    uint32_t a_GnssId[GNSS_RTI_MAX_SV];
    uint8_t a_SvId[GNSS_RTI_MAX_SV];
    uint8_t a_SignalId[GNSS_RTI_MAX_SV];
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGnssRtiInd;

typedef struct LsimGnmGnssAcqAsstInd {  // LSIM_GNM_POSN_ASSIST_GNSS_ACQ_ASST_IND
    AgpsFsmMsgHdr hdr;
    GnssAcqAsst acq;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGnssAcqAsstInd;

typedef struct LsimGnmGnssTimeModelInd {  // LSIM_GNM_POSN_ASSIST_GNSS_TIME_MODEL_IND
    AgpsFsmMsgHdr hdr;
    GnssTimeModelList list;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGnssTimeModelInd;

typedef struct LsimGnmGlonChanNumInd {  // LSIM_GNM_POSN_ASSIST_GLON_CHAN_NUM_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_Count;
    uint8_t a_SvId[GLON_CHAN_NUM_MAX_SV];
    int8_t a_Channel[GLON_CHAN_NUM_MAX_SV];
    uint8_t a_SignalId[GLON_CHAN_NUM_MAX_SV];
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGlonChanNumInd;

typedef struct LsimGnmBdsGridInd {  // LSIM_GNM_POSN_ASSIST_BDS_GRIDM_IND
    AgpsFsmMsgHdr hdr;
    uint16_t v_RefTime;
    uint16_t v_NumElements;  // the delivered ones are filled first
    BdsGridElement a_Elements[BDS_GRID_MAX_ELEMENTS];
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmBdsGridInd;

typedef struct LsimGnmCmccLogInd {  // LSIM_GNM_CMCC_LOG_IND
    AgpsFsmMsgHdr hdr;
    int32_t v_EventCode;
    char a_Text[LSIM_GNM_CMCC_TEXT];
    char a_Description[LSIM_GNM_CMCC_TEXT];
} LsimGnmCmccLogInd;

static_assert(sizeof(GpsAcqAsstElement) == 12 && offsetof(GpsAcqAsst, a_Elements) == 18 &&
                  sizeof(GpsAcqAsst) == 212,
              "GPS acquisition assistance");
static_assert(sizeof(GpsUtcModel) == 16 && sizeof(BdsUtcModel) == 16, "UTC models");
static_assert(sizeof(GnssAcqAsstElement) == 20 && offsetof(GnssAcqAsst, a_Elements) == 16 &&
                  sizeof(GnssAcqAsst) == 1296,
              "GNSS acquisition assistance");
static_assert(sizeof(GnssTimeModelElement) == 24 && sizeof(GnssTimeModelList) == 200,
              "GNSS time-model list");
static_assert(sizeof(BdsGridElement) == 6, "BeiDou grid element");
static_assert(offsetof(LsimGnmAcqInd, v_Source) == 220 && sizeof(LsimGnmAcqInd) == 228,
              "LSIM_GNM_POSN_ASSIST_ACQ_IND");
static_assert(offsetof(LsimGnmRtiInd, v_Source) == 28 && sizeof(LsimGnmRtiInd) == 36,
              "LSIM_GNM_POSN_ASSIST_RTI_IND");
static_assert(offsetof(LsimGnmIonoModelInd, v_Source) == 20 && sizeof(LsimGnmIonoModelInd) == 28,
              "LSIM_GNM_POSN_ASSIST_IONO_MODEL_IND");
static_assert(offsetof(LsimGnmUtcModelInd, v_Source) == 28 && sizeof(LsimGnmUtcModelInd) == 36,
              "LSIM_GNM_POSN_ASSIST_UTC_MODEL_IND");
static_assert(offsetof(LsimGnmGnssRtiInd, a_SvId) == 268 &&
                  offsetof(LsimGnmGnssRtiInd, v_Source) == 396 && sizeof(LsimGnmGnssRtiInd) == 404,
              "LSIM_GNM_POSN_ASSIST_GNSS_RTI_IND");
static_assert(offsetof(LsimGnmGnssAcqAsstInd, v_Source) == 1304 &&
                  sizeof(LsimGnmGnssAcqAsstInd) == 1312,
              "LSIM_GNM_POSN_ASSIST_GNSS_ACQ_ASST_IND");
static_assert(offsetof(LsimGnmGnssTimeModelInd, v_Source) == 208 &&
                  sizeof(LsimGnmGnssTimeModelInd) == 216,
              "LSIM_GNM_POSN_ASSIST_GNSS_TIME_MODEL_IND");
static_assert(offsetof(LsimGnmGlonChanNumInd, v_Source) == 84 &&
                  sizeof(LsimGnmGlonChanNumInd) == 92,
              "LSIM_GNM_POSN_ASSIST_GLON_CHAN_NUM_IND");
static_assert(offsetof(LsimGnmBdsGridInd, a_Elements) == 12 &&
                  offsetof(LsimGnmBdsGridInd, v_Source) == 1932 &&
                  sizeof(LsimGnmBdsGridInd) == 1940,
              "LSIM_GNM_POSN_ASSIST_BDS_GRIDM_IND");
static_assert(offsetof(LsimGnmCmccLogInd, a_Description) == 268 && sizeof(LsimGnmCmccLogInd) == 524,
              "LSIM_GNM_CMCC_LOG_IND");

// ---------------------------------------------------------------------------------------------
// Configuration records, GNM_LSIM_LSIM_CONFIG_IND
// GNM_LSIM_LSIM_CONFIG_IND: the user or the platform configuration as LSIM takes it (natural
// alignment, in-memory only). Exactly one of the two records travels with each message; both
// belong to LSIM on arrival, which frees them.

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

// ---------------------------------------------------------------------------------------------
// Assistance requests

// The request flags block: each byte 0 or 1.
enum {
    AID_REQ_FLAG_REF_TIME = 0,
    AID_REQ_FLAG_REF_POS = 1,
    AID_REQ_FLAG_IONO = 2,
    AID_REQ_FLAG_GPS = 3,
    AID_REQ_FLAG_GLONASS = 4,
    AID_REQ_FLAG_QZSS = 5,
    AID_REQ_FLAG_SBAS = 6,
    AID_REQ_FLAG_BEIDOU = 7,
    AID_REQ_NUM_FLAGS = 8,
};

#define GNSS_AID_REQ_MAX_SV 64

typedef struct GnssAidRequest {
    uint32_t v_Gnss;  // GNS bit
    uint8_t v_UtcModel;
    uint8_t v_Rti;
    uint8_t v_Almanac;
    uint8_t v_NavModel;
    uint8_t v_RefMeas;
    uint8_t v_DataBits;
    uint8_t v_AuxInfo;
    uint8_t v_GridIono;
    uint8_t v_TimeModel;
    uint8_t v_AlmModelNum;
    uint8_t v_NavModelNum;
    uint8_t v_ClockModelNum;
    uint16_t v_WeekOrDay;
    uint8_t v_Toe;
    uint8_t v_ToeLimit;
    uint8_t v_NumStoredSv;  // at most 48
    uint8_t a_SvId[GNSS_AID_REQ_MAX_SV];
    uint16_t a_Iod[GNSS_AID_REQ_MAX_SV];
} GnssAidRequest;

// The session field, then six nested blocks, each may be null.
typedef struct AidRequest {
    uint32_t v_Session;  // 0 from GNM; LSIM's native id when passed on
    uint8_t* p_Flags;    // AID_REQ_NUM_FLAGS bytes
    GnssAidRequest* p_Gps;
    GnssAidRequest* p_Glonass;
    GnssAidRequest* p_Qzss;
    GnssAidRequest* p_Sbas;
    GnssAidRequest* p_Beidou;
} AidRequest;

// The network's quality of service, carried inside the two positioning requests.
typedef struct LocInfoRequest {
    uint32_t v_LocationType;  // 0 MS-assisted, 1 MS-based
    uint16_t v_ReportAmount;
    uint8_t v_HorAcc;
    uint8_t v_HorAccConf;
    uint8_t v_VerAcc;
    uint8_t v_VerAccConf;
    uint32_t v_ResponseTime;  // ms
    uint32_t v_ReportingType;
    uint32_t v_AgeLimit;           // ms
    uint32_t v_EarlyResponseTime;  // ms, 0 none
    uint32_t v_VelocityTypes;
    uint32_t v_ShapeTypes;
    uint8_t v_Gnss;
    uint8_t v_AsstAvailable;
} LocInfoRequest;

// ---------------------------------------------------------------------------------------------
// Payloads from GNM to LSIM

#define GNM_LSIM_MAX_THIRD_PARTIES 5
#define GNM_LSIM_THIRD_PARTY_TEXT 41
#define GNM_LSIM_THIRD_PARTY_NAME 40
#define GNM_LSIM_CLIENT_TEXT 65

typedef struct GnmLsimClientTexts {
    char a_Text[3][GNM_LSIM_CLIENT_TEXT];
} GnmLsimClientTexts;

typedef struct GnmLsimThirdParty {
    uint8_t v_Byte0;
    uint8_t v_Byte1;
    char a_Text1[GNM_LSIM_THIRD_PARTY_TEXT];
    uint8_t v_Text1Len;
    uint8_t v_Byte2;
    uint8_t v_Byte3;
    char a_Text2[GNM_LSIM_THIRD_PARTY_TEXT];
    uint8_t v_Text2Len;
    uint32_t v_Word;
    char a_Name[GNM_LSIM_THIRD_PARTY_NAME];
} GnmLsimThirdParty;

typedef struct LsimGnmAidStatusCnf {  // LSIM_GNM_AID_STATUS_CNF
    AgpsFsmMsgHdr hdr;
    AidRequest aidReq;
    uint8_t v_AsstRequired;
    int32_t v_RequestId;  // -1 none
    GadPosition position;
    DateTime dateTime;
    uint8_t v_PosIncluded;
} LsimGnmAidStatusCnf;

typedef struct GnmLsimSessionMsg {  // LSIM_GNM_POSN_ABORT_CNF, GNM_LSIM_MO_STOP_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
} GnmLsimSessionMsg;

// Request flags of an MO start.
enum {
    GNM_LSIM_MO_ASSIST = 0x01,
    GNM_LSIM_MO_LOCATION = 0x02,
    GNM_LSIM_MO_THIRD_PARTIES = 0x04,
    GNM_LSIM_MO_CLIENT_TEXTS = 0x08,
};

typedef struct GnmLsimMoStartReq {  // GNM_LSIM_MO_START_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint8_t v_Flags;
    uint8_t v_MoType;  // 255 none
    AidRequest aidReq;
    uint8_t v_HorAcc;
    uint8_t v_VerAcc;
    uint32_t v_MaxAge;        // s
    uint32_t v_ResponseTime;  // ms
    uint8_t v_NumThirdParties;
    GnmLsimThirdParty a_ThirdParties[GNM_LSIM_MAX_THIRD_PARTIES];
    GnmLsimClientTexts texts;
} GnmLsimMoStartReq;

typedef struct GnmLsimTplocReq {  // GNM_LSIM_RETRIVE_TPLOC_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint8_t v_HorAcc;
    uint8_t v_VerAcc;
    uint32_t v_MaxAge;  // s
    uint32_t v_ResponseTime;
    uint32_t v_IdType;  // 1 to 12, else 0
    char a_Id[GNM_LSIM_THIRD_PARTY_NAME];
    GnmLsimClientTexts* p_Texts;  // or null
} GnmLsimTplocReq;

typedef struct GnmLsimMsrResultInd {  // GNM_LSIM_POSN_GNSS_MSR_RESULT_IND
    AgpsFsmMsgHdr hdr;
    GnssMeasurementResult result;
    uint32_t v_SessionId;
} GnmLsimMsrResultInd;

typedef struct GnmLsimStartCnf {  // LSIM_GNM_POSN_START_MSA_GNSS_CNF, ..._MSB_GNSS_CNF
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_Status;  // 0 accepted, 1 refused
} GnmLsimStartCnf;

typedef struct GnmLsimGnssAidReqInd {  // GNM_LSIM_POSN_GNSS_AID_REQ_IND
    AgpsFsmMsgHdr hdr;
    AidRequest aidReq;
    uint32_t v_SessionId;
} GnmLsimGnssAidReqInd;

typedef struct GnmLsimGnssPosInd {  // GNM_LSIM_POSN_GNSS_POS_IND
    AgpsFsmMsgHdr hdr;
    GnssPositionResult result;
    uint32_t v_SessionId;
} GnmLsimGnssPosInd;

typedef struct GnmLsimTrigStartReq {  // GNM_LSIM_TRIGGERED_START_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    TriggerPeriodicParams* p_Periodic;    // or null
    TriggerAreaEventParams* p_AreaEvent;  // or null
    uint8_t v_NumThirdParties;
    GnmLsimThirdParty* a_ThirdParties[GNM_LSIM_MAX_THIRD_PARTIES];  // each or null
    GnmLsimClientTexts* p_Texts;                                    // or null
} GnmLsimTrigStartReq;

// GNM_LSIM_TRIGGERED_STOP_REQ, GNM_LSIM_CHECK_AREA_EVENT_REQ (third word 0), and from LSIM
// LSIM_GNM_TRIGGERED_STOP_IND and GNM_LSIM_CHECK_AREA_EVENT_CNF (position status).
typedef struct GnmLsimTrigSessionMsg {
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_SessionType;  // 1 GNM's client, 2 LSIM's
    uint32_t v_Value;
} GnmLsimTrigSessionMsg;

typedef struct GnmLsimTrigReportInd {  // GNM_LSIM_TRIGGER_REPORT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_SessionType;
    uint32_t v_NoPosition;
    uint32_t v_ReportNum;
    GadPosition position;
    DateTime dateTime;
} GnmLsimTrigReportInd;

typedef struct GnmLsimTriggerInd {  // GNM_LSIM_TRIGGER_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_SessionType;
    AidRequest aidReq;
    uint8_t v_AsstRequired;
    uint32_t v_ReportNum;
} GnmLsimTriggerInd;

typedef struct GnmLsimClockCalReq {  // GNM_LSIM_CLOCK_CAL_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_Request;  // 1 start, 0 stop
    uint32_t a_Zero[2];
} GnmLsimClockCalReq;

typedef struct GnmLsimExtAidReqInd {  // GNM_LSIM_EXT_AID_REQ_IND
    AgpsFsmMsgHdr hdr;
    AidRequest aidReq;
} GnmLsimExtAidReqInd;

typedef struct GnmLsimUnsolPosInd {  // GNM_LSIM_UNSOL_POS_UPDT_IND
    AgpsFsmMsgHdr hdr;
    GnssRefPosition position;
} GnmLsimUnsolPosInd;

// ---------------------------------------------------------------------------------------------
// Payloads from LSIM to GNM that GNM's rows serve

typedef struct LsimGnmRefPosInd {  // LSIM_GNM_POSN_ASSIST_GNSS_REF_POS_IND
    AgpsFsmMsgHdr hdr;
    GnssRefPosition position;
    uint32_t v_Source;  // 3 from the cell-ID database
    int32_t v_End;
} LsimGnmRefPosInd;

typedef struct LsimGnmUtcTimeInd {  // LSIM_GNM_POSN_ASSIST_UTC_TIME_IND
    AgpsFsmMsgHdr hdr;
    uint64_t v_UtcTime;  // ms
    uint32_t v_Uncertainty;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmUtcTimeInd;

typedef struct LsimGnmGpsTimeInd {  // LSIM_GNM_POSN_ASSIST_TIME_IND
    AgpsFsmMsgHdr hdr;
    GpsRefTime time;
    uint32_t v_Source;
    int32_t v_End;
} LsimGnmGpsTimeInd;

typedef struct LsimGnmAidStatusReq {  // LSIM_GNM_AID_STATUS_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_WaitTime;  // s, 0 none
    uint32_t v_RequestId;
} LsimGnmAidStatusReq;

// GNM_LSIM_MO_START_CNF (result 0 accepted) and GNM_LSIM_RETRIVE_TPLOC_CNF (no MO type; result
// 0 success).
typedef struct LsimGnmMoStartCnf {
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_Result;
    uint32_t v_MoType;
} LsimGnmMoStartCnf;

typedef struct LsimGnmTplocCnf {
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_Result;
} LsimGnmTplocCnf;

typedef struct LsimGnmMoCompleteInd {  // LSIM_GNM_MO_COMPLETE_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    GadPosition position;
    DateTime dateTime;
} LsimGnmMoCompleteInd;

typedef struct LsimGnmMoAbortInd {  // LSIM_GNM_MO_ABORT_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_Reason;
} LsimGnmMoAbortInd;

typedef struct LsimGnmPosReportInd {  // LSIM_GNM_TPLOC_IND; LSIM_GNM_TRIGGER_POS_IND adds a type
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_Status;  // 0 position valid
    GadPosition position;
    DateTime dateTime;
} LsimGnmPosReportInd;

typedef struct LsimGnmTriggerPosInd {  // LSIM_GNM_TRIGGER_POS_IND
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_SessionType;
    uint32_t v_NoPosition;
    GadPosition position;
    DateTime dateTime;
} LsimGnmTriggerPosInd;

typedef struct LsimGnmPosnStartReq {  // LSIM_GNM_POSN_START_MSB/MSA_GNSS_REQ
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;  // LSIM's GNM-session slot, 0 to 9
    uint8_t v_Emergency;
    LocInfoRequest locInfo;
} LsimGnmPosnStartReq;

typedef struct LsimGnmTrigStartCnf {  // GNM_LSIM_TRIGGERED_START_CNF
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_Result;  // 0 accepted
    uint32_t v_MoType;
    uint32_t v_Unused;
    uint32_t v_AreaIdMapping;
} LsimGnmTrigStartCnf;

typedef struct LsimGnmTrigStopCnf {  // GNM_LSIM_TRIGGERED_STOP_CNF
    AgpsFsmMsgHdr hdr;
    uint32_t v_SessionId;
    uint32_t v_SessionType;
} LsimGnmTrigStopCnf;

typedef struct LsimGnmClockCalInd {  // LSIM_GNM_CLOCK_CAL_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_State;
    uint8_t v_LockStatus;
    uint32_t v_RmsErrPpb;
    uint32_t v_FrequencyHz;
} LsimGnmClockCalInd;

typedef struct LsimGnmUnsolRegInd {  // LSIM_GNM_UNSOL_UPDT_REG_IND
    AgpsFsmMsgHdr hdr;
    uint8_t v_Register;  // 1 register, else deregister
    uint16_t v_MinIntervalS;
} LsimGnmUnsolRegInd;

// ---------------------------------------------------------------------------------------------
// Freeing the nested blocks (the blocks column of GNM_LSIM_MSG_LIST)

typedef void (*GnmLsimFreeFn)(void* p_Payload);

template <typename Block>
inline void GnmLsim_FreeBlock(Block*& p_Block) {
    free(p_Block);
    p_Block = nullptr;
}

inline void GnmLsim_FreeAidRequest(AidRequest& req) {
    GnmLsim_FreeBlock(req.p_Flags);
    GnmLsim_FreeBlock(req.p_Gps);
    GnmLsim_FreeBlock(req.p_Glonass);
    GnmLsim_FreeBlock(req.p_Qzss);
    GnmLsim_FreeBlock(req.p_Sbas);
    GnmLsim_FreeBlock(req.p_Beidou);
}

template <typename RefTime>
inline void GnmLsim_FreeRefTimeBlocks(RefTime& time) {
    GnmLsim_FreeBlock(time.p_NetworkTime);
    GnmLsim_FreeBlock(time.p_CellTime);
}

// The point array of every polygon area, the area array and the parameters themselves.
inline void GnmLsim_FreeAreaEventParams(TriggerAreaEventParams*& p_Event) {
    if (p_Event == nullptr) return;
    if (p_Event->p_Areas != nullptr) {
        for (uint8_t i = 0; i < p_Event->v_NumAreas; ++i) {
            TriggerTargetArea& area = p_Event->p_Areas[i];
            if (area.v_Shape == TRIGGER_AREA_POLYGON) GnmLsim_FreeBlock(area.u.polygon.p_Points);
        }
        GnmLsim_FreeBlock(p_Event->p_Areas);
    }
    GnmLsim_FreeBlock(p_Event);
}

inline void GnmLsim_FreeLsimConfig(void* p_Payload) {
    GnmLsimConfigInd* msg = static_cast<GnmLsimConfigInd*>(p_Payload);
    GnmLsim_FreeBlock(msg->p_UserCfg);
    GnmLsim_FreeBlock(msg->p_PltfmCfg);
}
inline void GnmLsim_FreeGnssEphList(void* p_Payload) {
    GnmLsim_FreeBlock(static_cast<LsimGnmGnssEphInd*>(p_Payload)->p_Elements);
}
inline void GnmLsim_FreeGpsNavModel(void* p_Payload) {
    GnmLsim_FreeBlock(static_cast<LsimGnmNavModelInd*>(p_Payload)->p_Elements);
}
inline void GnmLsim_FreeGpsAlmanac(void* p_Payload) {
    LsimGnmAlmanacInd* msg = static_cast<LsimGnmAlmanacInd*>(p_Payload);
    GnmLsim_FreeBlock(msg->p_Elements);
    GnmLsim_FreeBlock(msg->p_GlobalHealth);
}
inline void GnmLsim_FreeGnssAlmList(void* p_Payload) {
    GnmLsim_FreeBlock(static_cast<LsimGnmGnssAlmInd*>(p_Payload)->p_Elements);
}
inline void GnmLsim_FreeGpsTime(void* p_Payload) {
    GnmLsim_FreeRefTimeBlocks(static_cast<LsimGnmGpsTimeInd*>(p_Payload)->time);
}
inline void GnmLsim_FreeGnssTime(void* p_Payload) {
    GnmLsim_FreeRefTimeBlocks(static_cast<LsimGnmGnssTimeInd*>(p_Payload)->time);
}
inline void GnmLsim_FreeFtaPulse(void* p_Payload) {
    LsimGnmFtaPulseInd* msg = static_cast<LsimGnmFtaPulseInd*>(p_Payload);
    GnmLsim_FreeRefTimeBlocks(msg->gpsTime);
    GnmLsim_FreeRefTimeBlocks(msg->gnssTime);
}
inline void GnmLsim_FreeTriggerParams(void* p_Payload) {
    LsimGnmTriggeredStartInd* msg = static_cast<LsimGnmTriggeredStartInd*>(p_Payload);
    GnmLsim_FreeBlock(msg->p_Periodic);
    GnmLsim_FreeAreaEventParams(msg->p_AreaEvent);
}
inline void GnmLsim_FreeAidStatusCnf(void* p_Payload) {
    GnmLsim_FreeAidRequest(static_cast<LsimGnmAidStatusCnf*>(p_Payload)->aidReq);
}
inline void GnmLsim_FreeMoStartReq(void* p_Payload) {
    GnmLsim_FreeAidRequest(static_cast<GnmLsimMoStartReq*>(p_Payload)->aidReq);
}
inline void GnmLsim_FreeTplocReq(void* p_Payload) {
    GnmLsim_FreeBlock(static_cast<GnmLsimTplocReq*>(p_Payload)->p_Texts);
}
inline void GnmLsim_FreeGnssAidReqInd(void* p_Payload) {
    GnmLsim_FreeAidRequest(static_cast<GnmLsimGnssAidReqInd*>(p_Payload)->aidReq);
}
inline void GnmLsim_FreeTrigStartReq(void* p_Payload) {
    GnmLsimTrigStartReq* msg = static_cast<GnmLsimTrigStartReq*>(p_Payload);
    GnmLsim_FreeBlock(msg->p_Periodic);
    GnmLsim_FreeAreaEventParams(msg->p_AreaEvent);
    for (GnmLsimThirdParty*& p_Party : msg->a_ThirdParties) GnmLsim_FreeBlock(p_Party);
    GnmLsim_FreeBlock(msg->p_Texts);
}
inline void GnmLsim_FreeTriggerInd(void* p_Payload) {
    GnmLsim_FreeAidRequest(static_cast<GnmLsimTriggerInd*>(p_Payload)->aidReq);
}
inline void GnmLsim_FreeExtAidReqInd(void* p_Payload) {
    GnmLsim_FreeAidRequest(static_cast<GnmLsimExtAidReqInd*>(p_Payload)->aidReq);
}

// The function that frees the nested blocks of an interface id's payload, null for none.
inline GnmLsimFreeFn GnmLsim_NestedFreeOf(uint32_t msgId) {
    constexpr GnmLsimFreeFn NoBlocks = nullptr;
    switch (msgId) {
#define GNM_LSIM_FREE_CASE(name, id, sender, blocks, gnmName) \
    case name:                                                \
        return blocks;
        GNM_LSIM_MSG_LIST(GNM_LSIM_FREE_CASE)
#undef GNM_LSIM_FREE_CASE
        default:
            return NoBlocks;
    }
}

// Frees and clears the nested blocks of an interface payload; nothing for other ids or null.
inline void GnmLsim_FreeNestedBlocks(uint32_t msgId, void* p_Payload) {
    if (p_Payload == nullptr) return;
    const GnmLsimFreeFn p_Free = GnmLsim_NestedFreeOf(msgId);
    if (p_Free != nullptr) p_Free(p_Payload);
}

static_assert(sizeof(GnssAidRequest) == 216, "GnssAidRequest");
static_assert(sizeof(AidRequest) == 56, "AidRequest");
static_assert(sizeof(LocInfoRequest) == 40, "LocInfoRequest");
