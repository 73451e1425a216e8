#pragma once
// XO calibration of the chip: the 44-byte record, its sums, its files "GNSS_WPC.bin" and
// "GNSS_MEC.bin" in the calibration directory, and its restore to the chip when the chip asks
// ('X' 't' for the WP part, 'X' 'm' for the fixed ME part). GNM's thread only.
#include <cstdint>

#include "GnmNvRecords.h"

#define GNM_XO_CALIB_LEN 44u
#define GNM_XO_WP_LEN 8u
#define GNM_XO_ME_LEN 12u       // kind 0
#define GNM_XO_ME_ONLY_LEN 20u  // kind 1
#define GNM_XO_ME_ONLY_SENT 16u

enum {
    GNM_XO_KIND_PG2 = 0,      // Fenrix3x PG2: WP and ME parts
    GNM_XO_KIND_ME_ONLY = 1,  // Brindle, Cobblerun, Vanta88: one ME part
};

// Parts as the chip's restore request names them.
enum { GNM_XO_PART_WP = 1, GNM_XO_PART_FIXED_ME = 8 };

// Little-endian; each part ends in the u16 sum of its data bytes. Places the kind does not use
// are 0.
typedef struct GnmXoCalibData {
    uint32_t u32_Kind;
    uint8_t a_Wp[GNM_XO_WP_LEN];           // kind 0: 6 data bytes and their sum
    uint8_t a_Me[GNM_XO_ME_LEN];           // kind 0: 10 data bytes and their sum
    uint8_t a_MeOnly[GNM_XO_ME_ONLY_LEN];  // kind 1: 18 data bytes and their sum
} GnmXoCalibData;
static_assert(sizeof(GnmXoCalibData) == GNM_XO_CALIB_LEN, "XO calibration record is 44 bytes");

// Low 16 bits of the byte sum.
uint16_t Gnm12_80ComputeCS(const uint8_t* p_Bytes, uint32_t count);
// True when the sums of the record's kind match; a kind other than 0 and 1 counts as valid.
bool Gnm12_81VerifyCS(const GnmXoCalibData* p_Record);
// Stores a valid record of kind 0 or 1 in place of the old files; nothing else is written.
void Gnm12_82StoreCalibData(const GnmXoCalibData* p_Record);
// The calibration of the files, of the kind the chip takes; true when it is all there and valid.
bool Gnm12_83ReadCalibData(GnmXoCalibData* p_Out);

// One attempt of a part's restore (GNM_XO_PART_*), with its answer timer.
void Gnm12_43RestorePG2XO(uint32_t part);
// 'X' 'T' (part WP) and 'X' 'M' (part fixed ME).
void Gnm12_49HandlePG2XORestoreAck(const GnmXResp* p_Answer, uint32_t part);
// Answer timers.
void Gnm12_50HandlePG2XORestoreNoAck(uint32_t part);
void Gnm12_51HandlePG2WPNvRestoreNoAck(uint8_t timerSlot);
void Gnm12_52HandlePG2FixedMENvRestoreNoAck(uint8_t timerSlot);
