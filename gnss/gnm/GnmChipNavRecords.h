#pragma once
// The chip's class 'N' reports as the Zx codec decodes them into host records (fields in the
// catalogue's order, pads included, so plain C layout matches byte for byte), and the navigation
// solution that GNM's data store assembles from them. Every record starts with the session id;
// the response status is 0 valid and more, 1 valid and final, 2 invalid and more, 3 invalid and
// final. Fields named after their position only are carried, never interpreted.
#include <cstddef>
#include <cstdint>

enum {
    GNM_RESP_VALID_MORE = 0,
    GNM_RESP_VALID_FINAL = 1,
    GNM_RESP_INVALID_MORE = 2,
    GNM_RESP_INVALID_FINAL = 3,
};

#define GNM_MAX_NAV_SV 64
#define GNM_MAX_ASST_GNSS 8
#define GNM_MAX_ASST_SV 48
#define GNM_MAX_GPS_MEAS 16
#define GNM_MAX_GNSS_MEAS 64
#define GNM_MAX_DETAIL_MEAS 40

// Fix content of 'N' 'N' and of the position estimate (116 bytes).
typedef struct GnmNavFix {
    uint32_t v_BBTick;     // base-band tick of the solution
    uint32_t v_TimeTag;    // chip time of the solution, ms
    uint32_t v_LocalTime;  // chip local time, ms
    uint8_t v_TimeValid;
    uint8_t v_DateValid;
    uint16_t v_Year;  // UTC
    uint8_t v_Month;
    uint8_t v_Day;
    uint8_t v_Hour;
    uint8_t v_Minute;
    uint8_t v_Second;
    uint8_t v_Pad21;
    uint16_t v_Millisecond;
    uint16_t v_GpsWeek;
    uint16_t v_Pad26;
    uint32_t v_TowMs;
    uint32_t v_TowUnc;
    uint8_t v_UtcCorr;  // leap seconds
    uint8_t a_Pad37[3];
    int32_t a_Word40[3];
    int32_t v_Latitude;        // unit 90 / 2147483647 degree
    int32_t v_Longitude;       // unit 180 x 2^-31 degree
    int32_t v_AltEllipsoid;    // dm
    int32_t v_AltMsl;          // dm
    uint16_t v_HorSpeed;       // 0.01 m/s
    uint16_t v_Course;         // degrees
    int16_t v_VerSpeed;        // 0.01 m/s
    uint16_t v_LatAcc;         // m
    uint16_t v_LonAcc;         // m
    uint16_t v_AltAcc;         // m
    uint16_t v_HorAccMajor;    // m
    uint16_t v_HorAccMinor;    // m
    uint16_t v_HorAccBearing;  // degrees
    uint16_t a_Word86[3];
    int16_t v_Rms;
    uint8_t v_Hdop;  // tenths
    uint8_t v_Vdop;
    uint8_t v_Pdop;
    uint8_t v_FixType;     // 2 two-dimensional, 3 three-dimensional
    uint8_t v_FixValid;    // "VSF"
    uint8_t v_PosValid;    // "VNM", the position-valid flag of the NMEA output
    uint8_t v_ManualMode;  // 1 manual
    uint8_t v_Byte101;
    int16_t v_Word102;
    uint16_t v_Word104;
    uint8_t v_Byte106;
    uint8_t v_Byte107;
    uint32_t v_Word108;
    uint16_t v_Word112;
    uint8_t v_Byte114;
    uint8_t v_Pad115;
} GnmNavFix;

// 'N' 'N' (120 bytes).
typedef struct GnmNavDataRec {
    uint16_t v_SessionId;
    uint8_t v_Pad2;
    uint8_t v_RespStat;
    GnmNavFix fix;
} GnmNavDataRec;

// One satellite of the satellite status (12 bytes).
typedef struct GnmSvEntry {
    uint8_t v_GnssId;  // chip letter
    uint8_t v_Signal;  // signal bit: 0, 1, 2, 4, 8 or 16
    uint8_t v_SvId;    // the chip's satellite number
    int8_t v_Aux3;
    uint8_t v_Cn0;  // dB-Hz
    uint8_t v_Aux5;
    int16_t v_Azimuth;   // degrees, -1 none
    int8_t v_Elevation;  // degrees
    uint8_t v_Used;
    uint8_t v_Aux10;
    uint8_t v_Pad11;
} GnmSvEntry;

// Satellite list of 'N' 'V' and of the position estimate (780 bytes).
typedef struct GnmSvList {
    uint32_t v_TimeTag;
    uint32_t v_Word4;
    uint16_t v_Pad8;
    uint8_t v_NumUsed;
    uint8_t v_NumSv;
    GnmSvEntry a_Sv[GNM_MAX_NAV_SV];
} GnmSvList;

// 'N' 'V' (784 bytes).
typedef struct GnmSvStatusRec {
    uint16_t v_SessionId;
    uint8_t v_Pad2;
    uint8_t v_RespStat;
    GnmSvList list;
} GnmSvStatusRec;

// Satellite whose navigation data the chip holds (4 bytes).
typedef struct GnmAsstSv {
    uint8_t v_SvId;
    uint8_t v_Pad1;
    uint16_t v_Iod;
} GnmAsstSv;

// One constellation of the assistance status (232 bytes).
typedef struct GnmAsstGnss {
    uint8_t v_GnssId;  // chip letter
    uint8_t v_NumNav;
    uint8_t v_NumRefMeas;
    uint8_t v_NumAlm;
    uint8_t a_Pad4[4];
    uint64_t v_AlmMask;  // bit n: almanac of satellite n
    uint8_t a_Needed[9];
    uint8_t a_Pad25[3];
    uint8_t v_AlmModel;
    uint8_t v_NavModel;
    uint8_t v_ClockModel;
    uint8_t v_Toe;
    uint8_t a_Pad32[4];
    uint16_t v_WeekOrDay;
    uint8_t v_ToeLimit;
    uint8_t v_NumStored;
    GnmAsstSv a_Stored[GNM_MAX_ASST_SV];
} GnmAsstGnss;

// Bytes of a constellation's needed list.
enum {
    GNM_ASST_NEED_UTC = 0,
    GNM_ASST_NEED_ALM = 1,
    GNM_ASST_NEED_NAV = 2,
    GNM_ASST_NEED_REF_MEAS = 3,
    GNM_ASST_NEED_AUX_INFO = 4,
    GNM_ASST_NEED_GRID = 5,
    GNM_ASST_NEED_TIME_MODEL = 6,
};

// Bytes of the receiver-wide flags: (needed, held) of each common item.
enum {
    GNM_ASST_TIME_NEEDED = 0,
    GNM_ASST_TIME_HELD = 1,
    GNM_ASST_POS_NEEDED = 2,
    GNM_ASST_POS_HELD = 3,
    GNM_ASST_IONO_NEEDED = 4,
    GNM_ASST_IONO_HELD = 5,
};

typedef struct GnmAsstStatus {
    uint32_t v_TimeTag;
    uint8_t a_Flags[7];
    uint8_t v_Pad11;
    uint16_t v_Word12;
    uint8_t v_Pad14;
    uint8_t v_NumGnss;
    GnmAsstGnss a_Gnss[GNM_MAX_ASST_GNSS];
} GnmAsstStatus;

// 'N' 'A' (1880 bytes).
typedef struct GnmAsstStatusRec {
    uint16_t v_SessionId;
    uint8_t a_Pad2[5];
    uint8_t v_RespStat;
    GnmAsstStatus status;
} GnmAsstStatusRec;

// A solution image of the data store (2792 bytes): navigation data, satellite status and
// assistance status of one time tag, and the tick when they were merged.
typedef struct GnmNavSolution {
    GnmNavDataRec nav;
    GnmSvStatusRec sv;
    GnmAsstStatusRec asst;
    uint32_t v_MergeTick;
} GnmNavSolution;

// GAD solution of 'N' 'G' (76 bytes).
typedef struct GnmGadFix {
    uint32_t v_LocalTime;
    uint32_t v_TimeTag;
    uint8_t v_GnssId;  // chip letter of the time of day
    uint8_t a_Pad9[3];
    uint32_t v_TodMs;     // time of day, ms
    uint16_t v_TodSubMs;  // units of 100 ns
    uint8_t v_TodUnc;
    uint8_t v_Pad19;
    uint32_t v_TowMs;  // GPS time of week
    uint8_t v_TowUnc;  // time-uncertainty code
    uint8_t a_Pad25[3];
    uint32_t v_FtaDeltaUs;  // fine-time delta
    uint8_t v_LatSign;
    uint8_t a_Pad33[3];
    uint32_t v_Latitude;  // GAD 23-bit magnitude
    int32_t v_Longitude;  // GAD 24-bit value
    int8_t v_AltDir;      // 0 height, 1 depth, -1 none
    uint8_t v_Pad45;
    uint16_t v_Altitude;      // m
    uint8_t v_HorAccMajor;    // code K
    uint8_t v_HorAccMinor;    // code K
    uint8_t v_HorAccBearing;  // 2-degree units
    uint8_t v_AltUnc;         // vertical code K
    uint8_t v_Confidence;
    int8_t v_VerDir;
    int16_t v_Bearing;      // -1 none
    int16_t v_HorSpeed;     // -1 none
    int8_t v_VerSpeed;      // -1 none
    uint8_t v_HorSpeedUnc;  // 255 none
    uint8_t v_VerSpeedUnc;  // 255 none
    uint8_t v_GnssUsed;     // bit 0 GPS
    uint8_t a_Pad62[2];
    uint16_t v_Year;
    uint8_t v_Month;
    uint8_t v_Day;
    uint8_t v_Hour;
    uint8_t v_Minute;
    uint8_t v_Second;
    uint8_t v_Pad71;
    uint16_t v_Millisecond;
    uint16_t v_GpsWeek;
} GnmGadFix;

// 'N' 'G' (80 bytes).
typedef struct GnmGadDataRec {
    uint16_t v_SessionId;
    uint8_t v_Pad2;
    uint8_t v_RespStat;
    GnmGadFix gad;
} GnmGadDataRec;

// 'N' 'E', the position estimate (904 bytes); status 0 carries the estimate, 1 none.
typedef struct GnmPosEstimateRec {
    uint8_t a_Pad0[3];
    uint8_t v_RespStat;
    uint32_t v_Word4;
    GnmNavFix fix;
    GnmSvList sv;
} GnmPosEstimateRec;

// GPS measurement of 'N' 'M' (12 bytes).
typedef struct GnmGpsMeasEntry {
    uint8_t v_SvId;
    uint8_t v_Snr;
    int16_t v_Doppler;
    uint16_t v_WholeChips;
    uint16_t v_FracChips;
    uint8_t v_MpathInd;
    uint8_t v_PsRmsErr;
    uint8_t a_Pad10[2];
} GnmGpsMeasEntry;

typedef struct GnmGpsMeas {
    uint32_t v_TowMs;
    uint8_t v_DeltaTow;
    uint8_t v_TowUnc;
    uint8_t v_Pad6;
    uint8_t v_NumMeas;
    GnmGpsMeasEntry a_Meas[GNM_MAX_GPS_MEAS];
} GnmGpsMeas;

// Satellite measurement of 'N' 'M' (20 bytes).
typedef struct GnmGnssMeasEntry {
    uint8_t v_GnssId;
    uint8_t v_SignalId;
    uint8_t v_SvId;
    uint8_t v_CpAmbig;
    uint8_t v_Snr;
    uint8_t v_MpathInd;
    uint8_t v_IntCodePhase;
    uint8_t v_CpRmsErr;
    uint32_t v_CodePhase;
    int16_t v_Doppler;
    uint16_t v_CarrLock;  // carrier-lock time, ms
    int32_t v_Adr;        // accumulated delta range
} GnmGnssMeasEntry;

typedef struct GnmGnssMeas {
    uint8_t v_GnssId;  // chip letter of the time of day
    uint8_t a_Pad1[3];
    uint32_t v_TodMs;
    uint16_t v_TodSubMs;  // units of 100 ns
    uint8_t v_TodUnc;
    uint8_t v_DeltaTod;  // signed on the chip's side
    uint8_t a_Pad12[3];
    uint8_t v_NumMeas;
    GnmGnssMeasEntry a_Meas[GNM_MAX_GNSS_MEAS];
} GnmGnssMeas;

// 'N' 'M' (1516 bytes); the response status is a plain byte here.
typedef struct GnmMeasRec {
    uint16_t v_SessionId;
    uint8_t v_RespStat;
    uint8_t v_Pad3;
    uint32_t v_TimeTag;
    uint32_t v_Age;
    uint32_t v_FineTime;
    uint8_t v_Quality;
    uint8_t a_Pad17[3];
    GnmGpsMeas gps;
    GnmGnssMeas gnss;
} GnmMeasRec;

// Satellite of the detailed measurements (60 bytes).
typedef struct GnmDetailMeasEntry {
    uint8_t v_GnssId;
    uint8_t v_Signal;
    uint8_t v_SvId;
    int8_t v_Aux3;
    uint8_t v_Cn0;
    uint8_t v_Aux5;
    uint8_t v_SyncLevel;     // synchronisation level
    uint8_t v_Tracked;       // non-zero while the satellite is tracked
    uint8_t v_CarrierValid;  // non-zero: the carrier-phase words are present
    uint8_t v_Aux9;
    uint8_t a_Pad10[2];
    uint32_t a_CodePhase[3];
    int32_t v_Doppler;
    uint16_t v_Word28;
    uint16_t v_Pad30;
    uint32_t v_Word32;
    int32_t v_Word36;
    int16_t v_Word40;
    uint16_t v_Pad42;
    uint32_t v_Carrier44;
    uint16_t v_Carrier48;
    uint16_t v_Carrier50;
    uint32_t v_Quality52;
    uint16_t v_Quality56;
    uint16_t v_Quality58;
} GnmDetailMeasEntry;

typedef struct GnmDetailMeas {
    uint32_t v_TimeTag;
    uint32_t v_LocalTime;  // chip local time, ms
    uint16_t v_Year;
    uint8_t v_Month;
    uint8_t v_Day;
    uint8_t v_Hour;
    uint8_t v_Minute;
    uint8_t v_Second;
    uint8_t v_Pad15;
    uint16_t v_Millisecond;
    uint16_t v_GpsWeek;
    uint32_t v_TowMs;
    uint32_t v_Word24;
    int32_t a_Word28[3];
    uint32_t a_Word40[2];
    uint16_t v_Pad48;
    uint8_t v_Byte50;  // 255 none
    uint8_t v_NumMeas;
    GnmDetailMeasEntry a_Meas[GNM_MAX_DETAIL_MEAS];
} GnmDetailMeas;

// 'N' 'R' (2456 bytes).
typedef struct GnmDetailMeasRec {
    uint16_t v_SessionId;
    uint8_t v_Pad2;
    uint8_t v_RespStat;
    GnmDetailMeas meas;
} GnmDetailMeasRec;

// The decoder writes each record at these sizes; the store copies them whole.
static_assert(sizeof(GnmNavFix) == 116, "navigation fix");
static_assert(offsetof(GnmNavFix, v_Latitude) == 52 && offsetof(GnmNavFix, v_Rms) == 92 &&
                  offsetof(GnmNavFix, v_FixType) == 97 && offsetof(GnmNavFix, v_Word108) == 108,
              "navigation fix offsets");
static_assert(sizeof(GnmNavDataRec) == 120, "'N' 'N'");
static_assert(sizeof(GnmSvEntry) == 12 && offsetof(GnmSvEntry, v_Azimuth) == 6, "satellite");
static_assert(sizeof(GnmSvList) == 780 && offsetof(GnmSvList, a_Sv) == 12, "satellite list");
static_assert(sizeof(GnmSvStatusRec) == 784, "'N' 'V'");
static_assert(sizeof(GnmAsstGnss) == 232 && offsetof(GnmAsstGnss, v_AlmMask) == 8 &&
                  offsetof(GnmAsstGnss, v_WeekOrDay) == 36 && offsetof(GnmAsstGnss, a_Stored) == 40,
              "assistance constellation");
static_assert(sizeof(GnmAsstStatus) == 1872 && offsetof(GnmAsstStatus, a_Gnss) == 16,
              "assistance status");
static_assert(sizeof(GnmAsstStatusRec) == 1880 && offsetof(GnmAsstStatusRec, status) == 8,
              "'N' 'A'");
static_assert(offsetof(GnmNavSolution, sv) == 120 && offsetof(GnmNavSolution, asst) == 904 &&
                  offsetof(GnmNavSolution, v_MergeTick) == 2784 && sizeof(GnmNavSolution) == 2792,
              "solution image");
static_assert(sizeof(GnmGadFix) == 76 && offsetof(GnmGadFix, v_AltDir) == 44 &&
                  offsetof(GnmGadFix, v_GnssUsed) == 61 && offsetof(GnmGadFix, v_Year) == 64,
              "GAD solution");
static_assert(sizeof(GnmGadDataRec) == 80, "'N' 'G'");
static_assert(sizeof(GnmPosEstimateRec) == 904 && offsetof(GnmPosEstimateRec, sv) == 124,
              "'N' 'E'");
static_assert(sizeof(GnmGpsMeas) == 200 && sizeof(GnmGnssMeasEntry) == 20 &&
                  sizeof(GnmGnssMeas) == 1296 && offsetof(GnmGnssMeas, a_Meas) == 16,
              "measurement blocks");
static_assert(sizeof(GnmMeasRec) == 1516 && offsetof(GnmMeasRec, gps) == 20 &&
                  offsetof(GnmMeasRec, gnss) == 220,
              "'N' 'M'");
static_assert(sizeof(GnmDetailMeasEntry) == 60 && offsetof(GnmDetailMeasEntry, v_Word40) == 40 &&
                  offsetof(GnmDetailMeasEntry, v_Quality58) == 58,
              "detailed measurement");
static_assert(sizeof(GnmDetailMeas) == 2452 && offsetof(GnmDetailMeas, v_Byte50) == 50 &&
                  offsetof(GnmDetailMeas, a_Meas) == 52,
              "detailed measurements");
static_assert(sizeof(GnmDetailMeasRec) == 2456, "'N' 'R'");
