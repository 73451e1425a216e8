#pragma once
// Class A messages to the chip: assistance data and assistance commands. Each sender copies its
// fixed-size record into a buffer of its own and encodes it with a fresh sequence number; true
// when the frame went into ring 1. GNM's thread only.
#include <cstddef>
#include <cstdint>

// Record sizes of the class A messages, as the chip link's codec takes them.
enum {
    GNM_A_ALM_SET_LEN = 1284,
    GNM_A_RTI_SET_LEN = 260,
    GNM_A_GLON_CHAN_ID_LEN = 100,
    GNM_A_NAV_SET_LEN = 1412,
    GNM_A_REF_FREQ_LEN = 12,
    GNM_A_GRID_MODEL_LEN = 132,
    GNM_A_IONO_SET_LEN = 12,
    GNM_A_TIME_MODEL_LEN = 304,
    GNM_A_FINE_TIME_LEN = 24,
    GNM_A_ACQ_ASS_LEN = 532,
    GNM_A_UTC_SET_LEN = 20,
};

#define GNM_A_NONE 255u  // a byte field the chip is not given
#define GNM_A_TOW_ASSIST_SLOTS 32u

// 'A' 'p' "SET POS".
typedef struct GnmSetPosRec {
    uint8_t a_Pad0[3];
    uint8_t v_Gnss;  // chip letter
    uint32_t v_LatSign;
    uint32_t v_Latitude;  // GAD 23 bits
    int32_t v_Longitude;  // GAD 24 bits
    uint8_t v_AltDir;     // 0 height, 1 depth, 255 none
    uint8_t v_Pad17;
    uint16_t v_Altitude;  // m
    uint8_t v_UncSemiMajor;
    uint8_t v_UncSemiMinor;
    uint8_t v_Orientation;  // 2-degree units, 255 none
    uint8_t v_AltUnc;
    uint8_t v_Confidence;
    uint8_t v_VerDir;
    uint16_t v_Bearing;
    uint16_t v_HorSpeed;
    uint8_t v_VerSpeed;
    uint8_t v_HorSpeedUnc;
    uint8_t v_VerSpeedUnc;
    uint8_t a_Pad33[3];
} GnmSetPosRec;
static_assert(sizeof(GnmSetPosRec) == 36 && offsetof(GnmSetPosRec, v_Bearing) == 26,
              "SET POS record");

// 'A' 't' "SET TIME".
typedef struct GnmSetTimeRec {
    uint8_t a_Pad0[7];
    uint8_t v_Type;  // 'G' GPS time, 'U' UTC
    union {
        struct {
            uint32_t v_Tow;  // ms
            uint16_t v_Week;
            uint16_t v_999;
        } gps;
        struct {
            uint64_t v_UtcMs;
            uint32_t v_Uncertainty;  // ms
            uint32_t v_Pad;
        } utc;
    } u;
} GnmSetTimeRec;
static_assert(sizeof(GnmSetTimeRec) == 24 && offsetof(GnmSetTimeRec, u) == 8, "SET TIME record");

// One entry of 'A' 'w' "SET TOW ASSIST", in the chip's order.
typedef struct GnmTowAssistEntry {
    uint8_t v_SvId;
    uint8_t v_Pad1;
    uint16_t v_TlmWord;
    uint8_t v_AntiSpoof;
    uint8_t v_Alert;
    uint8_t v_TlmReserved;
    uint8_t v_Pad7;
} GnmTowAssistEntry;

typedef struct GnmTowAssistRec {
    uint32_t v_Zero;
    uint32_t v_Tow;  // ms
    uint8_t a_Pad8[3];
    uint8_t v_Count;
    GnmTowAssistEntry a_Entries[GNM_A_TOW_ASSIST_SLOTS];
} GnmTowAssistRec;
static_assert(sizeof(GnmTowAssistRec) == 268, "SET TOW ASSIST record");

// Senders whose records only the codec lays out: each takes a record of its size above.
bool Gnm19_01SendAlmSet(const void* p_Record);
bool Gnm19_02SendRTISet(const void* p_Record);
bool Gnm19_03SendGlonChanIDSet(const void* p_Record);
bool Gnm19_04SendNavSet(const void* p_Record);
bool Gnm19_05SendRefFreqSet(const void* p_Record);
bool Gnm19_06SendGridModel(const void* p_Record);
bool Gnm19_07SendIonoSet(const void* p_Record);
bool Gnm19_08SendTimeModel(const void* p_Record);
bool Gnm19_09SendFineTimeData(const void* p_Record);
bool Gnm19_11SendAcqAss(const void* p_Record);
bool Gnm19_15SendUTCSet(const void* p_Record);

bool Gnm19_10SendRefPos(const GnmSetPosRec* p_Record);
// 'A' 'r' "CLEAR POSN DATA": clears stored GNSS data of this kind ('C', 'F', 'H', 'O', 'T', 'V'
// or 'W'); kind 'O' clears the items of the mask.
bool Gnm19_12SendClearNv(uint8_t kind, uint16_t itemMask);
// 'A' 's' "POLL ASSIST STATUS": the chip answers with 'A' 'A'.
bool Gnm19_13SendPollAssistStatus(void);
bool Gnm19_14SendRefTime(const GnmSetTimeRec* p_Record);
bool Gnm19_16SendTowAssist(const GnmTowAssistRec* p_Record);
