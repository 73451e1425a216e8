// Trace dumps of chip solutions.
#include "gnm05PrintSoln.h"

#include "GnmTrace.h"

#define GNM_INFO(...) LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 0, __VA_ARGS__)
#define GNM_INFO_PRIVATE(...) \
    LbsOsaTrace_Print(LBS_OSA_TRACE_MOD_GNM, LBS_OSA_SEV_INFO, 1, __VA_ARGS__)

void Gnm05_31PrintNavSoln(const GnmNavDataRec* p_Nav, const char* p_Label) {
    if (p_Nav == nullptr || p_Label == nullptr) return;
    const GnmNavFix& f = p_Nav->fix;
    GNM_INFO(
        "%s : LocalTime %10u, Time %10u, BBTick %10u, Year %4u, Month %2u, Day %2u, Hours %2u, "
        "Min %2u, Sec %2u, Msec %3u",
        p_Label, f.v_LocalTime, f.v_TimeTag, f.v_BBTick, unsigned(f.v_Year), unsigned(f.v_Month),
        unsigned(f.v_Day), unsigned(f.v_Hour), unsigned(f.v_Minute), unsigned(f.v_Second),
        unsigned(f.v_Millisecond));
    GNM_INFO("%s : LocalTime %10u, Time %10u, WkNo %4u, TOWms %9u, TowUnc %9u, UtcCorr %2u",
             p_Label, f.v_LocalTime, f.v_TimeTag, unsigned(f.v_GpsWeek), f.v_TowMs, f.v_TowUnc,
             unsigned(f.v_UtcCorr));
    GNM_INFO_PRIVATE(
        "%s : LocalTime %10u, Time %10u, Lat %2.6f, Long %3.6f, AltMSL %5d, Speed %4.2f, Course "
        "%3u, HAccMaj %5u, HAccMin %5u, FixT %d, VSF %1u, VNM %1u",
        p_Label, f.v_LocalTime, f.v_TimeTag, f.v_Latitude * 90.0 / 2147483647.0,
        f.v_Longitude * 180.0 / 2147483648.0, int(f.v_AltMsl / 10), f.v_HorSpeed * 0.01,
        unsigned(f.v_Course), unsigned(f.v_HorAccMajor), unsigned(f.v_HorAccMinor),
        int(f.v_FixType), unsigned(f.v_FixValid), unsigned(f.v_PosValid));
}

void Gnm05_32PrintValidGadSoln(const GnmGadDataRec* p_Gad, const char* p_Label) {
    if (p_Gad == nullptr || p_Label == nullptr) return;
    const GnmGadFix& g = p_Gad->gad;
    GNM_INFO(
        "%s : Session %d, LocalTime %10u, Time %10u, Quality %d, TODms %8u, TOWms %9u, "
        "TODsubms %3u, FTA_dT_us %10u",
        p_Label, int(p_Gad->v_SessionId), g.v_LocalTime, g.v_TimeTag, int(g.v_TodUnc), g.v_TodMs,
        g.v_TowMs, unsigned(g.v_TodSubMs), g.v_FtaDeltaUs);
    GNM_INFO_PRIVATE(
        "%s : LocalTime %10u, Time %10u, LatSign %1u, Lat %7u, Long %9d, AltDir %1d, Alt %5u, "
        "AltUnc %3u, GnssId %c, GnssUsed %3u, Conf %3u",
        p_Label, g.v_LocalTime, g.v_TimeTag, unsigned(g.v_LatSign), g.v_Latitude,
        int(g.v_Longitude), int(g.v_AltDir), unsigned(g.v_Altitude), unsigned(g.v_AltUnc),
        g.v_GnssId, unsigned(g.v_GnssUsed), unsigned(g.v_Confidence));
    GNM_INFO(
        "%s : LocalTime %10u, Time %10u, HAccMaj %3u, HAccMin %3u, HAccBrg %3u, VerDir %1u, "
        "Bearing %3u, HorSpeed %5u, VerSpeed %3u, HorSpeedUnc %3u, VerSpeedUnc %3u",
        p_Label, g.v_LocalTime, g.v_TimeTag, unsigned(g.v_HorAccMajor), unsigned(g.v_HorAccMinor),
        unsigned(g.v_HorAccBearing), unsigned(uint8_t(g.v_VerDir)), unsigned(uint16_t(g.v_Bearing)),
        unsigned(uint16_t(g.v_HorSpeed)), unsigned(uint8_t(g.v_VerSpeed)),
        unsigned(g.v_HorSpeedUnc), unsigned(g.v_VerSpeedUnc));
    GNM_INFO(
        "%s : LocalTime %10u, Year %6u, Month %4u, Day %4u, Hours %4u, Minutes %4u, Seconds "
        "%4u, MilliSecs %5u, GpsWkNo %6u",
        p_Label, g.v_LocalTime, unsigned(g.v_Year), unsigned(g.v_Month), unsigned(g.v_Day),
        unsigned(g.v_Hour), unsigned(g.v_Minute), unsigned(g.v_Second), unsigned(g.v_Millisecond),
        unsigned(g.v_GpsWeek));
}

void Gnm05_35PrintMeas(const GnmMeasRec* p_Meas, const char* p_Label) {
    if (p_Meas == nullptr || p_Label == nullptr) return;
    if (p_Meas->v_RespStat > GNM_RESP_VALID_FINAL) {
        GNM_INFO("%s : SessionId %5u, Time %10u", p_Label, unsigned(p_Meas->v_SessionId),
                 p_Meas->v_TimeTag);
        return;
    }
    GNM_INFO("%s : SessionId %5u, Time %10u, Age %10u, FineTime %10u, Quality %3u", p_Label,
             unsigned(p_Meas->v_SessionId), p_Meas->v_TimeTag, p_Meas->v_Age, p_Meas->v_FineTime,
             unsigned(p_Meas->v_Quality));
    const GnmGnssMeas& gnss = p_Meas->gnss;
    GNM_INFO("%s : GNSSId %c, TODms %10u, TODSubms %3u, TODUnc %3u, DeltaTod %3d, NumMeas %2u",
             p_Label, gnss.v_GnssId, gnss.v_TodMs, unsigned(gnss.v_TodSubMs),
             unsigned(gnss.v_TodUnc), int(int8_t(gnss.v_DeltaTod)), unsigned(gnss.v_NumMeas));
    const int count = gnss.v_NumMeas < GNM_MAX_GNSS_MEAS ? gnss.v_NumMeas : GNM_MAX_GNSS_MEAS;
    for (int i = 0; i < count; ++i) {
        const GnmGnssMeasEntry& m = gnss.a_Meas[i];
        GNM_INFO(
            "%s : GnssId %c, SignalId %1u, SvId %2u, CPAmbig %3u, Snr %2u, MPathInd %1u, "
            "IntCodePhase %3u, CPRmsErr %2u, CodePhase %7u, Doppler %6d, CarrLock %5u, ADR "
            "%11d",
            p_Label, m.v_GnssId, unsigned(m.v_SignalId), unsigned(m.v_SvId), unsigned(m.v_CpAmbig),
            unsigned(m.v_Snr), unsigned(m.v_MpathInd), unsigned(m.v_IntCodePhase),
            unsigned(m.v_CpRmsErr), m.v_CodePhase, int(m.v_Doppler), unsigned(m.v_CarrLock),
            int(m.v_Adr));
    }
    const GnmGpsMeas& gps = p_Meas->gps;
    GNM_INFO("%s : GpsTowMs %10u, DeltaTow %3u, GpsTowUnc %3u, NumMeas %2u", p_Label, gps.v_TowMs,
             unsigned(gps.v_DeltaTow), unsigned(gps.v_TowUnc), unsigned(gps.v_NumMeas));
    const int gpsCount = gps.v_NumMeas < GNM_MAX_GPS_MEAS ? gps.v_NumMeas : GNM_MAX_GPS_MEAS;
    for (int i = 0; i < gpsCount; ++i) {
        const GnmGpsMeasEntry& m = gps.a_Meas[i];
        GNM_INFO(
            "%s : Doppler %6d, FracChips %4u, MPathInd %1u, PsRmsErr %2u, Snr %2u, SvId %2u, "
            "WholeChips %4u",
            p_Label, int(m.v_Doppler), unsigned(m.v_FracChips), unsigned(m.v_MpathInd),
            unsigned(m.v_PsRmsErr), unsigned(m.v_Snr), unsigned(m.v_SvId),
            unsigned(m.v_WholeChips));
    }
}
