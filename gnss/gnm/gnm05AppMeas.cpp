// Client measurement data.
#include "gnm05AppMeas.h"

#include <cstring>

#include "GnmTrace.h"
#include "PorticoMem.h"
#include "gnm05Constellation.h"
#include "gnm05SvCoding.h"

uint16_t Gnm05_TrackingState(uint8_t gnssId, uint8_t chipNumber, uint8_t tracked,
                             uint8_t syncLevel) {
    if (tracked == 0) return 0;
    if (syncLevel == 0) return 1;
    const int column = syncLevel >= 3 ? 2 : syncLevel - 1;
    static const uint16_t kGpsQzss[] = {19, 31, 15};
    static const uint16_t kGalileo[] = {17, 31, 15};
    static const uint16_t kSbas[] = {11, 15, 7};
    static const uint16_t kGlonass[] = {35, 63, 31};
    static const uint16_t kBeidouGeo[] = {71, 127, 63};
    static const uint16_t kBeidou[] = {69, 117, 53};
    switch (gnssId) {
        case 'G':
        case 'Q':
            return kGpsQzss[column];
        case 'E':
            return kGalileo[column];
        case 'S':
            return kSbas[column];
        case 'R':
            return kGlonass[column];
        case 'B':
            return chipNumber <= 4 ? kBeidouGeo[column] : kBeidou[column];
        default:
            return 0;
    }
}

uint8_t Gnm05_30PopulateAppMeasData(const GnmDetailMeas* p_Meas, GnmAppMeasHeader* p_Header,
                                    GnmAppMeasList* p_List) {
    if (p_Meas == nullptr || p_Header == nullptr || p_List == nullptr) return 0;
    const uint8_t count =
        p_Meas->v_NumMeas < GNM_MAX_DETAIL_MEAS ? p_Meas->v_NumMeas : GNM_MAX_DETAIL_MEAS;
    p_List->v_Time = p_Meas->v_TimeTag;
    p_List->v_Count = count;
    p_List->p_Entries = nullptr;
    if (count != 0) {
        p_List->p_Entries =
            static_cast<GnmAppMeasEntry*>(PORTICO_CALLOC(count, sizeof(GnmAppMeasEntry)));
        if (p_List->p_Entries == nullptr) return 0;
    }

    std::memset(p_Header, 0, sizeof(*p_Header));
    p_Header->v_TimeTag = p_Meas->v_TimeTag;
    p_Header->v_LocalTime = p_Meas->v_LocalTime;
    p_Header->v_One1 = 1;
    p_Header->v_One2 = 1;
    p_Header->v_Year = p_Meas->v_Year;
    p_Header->v_Month = p_Meas->v_Month;
    p_Header->v_Day = p_Meas->v_Day;
    p_Header->v_Hour = p_Meas->v_Hour;
    p_Header->v_Minute = p_Meas->v_Minute;
    p_Header->v_Second = p_Meas->v_Second;
    p_Header->v_Millisecond = p_Meas->v_Millisecond;
    p_Header->v_Word24 = p_Meas->v_Byte50 == 255 ? 0xFFFF : p_Meas->v_Byte50;
    p_Header->v_GpsWeek = p_Meas->v_GpsWeek;
    p_Header->v_TowMs = p_Meas->v_TowMs;
    p_Header->v_Word32 = p_Meas->v_Word24;
    for (int i = 0; i < 3; ++i) p_Header->a_Word36[i] = p_Meas->a_Word28[i];
    for (int i = 0; i < 2; ++i) p_Header->a_Word48[i] = p_Meas->a_Word40[i];
    p_Header->v_FullBiasMs = int64_t(p_Meas->v_GpsWeek) * 604800000 + int64_t(p_Meas->v_TowMs) -
                             int64_t(p_Meas->v_LocalTime);

    for (int i = 0; i < count; ++i) {
        const GnmDetailMeasEntry& m = p_Meas->a_Meas[i];
        GnmAppMeasEntry& e = p_List->p_Entries[i];
        const uint8_t naf = Gnm05_11ConvertGnssIDToNafID(m.v_GnssId);
        if (naf == GNM_NAF_NONE) {
            GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_29: Invalid Constellation rcvd %d", m.v_GnssId);
        }
        e.v_Constellation = naf;
        e.v_Signal = m.v_Signal;
        e.v_SvNumber = Gnm05_ConvertSvNumber(m.v_GnssId, m.v_SvId);
        e.v_Aux3 = m.v_Aux3;
        e.v_Cn0 = m.v_Cn0;
        e.v_Aux5 = m.v_Aux5;
        e.v_SyncLevel = m.v_SyncLevel;
        e.v_Aux9 = m.v_Aux9;
        e.v_TrackingState = naf == GNM_NAF_NONE ? 0
                                                : Gnm05_TrackingState(m.v_GnssId, m.v_SvId,
                                                                      m.v_Tracked, m.v_SyncLevel);
        if (m.v_CarrierValid != 0) {
            e.v_CarrierValid = 1;
            e.v_Carrier0 = m.v_Carrier44;
            e.v_Carrier1 = m.v_Carrier48;
            e.v_Carrier2 = m.v_Carrier50;
        }
        for (int k = 0; k < 3; ++k) e.a_CodePhase[k] = m.a_CodePhase[k];
        e.v_Doppler = m.v_Doppler;
        e.v_Word32 = m.v_Word32;
        e.v_Word36 = m.v_Word36;
        e.v_Quality0 = m.v_Quality52;
        e.v_Quality1 = m.v_Quality56;
        e.v_Quality2 = m.v_Quality58;
        e.v_Word28 = m.v_Word28;
        e.v_Word40 = m.v_Word40;
    }
    return 1;
}
