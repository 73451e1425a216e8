#pragma once
// Hand-over of a navigation solution and of measurements to a client session through its
// callback. Every buffer handed over is freed when the callback returns. GNM's thread only.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "gnm02Instance.h"
#include "gnm05AppMeas.h"

// Navigation status of a delivery: 1 the session's last, 0 more to come.
enum {
    GNM_NAV_STATUS_MORE = 0,
    GNM_NAV_STATUS_FINAL = 1,
};

// Record and NMEA text by the session's output bits, then the bookkeeping of a delivered fix.
void Gnm05_23UpdateByOutputType(GnmInstance* p_Instn, const GnmNavSolution* p_Soln,
                                uint32_t navStatus);
// The 960-byte navigation record to a fix callback (data kind 1).
void Gnm05_20SendAppNavData(const GnmInstance* p_Instn, const GnmNavSolution* p_Soln,
                            uint32_t navStatus);
// Traces the full NMEA block; a session with NMEA output gets the sentences of its mask (data
// kind 0).
void Gnm05_21HandleNmeaData(const GnmInstance* p_Instn, const GnmNavSolution* p_Soln,
                            uint32_t navStatus);
// Measurements to an update callback of a session with measurement output.
void Gnm05_24UpdateMeas(GnmInstance* p_Instn, const GnmAppMeasHeader* p_Header,
                        const GnmAppMeasList* p_List, uint32_t qualifier);
