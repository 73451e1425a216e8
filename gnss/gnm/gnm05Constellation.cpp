// Constellation codings.
#include "gnm05Constellation.h"

#include "GnmTrace.h"

namespace {

struct Coding {
    uint8_t letter;
    uint32_t gns;
    uint8_t naf;
};

// 'M' has a GNS bit but no NAF id.
const Coding kCodings[] = {
    {0, GNM_GNS_NONE, GNM_NAF_NONE},         {'G', GNM_GNS_GPS, GNM_NAF_GPS},
    {'E', GNM_GNS_GALILEO, GNM_NAF_GALILEO}, {'S', GNM_GNS_SBAS, GNM_NAF_SBAS},
    {'M', GNM_GNS_M, GNM_NAF_NONE},          {'Q', GNM_GNS_QZSS, GNM_NAF_QZSS},
    {'R', GNM_GNS_GLONASS, GNM_NAF_GLONASS}, {'B', GNM_GNS_BEIDOU, GNM_NAF_BEIDOU},
};

const Coding* ByLetter(uint8_t letter) {
    for (const Coding& c : kCodings) {
        if (c.letter == letter) return &c;
    }
    return nullptr;
}

}  // namespace

uint8_t Gnm05_11ConvertGnssIDToNafID(uint8_t gnssId) {
    const Coding* c = ByLetter(gnssId);
    if (c == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_11: Invalid GnssID");
        return GNM_NAF_NONE;
    }
    return c->naf;
}

uint32_t Gnm05_12ConvertGnssIDToGnsID(uint8_t gnssId) {
    const Coding* c = ByLetter(gnssId);
    if (c == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_12: Invalid GnssID");
        return GNM_GNS_NONE;
    }
    return c->gns;
}

uint8_t Gnm05_13ConvertGnsIDtoGNSSID(uint32_t gnsId, uint8_t* p_GnssId) {
    for (const Coding& c : kCodings) {
        if (c.gns != GNM_GNS_NONE && c.gns == gnsId && p_GnssId != nullptr) {
            *p_GnssId = c.letter;
            return 1;
        }
    }
    GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_13: Invalid GnssID");
    return 0;
}
