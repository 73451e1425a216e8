#pragma once
// The client navigation record: 960 bytes, little-endian, zero-filled, sent to clients as it is.
#include <cstddef>
#include <cstdint>

#define GNM_CLIENT_NAV_RECORD_SIZE 960
#define GNM_CLIENT_NAV_MAX_SV 64

typedef struct GnmClientNavRecord {
    uint32_t v_BBTick;
    uint32_t v_TimeTag;  // ms
    uint8_t v_TimeValid;
    uint8_t v_DateValid;
    uint16_t v_Year;
    uint16_t v_Month;
    uint16_t v_Day;
    uint16_t v_Hour;
    uint16_t v_Minute;
    uint16_t v_Second;
    uint16_t v_Millisecond;
    uint16_t v_Reserved24;
    uint16_t v_GpsWeek;
    uint32_t v_Reserved28;
    double v_GpsTow;   // s
    double v_UtcCorr;  // leap seconds
    uint16_t v_Word48;
    uint16_t v_Word50;
    uint32_t v_Reserved52;
    double a_Word56[3];
    double v_Latitude;     // degrees
    double v_Longitude;    // degrees
    float v_AltEllipsoid;  // m
    float v_AltMsl;        // m
    float v_HorSpeed;      // m/s
    float v_Course;        // degrees
    float v_VerSpeed;      // m/s
    float v_LatAcc;        // m
    float v_LonAcc;
    float v_AltAcc;
    float v_SemiMajor;  // m
    float v_SemiMinor;
    float v_Orientation;  // degrees
    float a_Word140[3];
    float v_Rms;
    float v_Hdop;
    float v_Vdop;
    float v_Pdop;
    uint8_t v_FixType;
    uint8_t v_FixValid;
    uint8_t v_PosValid;  // position valid for the NMEA output
    uint8_t v_ManualMode;
    uint8_t v_NumSv;
    uint8_t v_NumSvUsed;
    uint16_t v_Reserved174;
    uint8_t a_Constellation[GNM_CLIENT_NAV_MAX_SV];  // NAF id
    uint8_t a_Signal[GNM_CLIENT_NAV_MAX_SV];         // signal bit as the chip gives it
    uint8_t a_SvNumber[GNM_CLIENT_NAV_MAX_SV];
    uint8_t a_Aux3[GNM_CLIENT_NAV_MAX_SV];
    uint8_t a_Cn0[GNM_CLIENT_NAV_MAX_SV];
    uint8_t a_Aux5[GNM_CLIENT_NAV_MAX_SV];
    uint16_t a_Azimuth[GNM_CLIENT_NAV_MAX_SV];
    int8_t a_Elevation[GNM_CLIENT_NAV_MAX_SV];
    uint8_t a_Used[GNM_CLIENT_NAV_MAX_SV];
    uint8_t a_Aux10[GNM_CLIENT_NAV_MAX_SV];
    uint64_t v_GpsEphMask;  // bit n: satellite n
    uint64_t v_SbasEphMask;
    uint64_t v_BdsEphMask;
    uint64_t v_GalEphMask;
    uint32_t v_GloEphMask;
    uint16_t v_QzssEphMask;
    uint16_t v_QzssAlmMask;
    uint64_t v_GpsAlmMask;
    uint64_t v_SbasAlmMask;
    uint64_t v_BdsAlmMask;
    uint64_t v_GalAlmMask;
    uint32_t v_GloAlmMask;
    uint32_t v_Reserved956;
} GnmClientNavRecord;

static_assert(sizeof(GnmClientNavRecord) == GNM_CLIENT_NAV_RECORD_SIZE, "client record size");
static_assert(offsetof(GnmClientNavRecord, v_Year) == 10 &&
                  offsetof(GnmClientNavRecord, v_Millisecond) == 22 &&
                  offsetof(GnmClientNavRecord, v_GpsWeek) == 26 &&
                  offsetof(GnmClientNavRecord, v_GpsTow) == 32 &&
                  offsetof(GnmClientNavRecord, v_UtcCorr) == 40 &&
                  offsetof(GnmClientNavRecord, v_Word48) == 48 &&
                  offsetof(GnmClientNavRecord, v_Word50) == 50 &&
                  offsetof(GnmClientNavRecord, a_Word56) == 56 &&
                  offsetof(GnmClientNavRecord, v_Latitude) == 80 &&
                  offsetof(GnmClientNavRecord, v_Longitude) == 88 &&
                  offsetof(GnmClientNavRecord, v_AltEllipsoid) == 96 &&
                  offsetof(GnmClientNavRecord, v_AltMsl) == 100 &&
                  offsetof(GnmClientNavRecord, v_HorSpeed) == 104 &&
                  offsetof(GnmClientNavRecord, v_Course) == 108 &&
                  offsetof(GnmClientNavRecord, v_VerSpeed) == 112 &&
                  offsetof(GnmClientNavRecord, v_LatAcc) == 116 &&
                  offsetof(GnmClientNavRecord, v_SemiMajor) == 128 &&
                  offsetof(GnmClientNavRecord, v_Orientation) == 136 &&
                  offsetof(GnmClientNavRecord, a_Word140) == 140 &&
                  offsetof(GnmClientNavRecord, v_Rms) == 152 &&
                  offsetof(GnmClientNavRecord, v_Hdop) == 156 &&
                  offsetof(GnmClientNavRecord, v_Pdop) == 164 &&
                  offsetof(GnmClientNavRecord, v_FixType) == 168 &&
                  offsetof(GnmClientNavRecord, v_PosValid) == 170 &&
                  offsetof(GnmClientNavRecord, v_ManualMode) == 171 &&
                  offsetof(GnmClientNavRecord, v_NumSv) == 172 &&
                  offsetof(GnmClientNavRecord, v_NumSvUsed) == 173,
              "client record: navigation part");
static_assert(offsetof(GnmClientNavRecord, a_Constellation) == 176 &&
                  offsetof(GnmClientNavRecord, a_Signal) == 240 &&
                  offsetof(GnmClientNavRecord, a_SvNumber) == 304 &&
                  offsetof(GnmClientNavRecord, a_Aux3) == 368 &&
                  offsetof(GnmClientNavRecord, a_Cn0) == 432 &&
                  offsetof(GnmClientNavRecord, a_Aux5) == 496 &&
                  offsetof(GnmClientNavRecord, a_Azimuth) == 560 &&
                  offsetof(GnmClientNavRecord, a_Elevation) == 688 &&
                  offsetof(GnmClientNavRecord, a_Used) == 752 &&
                  offsetof(GnmClientNavRecord, a_Aux10) == 816,
              "client record: satellite part");
static_assert(offsetof(GnmClientNavRecord, v_GpsEphMask) == 880 &&
                  offsetof(GnmClientNavRecord, v_SbasEphMask) == 888 &&
                  offsetof(GnmClientNavRecord, v_BdsEphMask) == 896 &&
                  offsetof(GnmClientNavRecord, v_GalEphMask) == 904 &&
                  offsetof(GnmClientNavRecord, v_GloEphMask) == 912 &&
                  offsetof(GnmClientNavRecord, v_QzssEphMask) == 916 &&
                  offsetof(GnmClientNavRecord, v_QzssAlmMask) == 918 &&
                  offsetof(GnmClientNavRecord, v_GpsAlmMask) == 920 &&
                  offsetof(GnmClientNavRecord, v_SbasAlmMask) == 928 &&
                  offsetof(GnmClientNavRecord, v_BdsAlmMask) == 936 &&
                  offsetof(GnmClientNavRecord, v_GalAlmMask) == 944 &&
                  offsetof(GnmClientNavRecord, v_GloAlmMask) == 952,
              "client record: mask part");
