// Satellite numbers and signal codes.
#include "gnm05SvCoding.h"

#include "gnm05Constellation.h"

uint8_t Gnm05_ConvertSvNumber(uint8_t gnssId, uint8_t chipNumber) {
    switch (gnssId) {
        case 'Q':
            return static_cast<uint8_t>(chipNumber - 63);
        case 'S':
            return static_cast<uint8_t>(chipNumber + 120);
        case 'R':
            return chipNumber == 255 ? 0 : static_cast<uint8_t>(chipNumber + 1);
        default:
            return static_cast<uint8_t>(chipNumber + 1);
    }
}

uint32_t Gnm05_GetNmeaSignalCode(uint8_t nafId, uint8_t signalIndex) {
    static const uint8_t kGps[] = {17, 18, 0, 19, 0, 0, 0, 20};
    static const uint8_t kGlonass[] = {33, 34, 0, 37};
    static const uint8_t kQzss[] = {49, 50, 0, 51, 0, 0, 0, 52};
    static const uint8_t kSbas[] = {65};
    static const uint8_t kBeidou[] = {81, 82, 0, 83};
    static const uint8_t kGalileo[] = {97, 98, 0, 99, 0, 0, 0, 101, 0, 0, 0, 0, 0, 0, 0, 100};
    const uint8_t* table = nullptr;
    unsigned size = 0;
    switch (nafId) {
        case GNM_NAF_GPS:
            table = kGps, size = sizeof(kGps);
            break;
        case GNM_NAF_GLONASS:
            table = kGlonass, size = sizeof(kGlonass);
            break;
        case GNM_NAF_QZSS:
            table = kQzss, size = sizeof(kQzss);
            break;
        case GNM_NAF_SBAS:
            table = kSbas, size = sizeof(kSbas);
            break;
        case GNM_NAF_BEIDOU:
            table = kBeidou, size = sizeof(kBeidou);
            break;
        case GNM_NAF_GALILEO:
            table = kGalileo, size = sizeof(kGalileo);
            break;
        default:
            return 0;
    }
    if (signalIndex < 1 || signalIndex > size) return 0;
    return table[signalIndex - 1];
}
