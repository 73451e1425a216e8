#pragma once
// NMEA 0183 encoder: one fix in, sentences GGA, GLL, GSA, GST, GSV, RMC, VTG, ZCD and ZDA out, in
// that order, into the caller's buffer. Runs on GNM's thread only (the rate counters are shared).
#include <cstdint>

#include "cyc_buf.h"

#define NMEA_MAX_SV 64
#define NMEA_SENTENCE_TYPES 9

// Mask bits of the sentences; 511 selects all nine.
enum {
    NMEA_MASK_GLL = 0x001,
    NMEA_MASK_GGA = 0x002,
    NMEA_MASK_GSA = 0x004,
    NMEA_MASK_GST = 0x008,
    NMEA_MASK_GSV = 0x010,
    NMEA_MASK_RMC = 0x020,
    NMEA_MASK_VTG = 0x040,
    NMEA_MASK_ZCD = 0x080,
    NMEA_MASK_ZDA = 0x100,
    NMEA_MASK_ALL = 0x1FF,
};

// The fix as the encoder reads it, filled from the client navigation record.
typedef struct NmeaInputRecord {
    uint32_t v_BBTick;
    uint32_t v_TimeTag;  // ms
    uint8_t v_TimeValid;
    uint8_t v_DateValid;
    uint16_t v_Year;  // full year
    uint16_t v_Month;
    uint16_t v_Day;
    uint16_t v_Hour;
    uint16_t v_Minute;
    uint16_t v_Second;
    uint16_t v_Millisecond;
    uint16_t v_GpsWeek;
    double v_GpsTow;
    double v_UtcCorr;
    double a_Word[3];
    double v_Latitude;        // degrees, north positive
    double v_Longitude;       // degrees, east positive
    float v_EllipsoidHeight;  // m
    float v_Altitude;         // m above mean sea level
    float v_Speed;            // m/s
    float v_Course;           // degrees
    float v_VerSpeed;
    float v_LatDev;  // standard deviations, m
    float v_LonDev;
    float v_AltDev;
    float v_SemiMajor;  // error ellipse, m
    float v_SemiMinor;
    float v_Orientation;  // degrees
    float a_Word16[3];
    float v_RangeRms;  // 65535 when the chip gave none
    float v_Hdop;
    float v_Vdop;
    float v_Pdop;
    int32_t v_FixMode;  // 0 none, 1 estimated, 2 2-D, 4 3-D; 3 and 5 differential
    uint8_t v_FixValid;
    uint8_t v_PosValid;
    uint8_t v_SelectionMode;  // 1 manual
    uint8_t v_NumSv;
    uint8_t v_NumSvUsed;
    uint32_t a_Constellation[NMEA_MAX_SV];  // NAF id
    uint32_t a_SignalCode[NMEA_MAX_SV];
    uint8_t a_SvNumber[NMEA_MAX_SV];  // 0: empty slot
    uint8_t a_Aux3[NMEA_MAX_SV];
    uint8_t a_Cn0[NMEA_MAX_SV];
    uint8_t a_Aux5[NMEA_MAX_SV];
    uint16_t a_Azimuth[NMEA_MAX_SV];
    int8_t a_Elevation[NMEA_MAX_SV];
    uint8_t a_Used[NMEA_MAX_SV];
    uint8_t a_Aux10[NMEA_MAX_SV];
} NmeaInputRecord;

// Rate counters in sentence order GGA, GLL, GSA, GST, GSV, RMC, VTG, ZCD, ZDA.
extern int16_t NMEA_orc[NMEA_SENTENCE_TYPES];

// Writes the sentences of mask into buffer and returns the bytes written. Only whole sentences
// that fit are written, with room left for the NUL that follows them (not counted); a block ends
// with an extra CR LF when that fits too. Null buffer or size 3 or less: 0, nothing written.
uint32_t GNM_GNSS_Encode_NMEA(uint16_t size, char* p_Buffer, uint16_t mask,
                              const NmeaInputRecord* p_Rec);

// Writes, in the fixed order, each sentence whose rate (every r-th call, 0 never) has come, as far
// as whole sentences fit before the buffer's end with a byte to spare; nothing for a null argument.
void GNM_NMEA_Encode(cyc_buf* p_Buf, const int16_t* p_Rates, const NmeaInputRecord* p_Rec);

// Sentence writers; GGA, GLL, RMC and VTG write a "GP" and a "GN" copy.
void GNM_NMEA_Encode_GGA(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_GLL(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_GSA(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_GST(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_GSV(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_RMC(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_VTG(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_ZCD(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);
void GNM_NMEA_Encode_ZDA(cyc_buf* p_Buf, const NmeaInputRecord* p_Rec);

// Ends the sentence whose "$" is at p_Dollar: spaces after it become "0", then "*", the XOR of
// the bytes after "$" in two hexadecimal digits, and CR LF.
void NMEA_Add_checksum(cyc_buf* p_Buf, char* p_Dollar);
