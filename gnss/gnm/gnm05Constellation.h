#pragma once
// The three codings of a GNSS constellation: the chip's letter, the GNS bit of the LSIM
// interface and assistance records, and the NAF id of the client interface.
#include <cstdint>

enum {
    GNM_GNS_NONE = 0,
    GNM_GNS_GPS = 1,
    GNM_GNS_GALILEO = 2,
    GNM_GNS_SBAS = 4,
    GNM_GNS_M = 8,
    GNM_GNS_QZSS = 16,
    GNM_GNS_GLONASS = 32,
    GNM_GNS_BEIDOU = 64,
};

enum {
    GNM_NAF_NONE = 0,
    GNM_NAF_GPS = 1,
    GNM_NAF_GLONASS = 2,
    GNM_NAF_QZSS = 3,
    GNM_NAF_SBAS = 4,
    GNM_NAF_BEIDOU = 5,
    GNM_NAF_GALILEO = 6,
};

// NAF id of a chip letter; a letter not in the table gives 0 and a warning.
uint8_t Gnm05_11ConvertGnssIDToNafID(uint8_t gnssId);
// GNS bit of a chip letter; a letter not in the table gives 0 and a warning.
uint32_t Gnm05_12ConvertGnssIDToGnsID(uint8_t gnssId);
// Chip letter of a single known GNS bit: 1 and *p_GnssId; otherwise 0 and a warning.
uint8_t Gnm05_13ConvertGnsIDtoGNSSID(uint32_t gnsId, uint8_t* p_GnssId);
