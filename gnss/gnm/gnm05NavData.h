#pragma once
// The navigation solution as it leaves GNM: the client navigation record and the input record of
// the NMEA encoder.
#include <cstdint>

#include "GnmChipNavRecords.h"
#include "GnmClientNavRecord.h"
#include "NMEA_Encode.h"

// Output bits of a session.
enum {
    GNM_OUT_NAV = 0x01,    // navigation part
    GNM_OUT_SV = 0x04,     // satellite part
    GNM_OUT_MASKS = 0x10,  // ephemeris and almanac masks
    GNM_OUT_MEAS = 0x20,   // measurements
    GNM_OUT_NMEA = 0x40,   // NMEA text (needs the navigation and satellite parts)
};

// Zero-fills the record, then fills each part that the output bits ask for and whose report in
// the solution is valid (response status 0 or 1).
void Gnm05_28PopulateNavData(GnmClientNavRecord* p_Rec, const GnmNavSolution* p_Soln,
                             uint32_t outputBits);

// The encoder's input from a navigation record (zero-filled first).
void Gnm05_48CopyNavData(const GnmClientNavRecord* p_Rec, NmeaInputRecord* p_Nmea);
