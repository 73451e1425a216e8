#pragma once
// Position cache: the client calls (caller's thread), their GNM handlers and the chip's class P
// traffic (GNM's thread).
#include <cstdint>

#include "AgpsFsm.h"
#include "GnmMsgList.h"
#include "gnm02Instance.h"
#include "gnm43PosCacheTypes.h"

#define GNM_POS_CACHE_INTERVAL_MAX 3600u
#define GNM_POS_CACHE_TOLERANCE_MIN 100u
#define GNM_POS_CACHE_TOLERANCE_MAX 100000u

enum {
    GNM_POS_CACHE_PERIODIC = 0,
    GNM_POS_CACHE_POS_CHANGE = 1,
};

// Cache event settings: bit 0 memory threshold notification, bit 1 cache full notification.
typedef struct GnmPosCacheEvent {
    uint8_t u8_NotificationBits;
    uint8_t u8_MemoryThreshold;  // percent
} GnmPosCacheEvent;

// Cache type settings. Periodic: first value the interval (s). Position change: first value the
// speed threshold, second the interval (s).
typedef struct GnmPosCacheType {
    uint32_t u32_Type;
    uint16_t u16_FirstValue;
    uint16_t u16_SecondValue;
    uint32_t u32_Tolerance;  // ms
    uint16_t u16_HorAcc;
    uint16_t u16_VerAcc;
} GnmPosCacheType;

// Record request: range type GNM_POS_CACHE_RANGE_*, maximum (0 for 200), start time (UTC s,
// range type 1; 0 for the registration time).
typedef struct GnmPosCacheRecordReq {
    uint32_t u32_RangeType;
    uint16_t u16_Maximum;
    uint32_t u32_StartTime;
} GnmPosCacheRecordReq;

// Synchronous requests (see gnm00SyncCall.h).
typedef struct GnmRegPosCacheReq {
    AgpsFsmMsgHdr hdr;
    uint32_t u32_Handle;
    GnmPosCacheRegCb p_Callback;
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
    GnmPosCacheRecordsCb p_Callback;
    uint16_t u16_Maximum;
    uint32_t u32_RangeType;
    uint32_t u32_StartTime;
    uint32_t* p_Status;
} GnmGetPosCacheRecordsReq;

// Client calls; Status codes.
uint32_t Gnm_RegisterPosCache(uint32_t handle, GnmPosCacheRegCb callback,
                              const GnmPosCacheEvent* p_Event, const GnmPosCacheType* p_Type);
uint32_t Gnm_DeregisterPosCache(uint32_t handle);
uint32_t Gnm_GetCachedRecords(uint32_t handle, GnmPosCacheRecordsCb callback,
                              const GnmPosCacheRecordReq* p_Request);
uint32_t Gnm_GetPosCacheSize(uint16_t* p_Count);
uint32_t Gnm_ClearPosCache(void);

// 0 when the settings are valid, 1 otherwise (traced).
uint32_t Gnm15_01ValidatePosCacheParams(GnmPosCacheRegCb callback, const GnmPosCacheEvent* p_Event,
                                        const GnmPosCacheType* p_Type);

// Chip side (GNM's thread; 'l' also from a client's).
bool Gnm07_16SendPStartPosCache(const GnmNafRecord* p_Naf);
// Stops the chip's position cache output ('P' 't').
void Gnm07_17SendPStopPosCache(void);
void Gnm07_18SendPClearPosCache(void);
void Gnm07_19SendPRetrPosCache(void);
void Gnm15_04RetrieveRecords(void);
void Gnm15_05HandlePosCacheRecords(const void* p_Record);
// The notification due with this many pages in use of the ring (0 none); sends it to the
// cache client.
uint32_t Gnm15_30PosCacheNotification(uint8_t bits, uint8_t threshold, uint16_t pagesInUse,
                                      uint16_t maxPages);
void Gnm15_30SendNotification(uint16_t pagesInUse);
// Gives the cache client the status through its registration callback.
void Gnm43_ReportPosCacheAbort(const GnmNafRecord* p_Naf, uint32_t status);
