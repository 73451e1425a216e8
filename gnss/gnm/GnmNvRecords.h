#pragma once
// Host records of the class 'X' chip messages (the chip's non-volatile data and the XO
// calibration), as the Zx codec fills and reads them, and their limits.
#include <cstdint>

#define GNM_NV_MAX_SECTORS 64u
#define GNM_NV_SECTOR_MAX 1024u
// ME variable data: at most this much per backup, and one byte less per restore.
#define GNM_ME_VAR_MAX 2032u
#define GNM_ME_VAR_RESTORE_MAX 2031u
#define GNM_X_RESTORE_DATA_MAX 2034u

// Contents of a GNC record ('X' 'c' and 'X' 'N').
enum { GNM_X_CONTENT_RTC = 0, GNM_X_CONTENT_SECTOR = 1 };
#define GNM_X_LAST 0xFFu
#define GNM_X_MORE 1u

// Flags of the chip's restore request ('X' 'Q').
enum {
    GNM_X_RESTORE_XO_WP = 0x01,
    GNM_X_RESTORE_GNC = 0x04,
    GNM_X_RESTORE_XO_ME = 0x08,
    GNM_X_RESTORE_ME_VAR = 0x10,
};

// One sector of the navigation processor's state.
typedef struct GnmNvSector {
    uint32_t u32_Version;
    uint16_t u16_TotalSize;
    uint8_t a_Zero[2];
    uint8_t u8_NumSectors;
    uint8_t u8_SectorId;
    uint16_t u16_SectorSize;
    uint8_t a_Data[GNM_NV_SECTOR_MAX];
} GnmNvSector;
static_assert(sizeof(GnmNvSector) == 1036, "NV sector record is 1036 bytes");

// The chip's time when it last had a good one.
typedef struct GnmNvRtcTime {
    uint8_t u8_Day;
    uint8_t u8_Month;
    uint16_t u16_Year;
    uint8_t u8_Hour;
    uint8_t u8_Minute;
    uint8_t u8_Second;
    uint8_t u8_Zero;
    uint16_t u16_Millisecond;
    uint8_t a_Zero[2];
    uint32_t u32_Uncertainty;  // ms: RMS error from the chip, uncertainty to it
} GnmNvRtcTime;
static_assert(sizeof(GnmNvRtcTime) == 16, "RTC time record is 16 bytes");

// 'X' 'c' (host to chip) and 'X' 'N' (chip to host).
typedef struct GnmXGncData {
    uint8_t u8_SeqNum;
    uint8_t u8_Continuation;  // GNM_X_MORE or GNM_X_LAST
    uint8_t u8_Zero;
    uint8_t a_Pad[4];
    uint8_t u8_Content;  // GNM_X_CONTENT_*
    union {
        GnmNvSector sector;
        GnmNvRtcTime rtc;
    } u;
} GnmXGncData;
static_assert(sizeof(GnmXGncData) == 1044, "GNC record is 1044 bytes");

// 'X' 't', 'X' 'm' and 'X' 'v'.
typedef struct GnmXRestoreData {
    uint8_t u8_SeqNum;
    uint8_t u8_Continuation;
    uint8_t u8_Zero;
    uint8_t u8_Pad;
    uint32_t u32_Length;  // bytes of a_Data on the wire
    uint8_t a_Data[GNM_X_RESTORE_DATA_MAX];
    uint8_t a_Pad[2];
} GnmXRestoreData;
static_assert(sizeof(GnmXRestoreData) == 2044, "restore record is 2044 bytes");

// 'X' 'E': a piece of the ME variable data to keep.
typedef struct GnmXMeBackup {
    uint8_t u8_SeqNum;
    uint8_t u8_Byte1;
    uint8_t u8_Zero;
    uint8_t u8_Pad;
    uint16_t u16_Offset;
    uint8_t a_Pad[2];
    uint32_t u32_Length;
    uint8_t a_Data[GNM_ME_VAR_MAX];
} GnmXMeBackup;
static_assert(sizeof(GnmXMeBackup) == 2044, "ME backup record is 2044 bytes");

// 'X' 'n' and 'X' 'e' (host to chip), 'X' 'C', 'V', 'T' and 'M' (chip to host).
typedef struct GnmXResp {
    uint8_t u8_Status;  // ' ' success, 'C' checksum error, 'G' general failure
    uint8_t u8_SeqNum;
    uint8_t a_Pad[2];
} GnmXResp;
static_assert(sizeof(GnmXResp) == 4, "answer record is 4 bytes");

// 'X' 'Q'.
typedef struct GnmXRestoreReq {
    uint8_t u8_Flags;  // GNM_X_RESTORE_*
    uint8_t a_Pad[3];
} GnmXRestoreReq;
static_assert(sizeof(GnmXRestoreReq) == 4, "restore request record is 4 bytes");
