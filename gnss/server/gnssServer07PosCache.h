#pragma once
// Position cache commands of the dispatcher (service bit 0x4) and the cache callbacks that
// answer the asker.
#include <cstdint>

#include "agpscodec.h"
#include "gnm43PosCache.h"

#define GNSS_SERVICE_POS_CACHE 0x4u
#define GNSS_POS_CACHE_DATA_MAX_RECS 400u
#define GNSS_POS_CACHE_DATA_LEN 12808u

uint32_t gnssServer07_20RegisterPosCache(const SocketCommand* command, int32_t socket);
uint32_t gnssServer07_21GetCachedRecords(const SocketCommand* command, int32_t socket);
uint32_t gnssServer07_22GetPosCacheSize(const SocketCommand* command, int32_t socket);
uint32_t gnssServer07_23DeregisterPosCache(const SocketCommand* command, int32_t socket);
uint32_t gnssServer07_24ClearPosCache(const SocketCommand* command, int32_t socket);

// GNM's thread.
void gnssServer07_04PosCacheRespCb(uint32_t result, uint32_t handle, uint32_t notification);
void gnssServer07_05PosCacheRetrieveCb(uint32_t result, uint32_t handle,
                                       const GnmPosCacheAppRecord* p_Records, uint16_t count,
                                       uint32_t status);
