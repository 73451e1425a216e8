// Measurement result for LSIM.
#include "gnm05GnssMeas.h"

#include <cstring>

#include "GnmTrace.h"
#include "PorticoClock.h"
#include "gnm05Constellation.h"

void Gnm05_41ConvertOneGnssSvMeas(GnssSvMeas* p_Out, const GnmGnssMeasEntry* p_Meas,
                                  uint32_t refTick) {
    if (p_Out == nullptr || p_Meas == nullptr) return;
    p_Out->v_SvId = p_Meas->v_SvId;
    p_Out->v_Cn0 = p_Meas->v_Snr;
    p_Out->v_MpathInd = p_Meas->v_MpathInd;
    p_Out->v_IntCodePhase = p_Meas->v_IntCodePhase;
    p_Out->v_CodePhaseRmsErr = p_Meas->v_CpRmsErr;
    p_Out->v_CodePhase = p_Meas->v_CodePhase;
    p_Out->v_Doppler = p_Meas->v_Doppler;
    uint8_t flags = 0;
    if (p_Meas->v_Adr < 0) flags |= GNSS_MEAS_FLAG_ADR_NEGATIVE;
    // Wrap-safe: the tick counter may have rolled over since the reference.
    const uint32_t sinceRef = AgpsLinuxGetClockTicks() - refTick;
    if (sinceRef < p_Meas->v_CarrLock) flags |= GNSS_MEAS_FLAG_CARRIER_LOCKED;
    p_Out->v_Flags = flags;
    p_Out->v_Reserved = 0;
}

void Gnm05_42ConvertGnssMeas(GnssMeasurementResult* p_Resp, const GnmMeasRec* p_Meas,
                             uint32_t refTick) {
    if (p_Resp == nullptr) {
        GNM_TRACE(LBS_OSA_SEV_ERROR, "Gnm05_42 : p_Resp is NULL");
        return;
    }
    std::memset(p_Resp, 0, sizeof(*p_Resp));
    p_Resp->v_MeasMask = 0x02;
    if (p_Meas == nullptr) return;

    const GnmGnssMeas& gnss = p_Meas->gnss;
    p_Resp->v_TimeOfDay = gnss.v_TodMs % 3600000u;
    // 100 ns units to 250 ns units.
    const uint32_t frac = static_cast<uint32_t>(gnss.v_TodSubMs / 2.5);
    if (frac >= 4000) {
        GNM_TRACE(LBS_OSA_SEV_WARNING, "Gnm05_42: GNSS TOD Frac out of range [Range 0..3999]: %u",
                  frac);
    }
    p_Resp->v_TodFrac = static_cast<uint16_t>(frac);
    p_Resp->v_TodUnc = gnss.v_TodUnc;
    p_Resp->v_DeltaTod = static_cast<int8_t>(gnss.v_DeltaTod) < 0 ? 255 : gnss.v_DeltaTod;
    p_Resp->v_FineTime = p_Meas->v_FineTime;
    p_Resp->v_Gnss = Gnm05_12ConvertGnssIDToGnsID(gnss.v_GnssId);
    p_Resp->v_GnssGpsTow = 0xFFFFFFFFu;
    p_Resp->v_GnssGpsTowUnc = 255;

    const int count = gnss.v_NumMeas < GNSS_MEAS_MAX_SV ? gnss.v_NumMeas : GNSS_MEAS_MAX_SV;
    for (int i = 0; i < count; ++i) {
        const GnmGnssMeasEntry& m = gnss.a_Meas[i];
        GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_42: Index = %d, GnssId=%d", i, m.v_GnssId);
        const uint32_t gnsBit = Gnm05_12ConvertGnssIDToGnsID(m.v_GnssId);
        GnssMeasBlock* block = nullptr;
        for (int b = 0; b < p_Resp->v_NumBlocks; ++b) {
            if (p_Resp->a_Blocks[b].v_Gnss == gnsBit) block = &p_Resp->a_Blocks[b];
        }
        if (block == nullptr) {
            if (p_Resp->v_NumBlocks >= GNSS_MEAS_MAX_BLOCKS) continue;
            block = &p_Resp->a_Blocks[p_Resp->v_NumBlocks++];
            block->v_Gnss = gnsBit;
            block->v_One = 1;
            block->v_SignalId = m.v_SignalId;
            block->v_CodePhaseAmbiguity = m.v_CpAmbig;
        }
        Gnm05_41ConvertOneGnssSvMeas(&block->a_Sv[block->v_NumSv++], &m, refTick);
    }
    p_Resp->v_NoGnssMeas = p_Resp->v_NumBlocks == 0 ? 1 : 0;

    const GnmGpsMeas& gps = p_Meas->gps;
    if (gps.v_NumMeas > 0) {
        p_Resp->v_MeasMask |= 0x01;
        p_Resp->v_NoGpsMeas = 0;
        const int gpsCount =
            gps.v_NumMeas < GNSS_MEAS_GPS_FILLED ? gps.v_NumMeas : GNSS_MEAS_GPS_FILLED;
        p_Resp->v_NumGpsMeas = static_cast<uint8_t>(gpsCount);
        p_Resp->v_GpsTow = gps.v_TowMs;
        p_Resp->v_GpsFineTime = p_Meas->v_FineTime;
        p_Resp->v_GpsDeltaTow = gps.v_DeltaTow;
        p_Resp->v_GpsTowUnc = gps.v_TowUnc;
        p_Resp->v_GnssGpsTow = gps.v_TowMs;
        p_Resp->v_GnssGpsTowUnc = gps.v_TowUnc;
        for (int i = 0; i < gpsCount; ++i) {
            const GnmGpsMeasEntry& m = gps.a_Meas[i];
            GnssGpsMeasSlot& s = p_Resp->a_GpsMeas[i];
            s.v_SvId = m.v_SvId;
            s.v_Cn0 = m.v_Snr;
            s.v_Doppler = m.v_Doppler;
            s.v_WholeChips = m.v_WholeChips;
            s.v_FracChips = m.v_FracChips;
            s.v_MpathInd = m.v_MpathInd;
            s.v_PsRmsErr = m.v_PsRmsErr;
        }
    } else {
        p_Resp->v_NoGpsMeas = 1;
    }
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm05_42: MeasMask = %d", p_Resp->v_MeasMask);
}
