// NMEA satellite numbering.
#include "Constell_NMEA.h"

int32_t Encode_Nmea_Id(uint32_t svNumber, uint32_t constellation) {
    const int32_t n = static_cast<int32_t>(svNumber & 0xFFFF);
    switch (constellation) {
        case NMEA_CONST_GPS:
            return n >= 33 ? n - 32 : n;
        case NMEA_CONST_GLONASS:
            return n + 64;
        case NMEA_CONST_QZSS:
        case NMEA_CONST_BEIDOU:
        case NMEA_CONST_GALILEO:
            return n;
        case NMEA_CONST_SBAS:
            return n - 87;
        default:
            return 0;
    }
}

uint32_t Decode_Nmea_Id(uint32_t nmeaNumber, uint32_t* p_Constellation) {
    uint32_t constellation = NMEA_CONST_NONE;
    uint32_t number = 0;
    if (nmeaNumber >= 1 && nmeaNumber <= 32) {
        constellation = NMEA_CONST_GPS;
        number = nmeaNumber;
    } else if (nmeaNumber >= 33 && nmeaNumber <= 71) {
        constellation = NMEA_CONST_SBAS;
        number = nmeaNumber + 87;
    } else if (nmeaNumber >= 72 && nmeaNumber <= 88) {
        constellation = NMEA_CONST_GLONASS;
        number = nmeaNumber - 64;
    } else if (nmeaNumber >= 193 && nmeaNumber <= 197) {
        constellation = NMEA_CONST_QZSS;
        number = nmeaNumber;
    }
    if (p_Constellation != nullptr) *p_Constellation = constellation;
    return number;
}
