#pragma once
// What a position cache client is called with: kept by its session record.
#include <cstdint>

struct GnmPosCacheAppRecord;

// Notifications of the registration callback.
enum {
    GNM_POS_CACHE_NOTIFY_THRESHOLD = 1,
    GNM_POS_CACHE_NOTIFY_FULL = 2,
};

// (0, handle, notification); GNM's thread.
typedef void (*GnmPosCacheRegCb)(uint32_t zero, uint32_t handle, uint32_t notification);
// (0, handle, records, count, result); GNM's thread. The records are valid during the call.
typedef void (*GnmPosCacheRecordsCb)(uint32_t zero, uint32_t handle,
                                     const GnmPosCacheAppRecord* p_Records, uint16_t count,
                                     uint32_t result);
