#pragma once
// Class N messages: positioning start, stop and position estimate requests to the chip, and the
// dispatch of the chip's class N reports. GNM's thread only.
#include <cstdint>

#include "gnm07ZxSend.h"

// Mode of a positioning start.
enum {
    GNM_NAV_MODE_PERIODIC = 0,
    GNM_NAV_MODE_SINGLE = 1,
    GNM_NAV_MODE_SINGLE_THEN_PERIODIC = 2,
};

#define GNM_NAV_CONSTELLATIONS 0x77u

// 'N' 's' host record.
typedef struct GnmNavStartBody {
    uint16_t u16_SessionId;
    uint8_t u8_Mode;
    uint8_t u8_Reserved1;
    uint32_t u32_StartTime;  // s
    uint32_t u32_StopTime;   // s
    uint16_t u16_NumRep;
    uint8_t a_Reserved2[2];
    uint32_t u32_FixInterval;   // ms
    uint32_t u32_ResponseTime;  // ms
    uint32_t u32_AgeLimit;      // ms
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
    uint8_t u8_PosOutput;
    uint8_t u8_Reserved3;
    uint16_t u16_ConstMask;
} GnmNavStartBody;
static_assert(sizeof(GnmNavStartBody) == 36, "'N' 's' record is 36 bytes");

// 'N' 't' host record.
typedef struct GnmNavStopBody {
    uint16_t u16_SessionId;
    uint8_t a_Reserved[2];
} GnmNavStopBody;

// 'N' 'S' and 'N' 'T' records from the chip.
typedef struct GnmNavStartResp {
    uint16_t u16_SessionId;
    uint8_t u8_Result;  // 0 accepted
    uint8_t u8_Reserved;
} GnmNavStartResp;

GnmSendResult Gnm14_01SendPStart(const GnmNavStartBody* p_Body);
GnmSendResult Gnm14_02SendPStop(uint16_t sessionId);
GnmSendResult Gnm14_03SendPosEstimateReq(void);
