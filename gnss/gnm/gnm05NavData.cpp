// Navigation record and NMEA input record.
#include "gnm05NavData.h"

#include <cstring>

#include "GnmTrace.h"
#include "gnm05Constellation.h"
#include "gnm05SvCoding.h"

namespace {

bool Valid(uint8_t respStat) {
    return respStat == GNM_RESP_VALID_MORE || respStat == GNM_RESP_VALID_FINAL;
}

void FillNavigation(GnmClientNavRecord* p_Rec, const GnmNavFix& f) {
    p_Rec->v_BBTick = f.v_BBTick;
    p_Rec->v_TimeTag = f.v_TimeTag;
    p_Rec->v_TimeValid = f.v_TimeValid;
    p_Rec->v_DateValid = f.v_DateValid;
    p_Rec->v_Year = f.v_Year;
    p_Rec->v_Month = f.v_Month;
    p_Rec->v_Day = f.v_Day;
    p_Rec->v_Hour = f.v_Hour;
    p_Rec->v_Minute = f.v_Minute;
    p_Rec->v_Second = f.v_Second;
    p_Rec->v_Millisecond = f.v_Millisecond;
    p_Rec->v_GpsWeek = f.v_GpsWeek;
    p_Rec->v_GpsTow = f.v_TowMs / 1000.0;
    p_Rec->v_UtcCorr = f.v_UtcCorr;
    p_Rec->v_Word48 = static_cast<uint16_t>(f.v_Word102);
    p_Rec->v_Word50 = f.v_Word104;
    for (int i = 0; i < 3; ++i) p_Rec->a_Word56[i] = f.a_Word40[i];
    p_Rec->v_Latitude = f.v_Latitude * 90.0 / 2147483647.0;
    p_Rec->v_Longitude = f.v_Longitude * 180.0 / 2147483648.0;
    p_Rec->v_AltEllipsoid = static_cast<float>(f.v_AltEllipsoid / 10.0);
    p_Rec->v_AltMsl = static_cast<float>(f.v_AltMsl / 10.0);
    p_Rec->v_HorSpeed = static_cast<float>(f.v_HorSpeed * 0.01);
    p_Rec->v_Course = f.v_Course;
    p_Rec->v_VerSpeed = static_cast<float>(f.v_VerSpeed * 0.01);
    p_Rec->v_LatAcc = f.v_LatAcc;
    p_Rec->v_LonAcc = f.v_LonAcc;
    p_Rec->v_AltAcc = f.v_AltAcc;
    p_Rec->v_SemiMajor = f.v_HorAccMajor;
    p_Rec->v_SemiMinor = f.v_HorAccMinor;
    p_Rec->v_Orientation = f.v_HorAccBearing;
    for (int i = 0; i < 3; ++i) p_Rec->a_Word140[i] = f.a_Word86[i];
    p_Rec->v_Rms = f.v_Rms;
    p_Rec->v_Hdop = static_cast<float>(f.v_Hdop * 0.1);
    p_Rec->v_Vdop = static_cast<float>(f.v_Vdop * 0.1);
    p_Rec->v_Pdop = static_cast<float>(f.v_Pdop * 0.1);
    p_Rec->v_FixType = f.v_FixType;
    p_Rec->v_FixValid = f.v_FixValid;
    p_Rec->v_PosValid = f.v_PosValid;
    p_Rec->v_ManualMode = f.v_ManualMode;
}

void FillSatellites(GnmClientNavRecord* p_Rec, const GnmSvList& list) {
    const int count = list.v_NumSv < GNM_MAX_NAV_SV ? list.v_NumSv : GNM_MAX_NAV_SV;
    p_Rec->v_NumSv = static_cast<uint8_t>(count);
    p_Rec->v_NumSvUsed = list.v_NumUsed;
    for (int i = 0; i < count; ++i) {
        const GnmSvEntry& sv = list.a_Sv[i];
        p_Rec->a_Constellation[i] = Gnm05_11ConvertGnssIDToNafID(sv.v_GnssId);
        p_Rec->a_Signal[i] = sv.v_Signal;
        p_Rec->a_SvNumber[i] = Gnm05_ConvertSvNumber(sv.v_GnssId, sv.v_SvId);
        p_Rec->a_Aux3[i] = static_cast<uint8_t>(sv.v_Aux3);
        p_Rec->a_Cn0[i] = sv.v_Cn0;
        p_Rec->a_Aux5[i] = sv.v_Aux5;
        // Below -98 the chip has no direction for the satellite.
        p_Rec->a_Azimuth[i] = sv.v_Elevation < -98 ? 0 : static_cast<uint16_t>(sv.v_Azimuth);
        p_Rec->a_Elevation[i] = sv.v_Elevation;
        p_Rec->a_Used[i] = sv.v_Used;
        p_Rec->a_Aux10[i] = sv.v_Aux10;
    }
}

// Ephemeris bits use the chip's own satellite numbers, as its almanac masks do.
template <typename Mask>
Mask EphemerisMask(const GnmAsstGnss& g, unsigned width) {
    Mask mask = 0;
    const int count = g.v_NumStored < GNM_MAX_ASST_SV ? g.v_NumStored : GNM_MAX_ASST_SV;
    for (int i = 0; i < count; ++i) mask |= Mask(1) << (g.a_Stored[i].v_SvId % width);
    return mask;
}

void FillMasks(GnmClientNavRecord* p_Rec, const GnmAsstStatus& status) {
    const int count = status.v_NumGnss < GNM_MAX_ASST_GNSS ? status.v_NumGnss : GNM_MAX_ASST_GNSS;
    for (int i = 0; i < count; ++i) {
        const GnmAsstGnss& g = status.a_Gnss[i];
        switch (g.v_GnssId) {
            case 'G':
                p_Rec->v_GpsAlmMask = g.v_AlmMask;
                p_Rec->v_GpsEphMask = EphemerisMask<uint64_t>(g, 64);
                GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_28: GPS AlmMask %llu EphMask %llu",
                          (unsigned long long)p_Rec->v_GpsAlmMask,
                          (unsigned long long)p_Rec->v_GpsEphMask);
                break;
            case 'R':
                p_Rec->v_GloAlmMask = static_cast<uint32_t>(g.v_AlmMask);
                p_Rec->v_GloEphMask = EphemerisMask<uint32_t>(g, 32);
                GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_28: GLON AlmMask %u EphMask %u",
                          p_Rec->v_GloAlmMask, p_Rec->v_GloEphMask);
                break;
            case 'Q':
                p_Rec->v_QzssAlmMask = static_cast<uint16_t>(g.v_AlmMask);
                p_Rec->v_QzssEphMask = static_cast<uint16_t>(EphemerisMask<uint32_t>(g, 32));
                GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_28: QZSS AlmMask %u EphMask %u",
                          unsigned(p_Rec->v_QzssAlmMask), unsigned(p_Rec->v_QzssEphMask));
                break;
            case 'S':
                p_Rec->v_SbasAlmMask = g.v_AlmMask;
                p_Rec->v_SbasEphMask = EphemerisMask<uint64_t>(g, 64);
                GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_28: SBAS AlmMask %llu EphMask %llu",
                          (unsigned long long)p_Rec->v_SbasAlmMask,
                          (unsigned long long)p_Rec->v_SbasEphMask);
                break;
            case 'B':
                p_Rec->v_BdsAlmMask = g.v_AlmMask;
                p_Rec->v_BdsEphMask = EphemerisMask<uint64_t>(g, 64);
                GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_28: BDS AlmMask %llu EphMask %llu",
                          (unsigned long long)p_Rec->v_BdsAlmMask,
                          (unsigned long long)p_Rec->v_BdsEphMask);
                break;
            case 'E':
                p_Rec->v_GalAlmMask = g.v_AlmMask;
                p_Rec->v_GalEphMask = EphemerisMask<uint64_t>(g, 64);
                GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_28: GAL AlmMask %llu EphMask %llu",
                          (unsigned long long)p_Rec->v_GalAlmMask,
                          (unsigned long long)p_Rec->v_GalEphMask);
                break;
            default:
                GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_28 : Unknown Consteallation %c", g.v_GnssId);
                break;
        }
    }
}

}  // namespace

void Gnm05_28PopulateNavData(GnmClientNavRecord* p_Rec, const GnmNavSolution* p_Soln,
                             uint32_t outputBits) {
    if (p_Rec == nullptr) return;
    std::memset(p_Rec, 0, sizeof(*p_Rec));
    if (p_Soln == nullptr) return;
    if ((outputBits & (GNM_OUT_NAV | GNM_OUT_NMEA)) && Valid(p_Soln->nav.v_RespStat)) {
        FillNavigation(p_Rec, p_Soln->nav.fix);
    }
    if ((outputBits & (GNM_OUT_SV | GNM_OUT_NMEA)) && Valid(p_Soln->sv.v_RespStat)) {
        FillSatellites(p_Rec, p_Soln->sv.list);
    }
    if ((outputBits & GNM_OUT_MASKS) && Valid(p_Soln->asst.v_RespStat)) {
        FillMasks(p_Rec, p_Soln->asst.status);
    }
}

void Gnm05_48CopyNavData(const GnmClientNavRecord* p_Rec, NmeaInputRecord* p_Nmea) {
    if (p_Rec == nullptr || p_Nmea == nullptr) return;
    std::memset(p_Nmea, 0, sizeof(*p_Nmea));
    p_Nmea->v_BBTick = p_Rec->v_BBTick;
    p_Nmea->v_TimeTag = p_Rec->v_TimeTag;
    p_Nmea->v_TimeValid = p_Rec->v_TimeValid;
    p_Nmea->v_DateValid = p_Rec->v_DateValid;
    p_Nmea->v_Year = p_Rec->v_Year;
    p_Nmea->v_Month = p_Rec->v_Month;
    p_Nmea->v_Day = p_Rec->v_Day;
    p_Nmea->v_Hour = p_Rec->v_Hour;
    p_Nmea->v_Minute = p_Rec->v_Minute;
    p_Nmea->v_Second = p_Rec->v_Second;
    p_Nmea->v_Millisecond = p_Rec->v_Millisecond;
    p_Nmea->v_GpsWeek = p_Rec->v_GpsWeek;
    p_Nmea->v_GpsTow = p_Rec->v_GpsTow;
    p_Nmea->v_UtcCorr = p_Rec->v_UtcCorr;
    for (int i = 0; i < 3; ++i) p_Nmea->a_Word[i] = p_Rec->a_Word56[i];
    p_Nmea->v_Latitude = p_Rec->v_Latitude;
    p_Nmea->v_Longitude = p_Rec->v_Longitude;
    p_Nmea->v_EllipsoidHeight = p_Rec->v_AltEllipsoid;
    p_Nmea->v_Altitude = p_Rec->v_AltMsl;
    p_Nmea->v_Speed = p_Rec->v_HorSpeed;
    p_Nmea->v_Course = p_Rec->v_Course;
    p_Nmea->v_VerSpeed = p_Rec->v_VerSpeed;
    p_Nmea->v_LatDev = p_Rec->v_LatAcc;
    p_Nmea->v_LonDev = p_Rec->v_LonAcc;
    p_Nmea->v_AltDev = p_Rec->v_AltAcc;
    p_Nmea->v_SemiMajor = p_Rec->v_SemiMajor;
    p_Nmea->v_SemiMinor = p_Rec->v_SemiMinor;
    p_Nmea->v_Orientation = p_Rec->v_Orientation;
    for (int i = 0; i < 3; ++i) p_Nmea->a_Word16[i] = p_Rec->a_Word140[i];
    p_Nmea->v_RangeRms = p_Rec->v_Rms < 0 ? 65535.0f : p_Rec->v_Rms;
    p_Nmea->v_Hdop = p_Rec->v_Hdop;
    p_Nmea->v_Vdop = p_Rec->v_Vdop;
    p_Nmea->v_Pdop = p_Rec->v_Pdop;
    switch (p_Rec->v_FixType) {
        case 1:
        case 2:
            p_Nmea->v_FixMode = p_Rec->v_FixType;
            break;
        case 3:
            p_Nmea->v_FixMode = 4;
            break;
        default:
            p_Nmea->v_FixMode = 0;
            break;
    }
    p_Nmea->v_FixValid = p_Rec->v_FixValid;
    p_Nmea->v_PosValid = p_Rec->v_PosValid;
    p_Nmea->v_SelectionMode = p_Rec->v_ManualMode;
    p_Nmea->v_NumSv = p_Rec->v_NumSv;
    p_Nmea->v_NumSvUsed = p_Rec->v_NumSvUsed;
    const int count = p_Rec->v_NumSv < NMEA_MAX_SV ? p_Rec->v_NumSv : NMEA_MAX_SV;
    for (int i = 0; i < count; ++i) {
        p_Nmea->a_Constellation[i] = p_Rec->a_Constellation[i];
        p_Nmea->a_SignalCode[i] =
            Gnm05_GetNmeaSignalCode(p_Rec->a_Constellation[i], p_Rec->a_Signal[i]);
        p_Nmea->a_SvNumber[i] = p_Rec->a_SvNumber[i];
        p_Nmea->a_Aux3[i] = p_Rec->a_Aux3[i];
        p_Nmea->a_Cn0[i] = p_Rec->a_Cn0[i];
        p_Nmea->a_Aux5[i] = p_Rec->a_Aux5[i];
        p_Nmea->a_Azimuth[i] = p_Rec->a_Azimuth[i];
        p_Nmea->a_Elevation[i] = p_Rec->a_Elevation[i];
        p_Nmea->a_Used[i] = p_Rec->a_Used[i];
        p_Nmea->a_Aux10[i] = p_Rec->a_Aux10[i];
    }
}
