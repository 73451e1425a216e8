#pragma once
// Position cache: what ending a client session asks of it. GNM's thread only.
#include <cstdint>

#include "AgpsFsm.h"
#include "gnm02Instance.h"

#define GNM_REG_POS_CACHE 0x803003u
#define GNM_DEREG_POS_CACHE 0x803103u
#define GNM_GET_POS_CACHE_RECORDS 0x803203u

typedef void (*GnmPosCacheCb)(void);

// Synchronous requests (see gnm00SyncCall.h).
typedef struct GnmRegPosCacheReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmPosCacheCb p_Callback;
    uint32_t u32_Type;
    uint16_t u16_SpeedThreshold;
    uint16_t u16_Interval;
    uint32_t u32_Tolerance;
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
    uint8_t u8_NotificationBits;
    uint8_t u8_MemoryThreshold;
    uint32_t* p_Status;
} GnmRegPosCacheReq;

typedef struct GnmDeregPosCacheReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    uint32_t* p_Status;
} GnmDeregPosCacheReq;

typedef struct GnmGetPosCacheRecordsReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmPosCacheCb p_Callback;
    uint16_t u16_Maximum;
    uint32_t u32_RangeType;
    uint32_t u32_StartTime;
    uint32_t* p_Status;
} GnmGetPosCacheRecordsReq;

// Stops the chip's position cache output ('P' 't').
void Gnm07_17SendPStopPosCache(void);
// Gives the cache client the status through its registration callback.
void Gnm43_ReportPosCacheAbort(const GnmNafRecord* p_Naf, uint32_t status);
