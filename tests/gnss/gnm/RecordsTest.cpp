// Navigation and measurement records: the chip's class 'N' records as the codec decodes them,
// the client navigation record, the NMEA input record, the client measurement data, the
// measurement result for LSIM and the trace dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GnmChipNavRecords.h"
#include "GnmClientNavRecord.h"
#include "PorticoClock.h"
#include "TraceCapture.h"
#include "gnm05AppMeas.h"
#include "gnm05GnssMeas.h"
#include "gnm05NavData.h"
#include "gnm05PrintSoln.h"
#include "gnm05SvCoding.h"
#include "plc00_Codec.h"

namespace {

bool Traced(const qxtest::TraceCapture& trace, const std::string& text) {
    for (const std::string& t : trace.texts(LBS_OSA_TRACE_MOD_GNM)) {
        if (t == text) return true;
    }
    return false;
}

// ---- The records as the codec sees them ----

// Encodes a host record as the chip would send it; the codec refuses values outside the
// catalogue's ranges, so a spoiled field shows where the catalogue places it.
template <typename Rec>
int32_t EncodeAsChip(uint8_t msg, const Rec& rec, std::vector<uint8_t>* frame = nullptr) {
    const uint8_t hdr[3] = {'N', msg, 0};
    std::vector<uint8_t> buf(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res = {};
    const int32_t e = plc00_05EncodeMsg(PLC_CODEC_MODE_CHIP, hdr, &rec, buf.data(),
                                        uint16_t(buf.size()), &len, &res);
    if (frame != nullptr) frame->assign(buf.begin(), buf.begin() + len);
    return e;
}

// Decodes a frame as the daemon does and returns the host record.
template <typename Rec>
Rec DecodeAsHost(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> host(PLC_HOST_REC_MAX, 0);
    uint16_t pos = 0;
    PlcResult res = {};
    uint8_t hdr[3] = {};
    EXPECT_EQ(plc00_03DecodeMsg(PLC_CODEC_MODE_HOST, frame.data(), uint16_t(frame.size()),
                                host.data(), &pos, &res, hdr),
              0);
    Rec rec;
    std::memcpy(&rec, host.data(), sizeof(rec));
    return rec;
}

template <typename Rec>
struct Spoil {
    const char* field;
    std::function<void(Rec&)> apply;
};

// The record encodes and decodes unchanged; each spoiled field makes the encoder refuse it.
template <typename Rec>
void CheckAgainstCatalogue(uint8_t msg, const Rec& good, const std::vector<Spoil<Rec>>& spoils) {
    std::vector<uint8_t> frame;
    ASSERT_EQ(EncodeAsChip(msg, good, &frame), 0);
    const Rec back = DecodeAsHost<Rec>(frame);
    EXPECT_EQ(std::memcmp(&back, &good, sizeof(Rec)), 0);
    for (const Spoil<Rec>& s : spoils) {
        Rec bad = good;
        s.apply(bad);
        EXPECT_EQ(EncodeAsChip(msg, bad), E_PLC_ERR_OUT_OF_RANGE) << s.field;
    }
}

GnmNavFix GoodFix() {
    GnmNavFix f = {};
    f.v_BBTick = 1111;
    f.v_TimeTag = 2222;
    f.v_TimeValid = 1;
    f.v_DateValid = 1;
    f.v_Year = 2016;
    f.v_Month = 2;
    f.v_Day = 29;
    f.v_Hour = 12;
    f.v_Minute = 34;
    f.v_Second = 56;
    f.v_Millisecond = 789;
    f.v_GpsWeek = 1886;
    f.v_TowMs = 129617000;
    f.v_UtcCorr = 17;
    f.a_Word40[0] = 1;
    f.a_Word40[1] = -2;
    f.a_Word40[2] = 3;
    f.v_Latitude = 0x40000000;
    f.v_Longitude = -0x40000000;
    f.v_AltEllipsoid = 5454;
    f.v_AltMsl = 5000;
    f.v_HorSpeed = 1234;
    f.v_Course = 271;
    f.v_VerSpeed = -150;
    f.v_LatAcc = 3;
    f.v_LonAcc = 4;
    f.v_AltAcc = 5;
    f.v_HorAccMajor = 6;
    f.v_HorAccMinor = 7;
    f.v_HorAccBearing = 80;
    f.a_Word86[0] = 8;
    f.a_Word86[1] = 9;
    f.a_Word86[2] = 10;
    f.v_Rms = -1;
    f.v_Hdop = 12;
    f.v_Vdop = 15;
    f.v_Pdop = 19;
    f.v_FixType = 3;
    f.v_FixValid = 1;
    f.v_PosValid = 1;
    f.v_ManualMode = 2;
    f.v_Word102 = -2;
    f.v_Word104 = 777;
    return f;
}

GnmSvEntry Sv(uint8_t gnss, uint8_t signal, uint8_t number, int8_t elevation, int16_t azimuth,
              uint8_t used) {
    GnmSvEntry e = {};
    e.v_GnssId = gnss;
    e.v_Signal = signal;
    e.v_SvId = number;
    e.v_Aux3 = -7;
    e.v_Cn0 = 42;
    e.v_Aux5 = 9;
    e.v_Azimuth = azimuth;
    e.v_Elevation = elevation;
    e.v_Used = used;
    e.v_Aux10 = 11;
    return e;
}

GnmNavSolution GoodSolution() {
    GnmNavSolution s = {};
    s.nav.v_SessionId = 3;
    s.nav.fix = GoodFix();
    s.sv.v_SessionId = 3;
    s.sv.list.v_TimeTag = 2222;
    s.sv.list.v_NumUsed = 2;
    s.sv.list.v_NumSv = 3;
    s.sv.list.a_Sv[0] = Sv('G', 1, 4, 45, 120, 1);
    s.sv.list.a_Sv[1] = Sv('R', 2, 255, 10, 300, 1);
    s.sv.list.a_Sv[2] = Sv('E', 16, 10, -99, 200, 0);
    s.asst.v_SessionId = 3;
    s.asst.status.v_TimeTag = 2222;
    s.asst.status.v_NumGnss = 3;
    GnmAsstGnss& gps = s.asst.status.a_Gnss[0];
    gps.v_GnssId = 'G';
    gps.v_AlmMask = 0xF0;
    gps.v_AlmModel = 1;
    gps.v_NavModel = 1;
    gps.v_ClockModel = 1;
    gps.v_NumStored = 2;
    gps.a_Stored[0].v_SvId = 3;
    gps.a_Stored[1].v_SvId = 40;
    GnmAsstGnss& glo = s.asst.status.a_Gnss[1];
    glo.v_GnssId = 'R';
    glo.v_AlmMask = 0x100000001ull;
    glo.v_AlmModel = 1;
    glo.v_NavModel = 1;
    glo.v_ClockModel = 1;
    glo.v_NumStored = 1;
    glo.a_Stored[0].v_SvId = 40;
    GnmAsstGnss& qzss = s.asst.status.a_Gnss[2];
    qzss.v_GnssId = 'Q';
    qzss.v_AlmMask = 0x30003;
    qzss.v_AlmModel = 1;
    qzss.v_NavModel = 1;
    qzss.v_ClockModel = 1;
    qzss.v_NumStored = 1;
    qzss.a_Stored[0].v_SvId = 5;
    return s;
}

TEST(ChipRecords, NavigationDataFieldsSitWhereTheCatalogueHasThem) {
    GnmNavDataRec rec = {};
    rec.v_SessionId = 3;
    rec.fix = GoodFix();
    using R = GnmNavDataRec;
    CheckAgainstCatalogue<R>('N', rec,
                             {{"year", [](R& r) { r.fix.v_Year = 1979; }},
                              {"month", [](R& r) { r.fix.v_Month = 13; }},
                              {"day", [](R& r) { r.fix.v_Day = 0; }},
                              {"hour", [](R& r) { r.fix.v_Hour = 24; }},
                              {"second", [](R& r) { r.fix.v_Second = 60; }},
                              {"millisecond", [](R& r) { r.fix.v_Millisecond = 1000; }},
                              {"week", [](R& r) { r.fix.v_GpsWeek = 8193; }},
                              {"time of week", [](R& r) { r.fix.v_TowMs = 604800001; }},
                              {"UTC correction", [](R& r) { r.fix.v_UtcCorr = 100; }},
                              {"word 40", [](R& r) { r.fix.a_Word40[2] = 7000001; }},
                              {"ellipsoid altitude", [](R& r) { r.fix.v_AltEllipsoid = 100000; }},
                              {"MSL altitude", [](R& r) { r.fix.v_AltMsl = -100000; }},
                              {"course", [](R& r) { r.fix.v_Course = 360; }},
                              {"vertical speed", [](R& r) { r.fix.v_VerSpeed = -32768; }},
                              {"bearing", [](R& r) { r.fix.v_HorAccBearing = 360; }},
                              {"word 86", [](R& r) { r.fix.a_Word86[0] = 1000; }},
                              {"word 90", [](R& r) { r.fix.a_Word86[2] = 360; }},
                              {"RMS", [](R& r) { r.fix.v_Rms = -2; }},
                              {"HDOP", [](R& r) { r.fix.v_Hdop = 200; }},
                              {"PDOP", [](R& r) { r.fix.v_Pdop = 200; }},
                              {"fix type", [](R& r) { r.fix.v_FixType = 4; }},
                              {"fix valid", [](R& r) { r.fix.v_FixValid = 2; }},
                              {"position valid", [](R& r) { r.fix.v_PosValid = 2; }},
                              {"manual mode", [](R& r) { r.fix.v_ManualMode = 0; }},
                              {"word 108", [](R& r) { r.fix.v_Word108 = 86400001; }},
                              {"word 112", [](R& r) { r.fix.v_Word112 = 10000; }},
                              {"byte 114", [](R& r) { r.fix.v_Byte114 = 128; }}});
}

TEST(ChipRecords, SatelliteStatusFieldsSitWhereTheCatalogueHasThem) {
    const GnmNavSolution s = GoodSolution();
    using R = GnmSvStatusRec;
    CheckAgainstCatalogue<R>('V', s.sv,
                             {{"used count", [](R& r) { r.list.v_NumUsed = 65; }},
                              {"count", [](R& r) { r.list.v_NumSv = 65; }},
                              {"letter", [](R& r) { r.list.a_Sv[2].v_GnssId = 'X'; }},
                              {"signal", [](R& r) { r.list.a_Sv[0].v_Signal = 3; }},
                              {"byte 3", [](R& r) { r.list.a_Sv[0].v_Aux3 = 7; }},
                              {"C/N0", [](R& r) { r.list.a_Sv[0].v_Cn0 = 100; }},
                              {"byte 5", [](R& r) { r.list.a_Sv[0].v_Aux5 = 100; }},
                              {"azimuth", [](R& r) { r.list.a_Sv[1].v_Azimuth = 360; }},
                              {"elevation", [](R& r) { r.list.a_Sv[1].v_Elevation = -100; }},
                              {"used", [](R& r) { r.list.a_Sv[1].v_Used = 2; }},
                              {"byte 10", [](R& r) { r.list.a_Sv[2].v_Aux10 = 65; }}});
}

TEST(ChipRecords, AssistanceStatusFieldsSitWhereTheCatalogueHasThem) {
    const GnmNavSolution s = GoodSolution();
    using R = GnmAsstStatusRec;
    CheckAgainstCatalogue<R>(
        'A', s.asst,
        {{"flag 6", [](R& r) { r.status.a_Flags[6] = 2; }},
         {"word 12", [](R& r) { r.status.v_Word12 = 3001; }},
         {"count", [](R& r) { r.status.v_NumGnss = 9; }},
         {"letter", [](R& r) { r.status.a_Gnss[1].v_GnssId = 'X'; }},
         {"almanac count", [](R& r) { r.status.a_Gnss[0].v_NumAlm = 65; }},
         {"need 8", [](R& r) { r.status.a_Gnss[0].a_Needed[8] = 2; }},
         {"almanac model", [](R& r) { r.status.a_Gnss[0].v_AlmModel = 8; }},
         {"clock model", [](R& r) { r.status.a_Gnss[0].v_ClockModel = 0; }},
         {"Toe", [](R& r) { r.status.a_Gnss[0].v_Toe = 168; }},
         {"week or day", [](R& r) { r.status.a_Gnss[0].v_WeekOrDay = 4096; }},
         {"Toe limit", [](R& r) { r.status.a_Gnss[0].v_ToeLimit = 11; }},
         {"stored count", [](R& r) { r.status.a_Gnss[0].v_NumStored = 49; }},
         {"stored satellite", [](R& r) { r.status.a_Gnss[0].a_Stored[1].v_SvId = 64; }},
         {"IOD", [](R& r) { r.status.a_Gnss[1].a_Stored[0].v_Iod = 1024; }}});
}

GnmGadDataRec GoodGad() {
    GnmGadDataRec g = {};
    g.v_SessionId = 9;
    g.gad.v_GnssId = 'G';
    g.gad.v_LatSign = 1;
    g.gad.v_Latitude = 4484857;
    g.gad.v_Longitude = -536712;
    g.gad.v_Altitude = 545;
    g.gad.v_Bearing = 270;
    g.gad.v_HorSpeed = -1;
    g.gad.v_VerSpeed = -1;
    g.gad.v_GnssUsed = 1;
    g.gad.v_Year = 2021;
    g.gad.v_Month = 7;
    g.gad.v_Day = 8;
    g.gad.v_Millisecond = 999;
    g.gad.v_GpsWeek = 2166;
    return g;
}

TEST(ChipRecords, GadSolutionFieldsSitWhereTheCatalogueHasThem) {
    using R = GnmGadDataRec;
    CheckAgainstCatalogue<R>('G', GoodGad(),
                             {{"time of day", [](R& r) { r.gad.v_TodMs = 86400001; }},
                              {"sub-ms", [](R& r) { r.gad.v_TodSubMs = 10000; }},
                              {"TOD uncertainty", [](R& r) { r.gad.v_TodUnc = 128; }},
                              {"time of week", [](R& r) { r.gad.v_TowMs = 604800000; }},
                              {"TOW uncertainty", [](R& r) { r.gad.v_TowUnc = 128; }},
                              {"fine-time delta", [](R& r) { r.gad.v_FtaDeltaUs = 0x80000000u; }},
                              {"latitude sign", [](R& r) { r.gad.v_LatSign = 2; }},
                              {"latitude", [](R& r) { r.gad.v_Latitude = 8388608; }},
                              {"longitude", [](R& r) { r.gad.v_Longitude = 8388608; }},
                              {"altitude direction", [](R& r) { r.gad.v_AltDir = 2; }},
                              {"altitude", [](R& r) { r.gad.v_Altitude = 32768; }},
                              {"vertical direction", [](R& r) { r.gad.v_VerDir = -2; }},
                              {"bearing", [](R& r) { r.gad.v_Bearing = 360; }},
                              {"horizontal speed", [](R& r) { r.gad.v_HorSpeed = -2; }},
                              {"vertical speed", [](R& r) { r.gad.v_VerSpeed = -2; }},
                              {"GNSS used", [](R& r) { r.gad.v_GnssUsed = 2; }},
                              {"year", [](R& r) { r.gad.v_Year = 2101; }},
                              {"second", [](R& r) { r.gad.v_Second = 60; }},
                              {"millisecond", [](R& r) { r.gad.v_Millisecond = 1000; }},
                              {"week", [](R& r) { r.gad.v_GpsWeek = 8193; }}});
}

TEST(ChipRecords, PositionEstimateFieldsSitWhereTheCatalogueHasThem) {
    GnmPosEstimateRec e = {};
    e.v_Word4 = 86400000;
    e.fix = GoodFix();
    e.sv = GoodSolution().sv.list;
    using R = GnmPosEstimateRec;
    CheckAgainstCatalogue<R>(
        'E', e,
        {{"word 4", [](R& r) { r.v_Word4 = 86400001; }},
         {"fix month", [](R& r) { r.fix.v_Month = 0; }},
         {"satellite elevation", [](R& r) { r.sv.a_Sv[0].v_Elevation = 91; }}});
}

GnmMeasRec GoodMeas() {
    GnmMeasRec m = {};
    m.v_SessionId = 7;
    m.v_TimeTag = 100;
    m.v_FineTime = 0x7FFFFFFF;
    m.gps.v_NumMeas = 1;
    m.gps.a_Meas[0] = {31, 63, -5, 1022, 1023, 3, 63, {0, 0}};
    m.gnss.v_GnssId = 'R';
    m.gnss.v_TodMs = 86399999;
    m.gnss.v_TodSubMs = 9999;
    m.gnss.v_NumMeas = 2;
    m.gnss.a_Meas[0] = {'G', 1, 63, 127, 63, 3, 127, 63, 2097152, -3, 65000, -1};
    m.gnss.a_Meas[1] = {'B', 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return m;
}

TEST(ChipRecords, MeasurementFieldsSitWhereTheCatalogueHasThem) {
    using R = GnmMeasRec;
    CheckAgainstCatalogue<R>(
        'M', GoodMeas(),
        {{"status", [](R& r) { r.v_RespStat = 4; }},
         {"fine time", [](R& r) { r.v_FineTime = 0x80000000u; }},
         {"GPS time of week", [](R& r) { r.gps.v_TowMs = 604800000; }},
         {"GPS uncertainty", [](R& r) { r.gps.v_TowUnc = 128; }},
         {"GPS count", [](R& r) { r.gps.v_NumMeas = 17; }},
         {"GPS satellite", [](R& r) { r.gps.a_Meas[0].v_SvId = 32; }},
         {"GPS whole chips", [](R& r) { r.gps.a_Meas[0].v_WholeChips = 1023; }},
         {"GPS RMS", [](R& r) { r.gps.a_Meas[0].v_PsRmsErr = 64; }},
         {"time of day", [](R& r) { r.gnss.v_TodMs = 86400000; }},
         {"TOD uncertainty", [](R& r) { r.gnss.v_TodUnc = 128; }},
         {"count", [](R& r) { r.gnss.v_NumMeas = 65; }},
         {"signal", [](R& r) { r.gnss.a_Meas[1].v_SignalId = 3; }},
         {"ambiguity", [](R& r) { r.gnss.a_Meas[0].v_CpAmbig = 128; }},
         {"int code phase", [](R& r) { r.gnss.a_Meas[0].v_IntCodePhase = 128; }},
         {"code phase", [](R& r) { r.gnss.a_Meas[0].v_CodePhase = 2097153; }},
         {"carrier lock", [](R& r) { r.gnss.a_Meas[0].v_CarrLock = 65001; }}});
}

GnmDetailMeasRec GoodDetail() {
    GnmDetailMeasRec d = {};
    d.v_SessionId = 5;
    GnmDetailMeas& m = d.meas;
    m.v_TimeTag = 1000;
    m.v_LocalTime = 123456;
    m.v_Year = 2016;
    m.v_Month = 6;
    m.v_Day = 1;
    m.v_GpsWeek = 1900;
    m.v_TowMs = 345600000;
    m.v_Byte50 = 255;
    m.v_NumMeas = 2;
    for (int i = 0; i < 2; ++i) {
        GnmDetailMeasEntry& e = m.a_Meas[i];
        e.v_GnssId = i == 0 ? 'G' : 'B';
        e.v_Signal = 1;
        e.v_SvId = uint8_t(3 + i);
        e.v_Cn0 = 40;
        e.v_SyncLevel = 2;
        e.v_Tracked = 1;
        e.v_CarrierValid = uint8_t(i);
        e.v_Word28 = 1;
        e.v_Word32 = 1575420000;
        e.v_Carrier44 = 44;
        e.v_Carrier48 = 48;
        e.v_Carrier50 = 50;
        e.v_Quality52 = 52;
        e.v_Quality56 = 56;
        e.v_Quality58 = 58;
    }
    return d;
}

TEST(ChipRecords, DetailedMeasurementFieldsSitWhereTheCatalogueHasThem) {
    using R = GnmDetailMeasRec;
    CheckAgainstCatalogue<R>(
        'R', GoodDetail(),
        {{"year", [](R& r) { r.meas.v_Year = 2101; }},
         {"week", [](R& r) { r.meas.v_GpsWeek = 8193; }},
         {"time of week", [](R& r) { r.meas.v_TowMs = 604800000; }},
         {"word 24", [](R& r) { r.meas.v_Word24 = 1000000000; }},
         {"count", [](R& r) { r.meas.v_NumMeas = 41; }},
         {"byte 3", [](R& r) { r.meas.a_Meas[0].v_Aux3 = 7; }},
         {"C/N0", [](R& r) { r.meas.a_Meas[0].v_Cn0 = 61; }},
         {"sync level", [](R& r) { r.meas.a_Meas[0].v_SyncLevel = 4; }},
         {"code phase 0", [](R& r) { r.meas.a_Meas[0].a_CodePhase[0] = 604800000; }},
         {"code phase 2", [](R& r) { r.meas.a_Meas[1].a_CodePhase[2] = 1000000000; }},
         {"word 28", [](R& r) { r.meas.a_Meas[0].v_Word28 = 0; }},
         {"word 32", [](R& r) { r.meas.a_Meas[0].v_Word32 = 999999999; }},
         {"carrier 48", [](R& r) { r.meas.a_Meas[0].v_Carrier48 = 1000; }},
         {"quality 56", [](R& r) { r.meas.a_Meas[1].v_Quality56 = 1000; }}});
}

// ---- Client navigation record ----

TEST(NavRecord, NavigationPartConvertsTheChipUnits) {
    const GnmNavSolution s = GoodSolution();
    GnmClientNavRecord r;
    Gnm05_28PopulateNavData(&r, &s, GNM_OUT_NAV);
    EXPECT_EQ(r.v_BBTick, 1111u);
    EXPECT_EQ(r.v_TimeTag, 2222u);
    EXPECT_EQ(r.v_TimeValid, 1);
    EXPECT_EQ(r.v_DateValid, 1);
    EXPECT_EQ(r.v_Year, 2016);
    EXPECT_EQ(r.v_Month, 2);
    EXPECT_EQ(r.v_Day, 29);
    EXPECT_EQ(r.v_Hour, 12);
    EXPECT_EQ(r.v_Minute, 34);
    EXPECT_EQ(r.v_Second, 56);
    EXPECT_EQ(r.v_Millisecond, 789);
    EXPECT_EQ(r.v_GpsWeek, 1886);
    EXPECT_EQ(r.v_GpsTow, 129617.0);
    EXPECT_EQ(r.v_UtcCorr, 17.0);
    EXPECT_EQ(r.v_Word48, 0xFFFE);
    EXPECT_EQ(r.v_Word50, 777);
    EXPECT_EQ(r.a_Word56[0], 1.0);
    EXPECT_EQ(r.a_Word56[1], -2.0);
    EXPECT_EQ(r.a_Word56[2], 3.0);
    EXPECT_DOUBLE_EQ(r.v_Latitude, 45.00000002095476);
    EXPECT_EQ(r.v_Longitude, -90.0);
    EXPECT_FLOAT_EQ(r.v_AltEllipsoid, 545.4f);
    EXPECT_FLOAT_EQ(r.v_AltMsl, 500.0f);
    EXPECT_FLOAT_EQ(r.v_HorSpeed, 12.34f);
    EXPECT_EQ(r.v_Course, 271.0f);
    EXPECT_FLOAT_EQ(r.v_VerSpeed, -1.5f);
    EXPECT_EQ(r.v_LatAcc, 3.0f);
    EXPECT_EQ(r.v_LonAcc, 4.0f);
    EXPECT_EQ(r.v_AltAcc, 5.0f);
    EXPECT_EQ(r.v_SemiMajor, 6.0f);
    EXPECT_EQ(r.v_SemiMinor, 7.0f);
    EXPECT_EQ(r.v_Orientation, 80.0f);
    EXPECT_EQ(r.a_Word140[2], 10.0f);
    EXPECT_EQ(r.v_Rms, -1.0f);
    EXPECT_FLOAT_EQ(r.v_Hdop, 1.2f);
    EXPECT_FLOAT_EQ(r.v_Vdop, 1.5f);
    EXPECT_FLOAT_EQ(r.v_Pdop, 1.9f);
    EXPECT_EQ(r.v_FixType, 3);
    EXPECT_EQ(r.v_FixValid, 1);
    EXPECT_EQ(r.v_PosValid, 1);
    EXPECT_EQ(r.v_ManualMode, 2);
    EXPECT_EQ(r.v_NumSv, 0);  // the satellite part was not asked for
}

TEST(NavRecord, SatellitePartNumbersAndAzimuths) {
    const GnmNavSolution s = GoodSolution();
    GnmClientNavRecord r;
    Gnm05_28PopulateNavData(&r, &s, GNM_OUT_SV);
    EXPECT_EQ(r.v_Latitude, 0.0);
    EXPECT_EQ(r.v_NumSv, 3);
    EXPECT_EQ(r.v_NumSvUsed, 2);
    const uint8_t naf[] = {1, 2, 6};
    const uint8_t signal[] = {1, 2, 16};
    const uint8_t number[] = {5, 0, 11};       // GLONASS 255: no number
    const uint16_t azimuth[] = {120, 300, 0};  // elevation -99: no azimuth
    const int8_t elevation[] = {45, 10, -99};
    const uint8_t used[] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.a_Constellation[i], naf[i]);
        EXPECT_EQ(r.a_Signal[i], signal[i]);
        EXPECT_EQ(r.a_SvNumber[i], number[i]);
        EXPECT_EQ(r.a_Aux3[i], uint8_t(-7));
        EXPECT_EQ(r.a_Cn0[i], 42);
        EXPECT_EQ(r.a_Aux5[i], 9);
        EXPECT_EQ(r.a_Azimuth[i], azimuth[i]);
        EXPECT_EQ(r.a_Elevation[i], elevation[i]);
        EXPECT_EQ(r.a_Used[i], used[i]);
        EXPECT_EQ(r.a_Aux10[i], 11);
    }
    EXPECT_EQ(r.a_Constellation[3], 0);

    GnmNavSolution edge = s;
    edge.sv.list.a_Sv[2].v_Elevation = -98;
    Gnm05_28PopulateNavData(&r, &edge, GNM_OUT_SV);
    EXPECT_EQ(r.a_Azimuth[2], 200);
}

TEST(NavRecord, InvalidSolutionLeavesTheNavigationPartZero) {
    for (uint8_t status : {2, 3}) {
        GnmNavSolution s = GoodSolution();
        s.nav.v_RespStat = status;
        GnmClientNavRecord r;
        std::memset(&r, 0x5A, sizeof(r));
        Gnm05_28PopulateNavData(&r, &s, 0x55);
        const std::vector<uint8_t> zero(172, 0);
        EXPECT_EQ(std::memcmp(&r, zero.data(), zero.size()), 0) << int(status);
        EXPECT_EQ(r.v_NumSv, 3);
        EXPECT_EQ(r.v_GpsAlmMask, 0xF0u);
    }
    GnmNavSolution s = GoodSolution();
    s.sv.v_RespStat = 3;
    s.asst.v_RespStat = 2;
    GnmClientNavRecord r;
    Gnm05_28PopulateNavData(&r, &s, 0x55);
    EXPECT_EQ(r.v_NumSv, 0);
    EXPECT_EQ(r.v_GpsAlmMask, 0u);
    EXPECT_DOUBLE_EQ(r.v_Latitude, 45.00000002095476);
}

TEST(NavRecord, OutputBitsChooseTheParts) {
    struct Row {
        uint32_t bits;
        bool nav, sv, masks;
    };
    const Row rows[] = {{0x01, true, false, false},  {0x04, false, true, false},
                        {0x10, false, false, true},  {0x40, true, true, false},
                        {0x15, true, true, true},    {0x55, true, true, true},
                        {0x20, false, false, false}, {0x00, false, false, false}};
    const GnmNavSolution s = GoodSolution();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        GnmClientNavRecord r;
        Gnm05_28PopulateNavData(&r, &s, row.bits);
        EXPECT_EQ(r.v_TimeTag != 0, row.nav);
        EXPECT_EQ(r.v_NumSv != 0, row.sv);
        EXPECT_EQ(r.v_GpsAlmMask != 0, row.masks);
    }
}

TEST(NavRecord, MasksFromTheAssistanceStatus) {
    qxtest::TraceCapture trace;
    GnmNavSolution s = GoodSolution();
    s.asst.status.v_NumGnss = 4;
    s.asst.status.a_Gnss[3].v_GnssId = 'X';
    s.asst.status.a_Gnss[3].v_AlmMask = 0xFFFF;
    GnmClientNavRecord r;
    Gnm05_28PopulateNavData(&r, &s, GNM_OUT_MASKS);
    EXPECT_EQ(r.v_GpsAlmMask, 0xF0u);
    EXPECT_EQ(r.v_GpsEphMask, (1ull << 3) | (1ull << 40));
    EXPECT_EQ(r.v_GloAlmMask, 1u);       // 32 bits wide
    EXPECT_EQ(r.v_GloEphMask, 1u << 8);  // 40 modulo 32
    EXPECT_EQ(r.v_QzssAlmMask, 3u);      // 16 bits wide
    EXPECT_EQ(r.v_QzssEphMask, 1u << 5);
    EXPECT_EQ(r.v_SbasAlmMask | r.v_BdsAlmMask | r.v_GalAlmMask, 0u);
    EXPECT_TRUE(Traced(trace, "Gnm05_28 : Unknown Consteallation X"));
    EXPECT_EQ(r.v_TimeTag, 0u);
}

TEST(SvCoding, SatelliteNumbersByConstellation) {
    struct Row {
        uint8_t letter, chip, number;
    };
    const Row rows[] = {{'G', 0, 1},   {'G', 31, 32},  {'Q', 0, 193}, {'Q', 4, 197},
                        {'S', 0, 120}, {'S', 38, 158}, {'R', 255, 0}, {'R', 3, 4},
                        {'E', 5, 6},   {'B', 10, 11},  {0, 7, 8}};
    for (const Row& r : rows) {
        EXPECT_EQ(Gnm05_ConvertSvNumber(r.letter, r.chip), r.number) << r.letter << int(r.chip);
    }
}

TEST(SvCoding, SignalCodesOfTheNmeaRecord) {
    struct Row {
        uint8_t naf, index;
        uint32_t code;
    };
    const Row rows[] = {{1, 1, 17}, {1, 2, 18},   {1, 3, 0},  {1, 4, 19}, {1, 8, 20}, {1, 9, 0},
                        {1, 0, 0},  {2, 1, 33},   {2, 4, 37}, {2, 8, 0},  {3, 8, 52}, {4, 1, 65},
                        {4, 2, 0},  {5, 2, 82},   {5, 4, 83}, {6, 1, 97}, {6, 4, 99}, {6, 8, 101},
                        {6, 15, 0}, {6, 16, 100}, {6, 17, 0}, {0, 1, 0},  {7, 1, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(Gnm05_GetNmeaSignalCode(r.naf, r.index), r.code)
            << int(r.naf) << "/" << int(r.index);
    }
}

// ---- NMEA input record ----

TEST(NmeaInput, CopiedFromTheNavigationRecord) {
    const GnmNavSolution s = GoodSolution();
    GnmClientNavRecord r;
    Gnm05_28PopulateNavData(&r, &s, 0x55);
    NmeaInputRecord n;
    Gnm05_48CopyNavData(&r, &n);
    EXPECT_EQ(n.v_TimeTag, 2222u);
    EXPECT_EQ(n.v_Year, 2016);
    EXPECT_EQ(n.v_Millisecond, 789);
    EXPECT_DOUBLE_EQ(n.v_Latitude, 45.00000002095476);
    EXPECT_EQ(n.v_Longitude, -90.0);
    EXPECT_FLOAT_EQ(n.v_EllipsoidHeight, 545.4f);
    EXPECT_FLOAT_EQ(n.v_Altitude, 500.0f);
    EXPECT_FLOAT_EQ(n.v_Speed, 12.34f);
    EXPECT_EQ(n.v_Course, 271.0f);
    EXPECT_EQ(n.v_LatDev, 3.0f);
    EXPECT_EQ(n.v_AltDev, 5.0f);
    EXPECT_EQ(n.v_SemiMajor, 6.0f);
    EXPECT_EQ(n.v_Orientation, 80.0f);
    EXPECT_EQ(n.v_RangeRms, 65535.0f);  // the chip's -1
    EXPECT_FLOAT_EQ(n.v_Hdop, 1.2f);
    EXPECT_EQ(n.v_FixMode, 4);
    EXPECT_EQ(n.v_PosValid, 1);
    EXPECT_EQ(n.v_SelectionMode, 2);
    EXPECT_EQ(n.v_NumSv, 3);
    EXPECT_EQ(n.v_NumSvUsed, 2);
    const uint32_t codes[] = {17, 34, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n.a_Constellation[i], r.a_Constellation[i]);
        EXPECT_EQ(n.a_SignalCode[i], codes[i]);
        EXPECT_EQ(n.a_SvNumber[i], r.a_SvNumber[i]);
        EXPECT_EQ(n.a_Cn0[i], 42);
        EXPECT_EQ(n.a_Azimuth[i], r.a_Azimuth[i]);
        EXPECT_EQ(n.a_Elevation[i], r.a_Elevation[i]);
        EXPECT_EQ(n.a_Used[i], r.a_Used[i]);
    }
}

TEST(NmeaInput, FixTypeBecomesAModeAndRmsStaysWhenKnown) {
    const uint8_t fixType[] = {0, 1, 2, 3, 4, 255};
    const int32_t mode[] = {0, 1, 2, 4, 0, 0};
    for (int i = 0; i < 6; ++i) {
        GnmClientNavRecord r = {};
        r.v_FixType = fixType[i];
        r.v_Rms = 2.5f;
        NmeaInputRecord n;
        Gnm05_48CopyNavData(&r, &n);
        EXPECT_EQ(n.v_FixMode, mode[i]) << int(fixType[i]);
        EXPECT_EQ(n.v_RangeRms, 2.5f);
    }
}

// ---- Client measurement data ----

TEST(AppMeas, HeaderAndFullBiasInSixtyFourBits) {
    GnmDetailMeasRec d = GoodDetail();
    GnmAppMeasHeader h;
    GnmAppMeasList list = {};
    ASSERT_EQ(Gnm05_30PopulateAppMeasData(&d.meas, &h, &list), 1);
    EXPECT_EQ(h.v_TimeTag, 1000u);
    EXPECT_EQ(h.v_One1, 1);
    EXPECT_EQ(h.v_One2, 1);
    EXPECT_EQ(h.v_Year, 2016);
    EXPECT_EQ(h.v_Month, 6);
    EXPECT_EQ(h.v_Word24, 0xFFFF);
    EXPECT_EQ(h.v_GpsWeek, 1900);
    EXPECT_EQ(h.v_TowMs, 345600000u);
    // 1900 x 604800000 + 345600000 - 123456
    EXPECT_EQ(h.v_FullBiasMs, 1149465476544ll);
    EXPECT_EQ(list.v_Time, 1000u);
    EXPECT_EQ(list.v_Count, 2);
    ASSERT_NE(list.p_Entries, nullptr);
    free(list.p_Entries);

    d.meas.v_Byte50 = 7;
    d.meas.v_LocalTime = 0xFFFFFFFFu;
    d.meas.v_GpsWeek = 0;
    d.meas.v_TowMs = 0;
    ASSERT_EQ(Gnm05_30PopulateAppMeasData(&d.meas, &h, &list), 1);
    EXPECT_EQ(h.v_Word24, 7);
    EXPECT_EQ(h.v_FullBiasMs, -4294967295ll);
    free(list.p_Entries);
}

TEST(AppMeas, EntriesCarryTrackingStateAndCarrierPhase) {
    qxtest::TraceCapture trace;
    GnmDetailMeasRec d = GoodDetail();
    d.meas.v_NumMeas = 3;
    d.meas.a_Meas[2] = d.meas.a_Meas[0];
    d.meas.a_Meas[2].v_GnssId = 0;  // no constellation
    GnmAppMeasHeader h;
    GnmAppMeasList list = {};
    ASSERT_EQ(Gnm05_30PopulateAppMeasData(&d.meas, &h, &list), 1);
    ASSERT_EQ(list.v_Count, 3);
    const GnmAppMeasEntry& gps = list.p_Entries[0];
    EXPECT_EQ(gps.v_Constellation, 1);
    EXPECT_EQ(gps.v_SvNumber, 4);
    EXPECT_EQ(gps.v_Cn0, 40);
    EXPECT_EQ(gps.v_TrackingState, 31);
    EXPECT_EQ(gps.v_CarrierValid, 0);
    EXPECT_EQ(gps.v_Carrier0, 0u);
    EXPECT_EQ(gps.v_Word32, 1575420000u);
    EXPECT_EQ(gps.v_Quality0, 52u);
    EXPECT_EQ(gps.v_Quality2, 58);
    const GnmAppMeasEntry& bds = list.p_Entries[1];
    EXPECT_EQ(bds.v_Constellation, 5);
    EXPECT_EQ(bds.v_TrackingState, 127);  // chip number 4: up to 4
    EXPECT_EQ(bds.v_CarrierValid, 1);
    EXPECT_EQ(bds.v_Carrier0, 44u);
    EXPECT_EQ(bds.v_Carrier1, 48);
    EXPECT_EQ(bds.v_Carrier2, 50);
    EXPECT_EQ(list.p_Entries[2].v_Constellation, 0);
    EXPECT_EQ(list.p_Entries[2].v_TrackingState, 0);
    EXPECT_TRUE(Traced(trace, "Gnm05_29: Invalid Constellation rcvd 0"));
    free(list.p_Entries);
}

TEST(AppMeas, NoSatellitesNoBlock) {
    GnmDetailMeasRec d = GoodDetail();
    d.meas.v_NumMeas = 0;
    GnmAppMeasHeader h;
    GnmAppMeasList list;
    list.p_Entries = reinterpret_cast<GnmAppMeasEntry*>(&h);
    ASSERT_EQ(Gnm05_30PopulateAppMeasData(&d.meas, &h, &list), 1);
    EXPECT_EQ(list.v_Count, 0);
    EXPECT_EQ(list.p_Entries, nullptr);
}

TEST(AppMeas, TrackingStateTable) {
    struct Row {
        uint8_t letter, chip;
        uint16_t s1, s2, s3;
    };
    const Row rows[] = {{'G', 1, 19, 31, 15},  {'Q', 1, 19, 31, 15}, {'E', 1, 17, 31, 15},
                        {'S', 1, 11, 15, 7},   {'R', 1, 35, 63, 31}, {'B', 4, 71, 127, 63},
                        {'B', 5, 69, 117, 53}, {'M', 1, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, char(r.letter)) + std::to_string(r.chip));
        EXPECT_EQ(Gnm05_TrackingState(r.letter, r.chip, 0, 2), 0);
        EXPECT_EQ(Gnm05_TrackingState(r.letter, r.chip, 1, 0), 1);
        EXPECT_EQ(Gnm05_TrackingState(r.letter, r.chip, 1, 1), r.s1);
        EXPECT_EQ(Gnm05_TrackingState(r.letter, r.chip, 1, 2), r.s2);
        EXPECT_EQ(Gnm05_TrackingState(r.letter, r.chip, 1, 3), r.s3);
        EXPECT_EQ(Gnm05_TrackingState(r.letter, r.chip, 1, 200), r.s3);
    }
}

// ---- Measurement result for LSIM ----

TEST(GnssMeas, BlocksPerConstellationAtMostSixtyFourEntries) {
    GnmMeasRec m = GoodMeas();
    m.gps.v_NumMeas = 0;
    m.gnss.v_GnssId = 'R';
    m.gnss.v_TodMs = 7200123;
    m.gnss.v_TodSubMs = 25;
    m.gnss.v_DeltaTod = 0xFB;  // -5
    m.gnss.v_NumMeas = 65;
    for (int i = 0; i < GNM_MAX_GNSS_MEAS; ++i) {
        GnmGnssMeasEntry& e = m.gnss.a_Meas[i];
        e = {};
        e.v_GnssId = i == 1 ? 'R' : (i < 3 ? 'G' : 'E');
        e.v_SignalId = i == 3 ? 8 : 1;
        e.v_CpAmbig = uint8_t(i);
        e.v_SvId = uint8_t(i % 60);
        e.v_Adr = i == 0 ? -5 : 5;
        e.v_CarrLock = i == 0 ? 60000 : 0;
    }
    auto r = std::make_unique<GnssMeasurementResult>();
    Gnm05_42ConvertGnssMeas(r.get(), &m, AgpsLinuxGetClockTicks());
    EXPECT_EQ(r->v_MeasMask, 0x02);
    EXPECT_EQ(r->v_NoGpsMeas, 1u);
    EXPECT_EQ(r->v_NoGnssMeas, 0u);
    EXPECT_EQ(r->v_GnssGpsTow, 0xFFFFFFFFu);
    EXPECT_EQ(r->v_GnssGpsTowUnc, 255);
    EXPECT_EQ(r->v_TimeOfDay, 123u);
    EXPECT_EQ(r->v_TodFrac, 10);
    EXPECT_EQ(r->v_DeltaTod, 255);
    EXPECT_EQ(r->v_FineTime, 0x7FFFFFFFu);
    EXPECT_EQ(r->v_Gnss, 32u);
    ASSERT_EQ(r->v_NumBlocks, 3);
    EXPECT_EQ(r->a_Blocks[0].v_Gnss, 1u);
    EXPECT_EQ(r->a_Blocks[0].v_NumSv, 2);
    EXPECT_EQ(r->a_Blocks[1].v_Gnss, 32u);
    EXPECT_EQ(r->a_Blocks[1].v_NumSv, 1);
    EXPECT_EQ(r->a_Blocks[2].v_Gnss, 2u);
    EXPECT_EQ(r->a_Blocks[2].v_NumSv, 61);
    EXPECT_EQ(r->a_Blocks[2].v_One, 1u);
    EXPECT_EQ(r->a_Blocks[2].v_SignalId, 8);  // from its first satellite
    EXPECT_EQ(r->a_Blocks[2].v_CodePhaseAmbiguity, 3);
    const GnssSvMeas& first = r->a_Blocks[0].a_Sv[0];
    EXPECT_EQ(first.v_Flags, GNSS_MEAS_FLAG_ADR_NEGATIVE | GNSS_MEAS_FLAG_CARRIER_LOCKED);
    EXPECT_EQ(r->a_Blocks[0].a_Sv[1].v_Flags, 0);
}

TEST(GnssMeas, GpsListFillsAtMostSixteen) {
    GnmMeasRec m = GoodMeas();
    m.gps.v_TowMs = 600000000;
    m.gps.v_DeltaTow = 3;
    m.gps.v_TowUnc = 9;
    m.gps.v_NumMeas = 17;
    for (int i = 0; i < GNM_MAX_GPS_MEAS; ++i)
        m.gps.a_Meas[i] = {uint8_t(i + 1), 40, -5, 10, 20, 1, 2, {0, 0}};
    m.gnss.v_NumMeas = 0;
    m.gnss.v_DeltaTod = 7;
    auto r = std::make_unique<GnssMeasurementResult>();
    Gnm05_42ConvertGnssMeas(r.get(), &m, 0);
    EXPECT_EQ(r->v_MeasMask, 0x03);
    EXPECT_EQ(r->v_NoGpsMeas, 0u);
    EXPECT_EQ(r->v_NumGpsMeas, 16);
    EXPECT_EQ(r->v_GpsTow, 600000000u);
    EXPECT_EQ(r->v_GpsFineTime, 0x7FFFFFFFu);
    EXPECT_EQ(r->v_GpsDeltaTow, 3);
    EXPECT_EQ(r->v_GpsTowUnc, 9);
    EXPECT_EQ(r->v_GnssGpsTow, 600000000u);
    EXPECT_EQ(r->v_GnssGpsTowUnc, 9);
    EXPECT_EQ(r->v_NoGnssMeas, 1u);
    EXPECT_EQ(r->v_DeltaTod, 7);
    EXPECT_EQ(r->a_GpsMeas[15].v_SvId, 16);
    EXPECT_EQ(r->a_GpsMeas[15].v_Doppler, -5);
    EXPECT_EQ(r->a_GpsMeas[15].v_FracChips, 20);
    EXPECT_EQ(r->a_GpsMeas[16].v_SvId, 0);
}

TEST(GnssMeas, NullResultOnlyTraces) {
    qxtest::TraceCapture trace;
    const GnmMeasRec m = GoodMeas();
    Gnm05_42ConvertGnssMeas(nullptr, &m, 0);
    EXPECT_TRUE(Traced(trace, "Gnm05_42 : p_Resp is NULL"));
}

TEST(GnssMeas, OneSatelliteEntry) {
    GnmGnssMeasEntry e = {'G', 1, 12, 5, 44, 2, 99, 17, 123456, -321, 0, 0};
    GnssSvMeas out;
    std::memset(&out, 0x5A, sizeof(out));
    Gnm05_41ConvertOneGnssSvMeas(&out, &e, AgpsLinuxGetClockTicks());
    EXPECT_EQ(out.v_SvId, 12);
    EXPECT_EQ(out.v_Cn0, 44);
    EXPECT_EQ(out.v_MpathInd, 2);
    EXPECT_EQ(out.v_IntCodePhase, 99);
    EXPECT_EQ(out.v_CodePhaseRmsErr, 17);
    EXPECT_EQ(out.v_CodePhase, 123456u);
    EXPECT_EQ(out.v_Doppler, -321);
    EXPECT_EQ(out.v_Flags, 0);
    EXPECT_EQ(out.v_Reserved, 0u);
    // A lock held for longer than the time since an old reference tick.
    e.v_CarrLock = 65000;
    Gnm05_41ConvertOneGnssSvMeas(&out, &e, AgpsLinuxGetClockTicks() - 100);
    EXPECT_EQ(out.v_Flags, GNSS_MEAS_FLAG_CARRIER_LOCKED);
    Gnm05_41ConvertOneGnssSvMeas(&out, &e, AgpsLinuxGetClockTicks() - 100000);
    EXPECT_EQ(out.v_Flags, 0);
}

// ---- Trace dumps ----

TEST(TraceDumps, NavigationSolutionLinesAndPrivatePosition) {
    qxtest::TraceCapture trace;
    GnmNavDataRec nav = {};
    nav.fix = GoodFix();
    Gnm05_31PrintNavSoln(&nav, "NAV SOLN");
    std::vector<std::string> lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    ASSERT_EQ(lines.size(), 2u);  // the position line is private
    EXPECT_EQ(lines[0],
              "NAV SOLN : LocalTime          0, Time       2222, BBTick       1111, Year 2016, "
              "Month  2, Day 29, Hours 12, Min 34, Sec 56, Msec 789");
    EXPECT_EQ(
        lines[1],
        "NAV SOLN : LocalTime          0, Time       2222, WkNo 1886, TOWms 129617000, TowUnc "
        "        0, UtcCorr 17");
    trace.clear();
    LbsOsaTrace_UpdateAllowedInfo(1);
    Gnm05_31PrintNavSoln(&nav, "NAV SOLN");
    lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2],
              "NAV SOLN : LocalTime          0, Time       2222, Lat 45.000000, Long -90.000000, "
              "AltMSL   500, Speed 12.34, Course 271, HAccMaj     6, HAccMin     7, FixT 3, VSF 1, "
              "VNM 1");
}

TEST(TraceDumps, GadSolutionHasFourLines) {
    qxtest::TraceCapture trace;
    LbsOsaTrace_UpdateAllowedInfo(1);
    const GnmGadDataRec g = GoodGad();
    Gnm05_32PrintValidGadSoln(&g, "GAD VALID FINAL");
    const std::vector<std::string> lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind("GAD VALID FINAL : LocalTime          0, Time          0, LatSign 1, "
                             "Lat 4484857, Long   -536712, AltDir 0, Alt   545",
                             0),
              0u);
    EXPECT_EQ(
        lines[3],
        "GAD VALID FINAL : LocalTime          0, Year   2021, Month    7, Day    8, Hours    0, "
        "Minutes    0, Seconds    0, MilliSecs   999, GpsWkNo   2166");
}

TEST(TraceDumps, MeasurementsOfAnInvalidReportGiveOneLine) {
    qxtest::TraceCapture trace;
    GnmMeasRec m = GoodMeas();
    m.v_RespStat = 2;
    Gnm05_35PrintMeas(&m, "MEAS");
    std::vector<std::string> lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MEAS : SessionId     7, Time        100");
    trace.clear();
    m.v_RespStat = 1;
    Gnm05_35PrintMeas(&m, "MEAS VALID FINAL  ");
    lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    // Head, time of day, two satellites, GPS head, one GPS measurement.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(
        lines[1],
        "MEAS VALID FINAL   : GNSSId R, TODms   86399999, TODSubms 9999, TODUnc   0, DeltaTod   "
        "0, NumMeas  2");
}

}  // namespace
