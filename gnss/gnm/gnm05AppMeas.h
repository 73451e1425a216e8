#pragma once
// The client's measurement data, built from the chip's detailed measurements: a 64-byte header
// and a block of 56-byte satellite entries that the receiver frees.
#include <cstddef>
#include <cstdint>

#include "GnmChipNavRecords.h"

typedef struct GnmAppMeasHeader {
    uint32_t v_TimeTag;
    uint32_t v_LocalTime;
    uint8_t v_One1;  // always 1
    uint8_t v_One2;  // always 1
    uint16_t v_Year;
    uint16_t v_Month;
    uint16_t v_Day;
    uint16_t v_Hour;
    uint16_t v_Minute;
    uint16_t v_Second;
    uint16_t v_Millisecond;
    uint16_t v_Word24;  // the chip's byte; 0xFFFF for its 255
    uint16_t v_GpsWeek;
    uint32_t v_TowMs;
    uint32_t v_Word32;
    int32_t a_Word36[3];
    uint32_t a_Word48[2];
    int64_t v_FullBiasMs;  // GPS week x 604800000 + time of week - local time
} GnmAppMeasHeader;

typedef struct GnmAppMeasEntry {
    uint8_t v_Constellation;  // NAF id
    uint8_t v_Signal;
    uint8_t v_SvNumber;
    int8_t v_Aux3;
    uint8_t v_Cn0;
    uint8_t v_Aux5;
    uint8_t v_SyncLevel;
    uint8_t v_Aux9;
    uint16_t v_TrackingState;
    uint8_t v_CarrierValid;  // 1: the three carrier-phase words are filled
    uint8_t v_Pad11;
    uint32_t v_Carrier0;
    uint16_t v_Carrier1;
    uint16_t v_Carrier2;
    uint32_t a_CodePhase[3];
    int32_t v_Doppler;
    uint32_t v_Word32;
    int32_t v_Word36;
    uint32_t v_Quality0;
    uint16_t v_Quality1;
    uint16_t v_Quality2;
    uint16_t v_Word28;
    int16_t v_Word40;
} GnmAppMeasEntry;

typedef struct GnmAppMeasList {
    uint32_t v_Time;
    uint8_t v_Count;
    GnmAppMeasEntry* p_Entries;  // null for no satellite; freed by the receiver
} GnmAppMeasList;

static_assert(sizeof(GnmAppMeasHeader) == 64 && offsetof(GnmAppMeasHeader, v_FullBiasMs) == 56,
              "measurement header");
static_assert(sizeof(GnmAppMeasEntry) == 56, "measurement entry");

// Tracking state of a satellite from its constellation letter, chip number, tracked flag and
// synchronisation level.
uint16_t Gnm05_TrackingState(uint8_t gnssId, uint8_t chipNumber, uint8_t tracked,
                             uint8_t syncLevel);

// Fills header and list; returns 0 when the entries cannot be allocated (the list then holds
// time and count and no entries), 1 otherwise.
uint8_t Gnm05_30PopulateAppMeasData(const GnmDetailMeas* p_Meas, GnmAppMeasHeader* p_Header,
                                    GnmAppMeasList* p_List);
