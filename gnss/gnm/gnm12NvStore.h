#pragma once
// The chip's non-volatile data kept by the host: GNC sectors in "GNSS_PNV.bin", the RTC
// calibration in "GNSS_RTC.bin" and the ME variable data in "GNSS_MNV.bin" (NV directory).
// The newer chips (Fenrix3x PG2, Brindle, Cobblerun, Vanta88) send backups as class 'X' frames
// and get their data back at every start confirmation and whenever they ask. GNM's thread only.
#include <cstdint>

#include "GnmNvRecords.h"

#define GNM_NV_RESTORE_WAIT_MS 250u
#define GNM_NV_RESTORE_ATTEMPTS 3u
#define GNM_RTC_FILE_LEN 20u
#define GNM_RTC_RMS_MAX 300u
#define GNM_RTC_CHECK_SEED 0x55555555u

// Head of "GNSS_PNV.bin".
typedef struct GnmNvFileHeader {
    uint32_t u32_Version;
    uint16_t u16_TotalSize;
    uint8_t u8_NumSectors;
    uint8_t u8_Zero;
} GnmNvFileHeader;
static_assert(sizeof(GnmNvFileHeader) == 8, "NV file header is 8 bytes");

// Entry of its sector table, indexed by sector id; offset 0: sector not stored.
typedef struct GnmNvSectorEntry {
    uint16_t u16_Size;
    uint16_t u16_Offset;
} GnmNvSectorEntry;
static_assert(sizeof(GnmNvSectorEntry) == 4, "NV sector table entry is 4 bytes");

// "GNSS_RTC.bin".
typedef struct GnmRtcFile {
    uint32_t u32_HostMark;  // host UTC ms modulo 65536, divided by 1000
    int32_t s32_OffsetSec;  // chip time minus host time, whole seconds toward zero
    int32_t s32_OffsetMs;   // the remaining ms, of the same sign
    uint32_t u32_Rms;
    uint32_t u32_Check;  // sum of the four words above plus GNM_RTC_CHECK_SEED
} GnmRtcFile;
static_assert(sizeof(GnmRtcFile) == GNM_RTC_FILE_LEN, "RTC file is 20 bytes");

// One restore that waits for the chip's answer and is tried up to three times.
typedef struct GnmNvRestoreSlot {
    uint8_t u8_Active;  // a series asked for by the chip runs
    uint8_t u8_AwaitingAnswer;
    uint8_t u8_TimerHandle;
    uint8_t u8_Attempts;
} GnmNvRestoreSlot;

typedef struct GnmPG2NVStoreData {
    GnmNvFileHeader header;
    GnmNvSectorEntry a_Sectors[GNM_NV_MAX_SECTORS];
    uint8_t u8_LastIndex;   // table index of the last sector sent
    uint8_t u8_InProgress;  // sector restore running
    uint8_t u8_NumSent;
    uint8_t u8_SectorTimer;
    uint8_t u8_SectorTimerRunning;
    GnmNvRestoreSlot xoWp;
    GnmNvRestoreSlot xoFixedMe;
    GnmNvRestoreSlot meVar;
} GnmPG2NVStoreData;

extern GnmPG2NVStoreData g_Gnm_PG2NVStoreData;

// True for the chips that keep their non-volatile data on the host.
bool Gnm12_70IsNvChip(void);

// A slot's answer timer stopped (when it runs); a slot cleared to idle, its timer stopped.
void Gnm12_71StopSlotTimer(GnmNvRestoreSlot* p_Slot);
void Gnm12_72ClearSlot(GnmNvRestoreSlot* p_Slot);

// At every start confirmation: the RTC time and the sectors, then the ME variable data.
void Gnm12_07RestoreGncNv(void);
void Gnm12_08RestoreGncRTCCalib(void);
void Gnm12_07RestoreGncNvData(void);
void Gnm12_45RestoreVarMENv(void);
// The chip's restore request (GNM_X_RESTORE_* flags).
void Gnm12_45HandleReqRestoreNv(uint8_t flags);

// Backups from the chip. A sector whose id is not below its count, or whose count or size is
// beyond the table, is dropped.
void Gnm12_10BackupGncNvData(const GnmNvSector* p_Sector);
void Gnm12_09BackupGncRTCCalib(const GnmNvRtcTime* p_Time);
// True when every byte was written; a piece reaching past 2032 bytes is refused.
bool Gnm12_60BackupPG2MENv(uint32_t offset, const uint8_t* p_Data, uint32_t length);

// Restores.
void Gnm12_41RestorePG2GncNvData(void);
void Gnm12_40SendPG2GncNVSector(void);
void Gnm12_42RestorePG2GncRTC(void);
void Gnm12_44RestorePG2VarMENv(void);

// Answers and answer time-outs (timer callbacks get the timer's slot).
void Gnm12_47HandlePG2GncNVRestoreAck(uint8_t seqNum);
void Gnm12_48HandlePG2GncNvRestoreNoAck(uint8_t timerSlot);
void Gnm12_53HandlePG2MENvRestoreAck(const GnmXResp* p_Answer);
void Gnm12_54HandlePG2MENVRestoreNoAck(uint8_t timerSlot);

// Forgets every restore in progress (timers included) and the sector table copy.
void Gnm12_46ClearNvStoreData(void);
