#pragma once
// What a geofence client is called with: kept by its session record.
#include <cstdint>

// What the event callback gets, by value.
typedef struct GnmGeoEventRecord {
    uint16_t u16_Zero1;
    uint16_t u16_Altitude;
    uint32_t u32_UtcSeconds;
    float f_Latitude;
    float f_Longitude;
    uint16_t u16_ItemA;
    uint16_t u16_Zero2;
    uint16_t u16_UncSemiMajor;
    uint16_t u16_UncSemiMinor;
    uint8_t u8_ItemB;
    uint8_t u8_Orientation;
    uint16_t u16_Zero3;
    uint8_t u8_ItemE;
    uint8_t u8_ItemF;
    uint16_t u16_Zero4;
} GnmGeoEventRecord;

// Both run on GNM's thread; the handle is the client's.
typedef void (*GnmGeoEventCb)(uint32_t handle, uint32_t eventType, GnmGeoEventRecord record);
typedef void (*GnmGeoStatusCb)(uint32_t handle, uint32_t status);
