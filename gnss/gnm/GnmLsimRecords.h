#pragma once
// Position, time and measurement records that GNM and LSIM exchange in their messages (natural
// alignment, in-memory only). Positions use the 3GPP TS 23.032 (GAD) coding.
#include <cstddef>
#include <cstdint>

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
