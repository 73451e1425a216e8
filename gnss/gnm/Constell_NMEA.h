#pragma once
// NMEA satellite numbering. Constellations as NAF ids: 1 GPS, 2 GLONASS, 3 QZSS, 4 SBAS,
// 5 BeiDou, 6 Galileo.
#include <cstdint>

enum {
    NMEA_CONST_NONE = 0,
    NMEA_CONST_GPS = 1,
    NMEA_CONST_GLONASS = 2,
    NMEA_CONST_QZSS = 3,
    NMEA_CONST_SBAS = 4,
    NMEA_CONST_BEIDOU = 5,
    NMEA_CONST_GALILEO = 6,
};

// NMEA number of a constellation's satellite; 0 for an unknown constellation.
int32_t Encode_Nmea_Id(uint32_t svNumber, uint32_t constellation);
// Constellation and satellite number of an NMEA number; 0 and 0 when it maps to none.
uint32_t Decode_Nmea_Id(uint32_t nmeaNumber, uint32_t* p_Constellation);
