// GNM's conversion utilities: constellation codings, uncertainty codes, UTC dates, GAD
// positions to and from the chip's records, GAD shapes and the small services.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "GnmChipNavRecords.h"
#include "GnmLsimInterface.h"
#include "TraceCapture.h"
#include "gnm05AccCodes.h"
#include "gnm05Checksum.h"
#include "gnm05Constellation.h"
#include "gnm05GadConvert.h"
#include "gnm05GadShape.h"
#include "gnm05Random.h"
#include "gnm05TraceSettings.h"
#include "gnm05UtcDate.h"

namespace {

bool Traced(const qxtest::TraceCapture& trace, const std::string& text) {
    for (const std::string& t : trace.texts(LBS_OSA_TRACE_MOD_GNM)) {
        if (t == text) return true;
    }
    return false;
}

// ---- Constellation codings ----

TEST(ConstellationCoding, LettersBitsAndNafIdsFollowTheTable) {
    struct Row {
        uint8_t letter;
        uint32_t gns;
        uint8_t naf;
    };
    const Row rows[] = {{'G', 1, 1},  {'E', 2, 6},  {'S', 4, 4},  {'M', 8, 0},
                        {'Q', 16, 3}, {'R', 32, 2}, {'B', 64, 5}, {0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.letter));
        EXPECT_EQ(Gnm05_11ConvertGnssIDToNafID(r.letter), r.naf);
        EXPECT_EQ(Gnm05_12ConvertGnssIDToGnsID(r.letter), r.gns);
        if (r.gns != 0) {
            uint8_t letter = 0xAA;
            EXPECT_EQ(Gnm05_13ConvertGnsIDtoGNSSID(r.gns, &letter), 1);
            EXPECT_EQ(letter, r.letter);
        }
    }
}

TEST(ConstellationCoding, UnknownValuesGiveZeroAndAWarning) {
    qxtest::TraceCapture trace;
    EXPECT_EQ(Gnm05_11ConvertGnssIDToNafID('X'), 0);
    EXPECT_EQ(Gnm05_12ConvertGnssIDToGnsID('g'), 0u);
    uint8_t letter = 0xAA;
    for (uint32_t bits : {0u, 3u, 33u, 119u, 128u}) {
        EXPECT_EQ(Gnm05_13ConvertGnsIDtoGNSSID(bits, &letter), 0) << bits;
    }
    EXPECT_EQ(letter, 0xAA);
    EXPECT_TRUE(Traced(trace, "Gnm05_11: Invalid GnssID"));
    EXPECT_TRUE(Traced(trace, "Gnm05_12: Invalid GnssID"));
    EXPECT_TRUE(Traced(trace, "Gnm05_13: Invalid GnssID"));
}

// ---- Uncertainty codes ----

TEST(UncertaintyCodes, HorizontalCodesToMetresRound) {
    struct Row {
        uint32_t k;
        uint32_t metres;
    };
    // r = 10 x (1.1^K - 1): K 40 is 442.59 m.
    const Row rows[] = {{0, 0}, {2, 2}, {40, 443}, {255, 0}, {0x1FF, 0}, {0x128, 443}};
    for (const Row& r : rows) EXPECT_EQ(Gnm05_14ConvertHorAccKtoMts(r.k), r.metres) << r.k;
}

TEST(UncertaintyCodes, VerticalCodesToMetresRound) {
    // h = 45 x (1.025^K - 1): K 10 is 12.60 m, K 127 is about 996 m.
    EXPECT_EQ(Gnm05_15ConvertVerAccKtoMts(0), 0u);
    EXPECT_EQ(Gnm05_15ConvertVerAccKtoMts(10), 13u);
    EXPECT_EQ(Gnm05_15ConvertVerAccKtoMts(255), 0u);
}

TEST(UncertaintyCodes, MetresToCodesTruncateSoARoundTripIsNotExact) {
    EXPECT_EQ(Gnm05_16ConvertHorAccMtstoK(0), 0);
    EXPECT_EQ(Gnm05_16ConvertHorAccMtstoK(Gnm05_14ConvertHorAccKtoMts(2)), 1);
    EXPECT_EQ(Gnm05_16ConvertHorAccMtstoK(443), 40);
    EXPECT_EQ(Gnm05_16ConvertHorAccMtstoK(442), 39);
    EXPECT_EQ(Gnm05_17ConvertVerAccMtstoK(0), 0);
    EXPECT_EQ(Gnm05_17ConvertVerAccMtstoK(13), 10);
}

TEST(UncertaintyCodes, VerticalCodeStopsAtTheLargestSevenBitCode) {
    EXPECT_EQ(Gnm05_17ConvertVerAccMtstoK(990), 126);
    EXPECT_EQ(Gnm05_17ConvertVerAccMtstoK(2000), 127);
    EXPECT_EQ(Gnm05_17ConvertVerAccMtstoK(65535), 127);
    EXPECT_EQ(Gnm05_17ConvertVerAccMtstoK(0xFFFFFFFFu), 127);
}

TEST(UncertaintyCodes, HugeHorizontalCodesSaturate) {
    EXPECT_EQ(Gnm05_14ConvertHorAccKtoMts(254), 0xFFFFFFFFu);
    EXPECT_LE(Gnm05_16ConvertHorAccMtstoK(0xFFFFFFFFu), 208);
}

// ---- UTC dates ----

TEST(UtcDate, LeapDayNoonIsTheKnownInstant) {
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2016, 2, 29, 12, 0, 0, 0), 1456747200000ull);
    AgpsLinuxUtcTime d;
    Gnm05_04GetUtcDateTime(1456747200000ull, &d);
    EXPECT_EQ(d.year, 2016);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.hour, 12);
    EXPECT_EQ(d.minute, 0);
    EXPECT_EQ(d.second, 0);
    EXPECT_EQ(d.millisecond, 0);
}

TEST(UtcDate, EpochAndTimeOfDayFields) {
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(1970, 1, 1, 0, 0, 0, 0), 0ull);
    const uint64_t ms = Gnm05_03ConvertToUtcTimeMs(2024, 12, 31, 23, 59, 59, 999);
    AgpsLinuxUtcTime d;
    Gnm05_04GetUtcDateTime(ms, &d);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.hour, 23);
    EXPECT_EQ(d.minute, 59);
    EXPECT_EQ(d.second, 59);
    EXPECT_EQ(d.millisecond, 999);
    Gnm05_04GetUtcDateTime(ms + 1, &d);
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
}

TEST(UtcDate, FirstOfEveryMonthRoundTrips) {
    for (uint16_t year : {1970, 1999, 2000, 2016, 2017, 2100, 2300}) {
        for (uint16_t month = 1; month <= 12; ++month) {
            SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(month));
            AgpsLinuxUtcTime d;
            Gnm05_04GetUtcDateTime(Gnm05_03ConvertToUtcTimeMs(year, month, 1, 0, 0, 0, 0), &d);
            EXPECT_EQ(d.year, year);
            EXPECT_EQ(d.month, month);
            EXPECT_EQ(d.day, 1);
        }
    }
}

TEST(UtcDate, MarchFirstOfALeapYearIsDaySixtyOne) {
    const uint64_t day = 86400000ull;
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2016, 3, 1, 0, 0, 0, 0) -
                  Gnm05_03ConvertToUtcTimeMs(2016, 1, 1, 0, 0, 0, 0),
              60 * day);
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2000, 3, 1, 0, 0, 0, 0) -
                  Gnm05_03ConvertToUtcTimeMs(2000, 2, 28, 0, 0, 0, 0),
              2 * day);
}

TEST(UtcDate, Year2300IsNotLeapInBothDirections) {
    const uint64_t day = 86400000ull;
    const uint64_t feb28 = Gnm05_03ConvertToUtcTimeMs(2300, 2, 28, 0, 0, 0, 0);
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2300, 3, 1, 0, 0, 0, 0) - feb28, day);
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2301, 1, 1, 0, 0, 0, 0) -
                  Gnm05_03ConvertToUtcTimeMs(2300, 1, 1, 0, 0, 0, 0),
              365 * day);
    AgpsLinuxUtcTime d;
    Gnm05_04GetUtcDateTime(feb28 + day, &d);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 1);
}

TEST(UtcDate, ValuesPastTheLimitGiveAnAllZeroDate) {
    AgpsLinuxUtcTime d;
    Gnm05_04GetUtcDateTime(GNM_UTC_MS_MAX, &d);
    EXPECT_EQ(d.year, 2369);
    EXPECT_EQ(d.month, 9);
    EXPECT_EQ(d.day, 26);
    EXPECT_EQ(d.hour, 0);
    for (uint64_t ms : {GNM_UTC_MS_MAX + 1, ~0ull}) {
        std::memset(&d, 0x5A, sizeof(d));
        Gnm05_04GetUtcDateTime(ms, &d);
        const AgpsLinuxUtcTime zero = {};
        EXPECT_EQ(std::memcmp(&d, &zero, sizeof(d)), 0) << ms;
    }
}

TEST(UtcDate, MonthOutsideTheYearIsRefused) {
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2016, 0, 1, 0, 0, 0, 0), 0ull);
    EXPECT_EQ(Gnm05_03ConvertToUtcTimeMs(2016, 13, 1, 0, 0, 0, 0), 0ull);
}

// ---- GAD to navigation solution ----

struct NetworkFix {
    GadPosition gad = {};
    DateTime date = {};
    NetworkFix() {
        gad.v_Shape = GAD_SHAPE_CIRCLE;
        gad.v_UncSemiMajor = 40;
        gad.v_UncSemiMinor = GAD_NONE;
        gad.v_Orientation = GAD_NONE;
        gad.v_AltDirection = GAD_ALT_DIR_NONE;
        gad.v_AltUnc = GAD_NONE;
        gad.v_Confidence = 67;
        date = {2016, 2, 29, 12, 0, 0, 0, 777};
    }
};

TEST(GadToNavData, CircleGivesBothAccuraciesTruncated) {
    NetworkFix f;
    GnmNavSolution s;
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_HorAccMajor, 442);
    EXPECT_EQ(s.nav.fix.v_HorAccMinor, 442);
    EXPECT_EQ(s.nav.fix.v_FixType, 2);
    EXPECT_EQ(s.nav.fix.v_TimeValid, 1);
    EXPECT_EQ(s.nav.fix.v_DateValid, 1);
    EXPECT_EQ(s.nav.fix.v_FixValid, 1);
    EXPECT_EQ(s.nav.fix.v_PosValid, 1);
    EXPECT_EQ(s.nav.fix.v_Year, 2016);
    EXPECT_EQ(s.nav.fix.v_Month, 2);
    EXPECT_EQ(s.nav.fix.v_Day, 29);
    EXPECT_EQ(s.nav.fix.v_LocalTime, 777u);
}

TEST(GadToNavData, LatitudeAndLongitudeExtremes) {
    NetworkFix f;
    f.gad.v_Latitude = 0x7FFFFF;
    f.gad.v_Longitude = 0x800000;
    GnmNavSolution s;
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    const double lat = s.nav.fix.v_Latitude * 90.0 / 2147483647.0;
    EXPECT_LT(lat, 90.0);
    EXPECT_GT(lat, 89.9999);
    EXPECT_EQ(s.nav.fix.v_Longitude * 180.0 / 2147483648.0, -180.0);

    f.gad.v_LatSign = 1;
    f.gad.v_Latitude = 0x400000;                            // 45 degrees south
    f.gad.v_Longitude = static_cast<int32_t>(0xFFC00000u);  // -90, sign-extended
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_Latitude * 90.0 / 2147483648.0, -45.0);
    EXPECT_EQ(s.nav.fix.v_Longitude * 180.0 / 2147483648.0, -90.0);
    f.gad.v_Longitude = 0x00C00000;  // the same 24 bits without the sign extension
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_Longitude * 180.0 / 2147483648.0, -90.0);
}

TEST(GadToNavData, RefusesWhatItCannotExpressAndLeavesTheOutputAlone) {
    struct Row {
        const char* name;
        void (*spoil)(NetworkFix&);
    };
    const Row rows[] = {
        {"no position", [](NetworkFix& f) { f.gad.v_NoPosition = 1; }},
        {"shape 0", [](NetworkFix& f) { f.gad.v_Shape = 0; }},
        {"shape 2", [](NetworkFix& f) { f.gad.v_Shape = 2; }},
        {"shape 10", [](NetworkFix& f) { f.gad.v_Shape = 10; }},
        {"month 0", [](NetworkFix& f) { f.date.v_Month = 0; }},
        {"month 13", [](NetworkFix& f) { f.date.v_Month = 13; }},
        {"latitude of 24 bits", [](NetworkFix& f) { f.gad.v_Latitude = 0x800000; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NetworkFix f;
        r.spoil(f);
        GnmNavSolution s;
        std::memset(&s, 0x5A, sizeof(s));
        EXPECT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 0);
        EXPECT_EQ(s.nav.fix.v_Year, 0x5A5A);
    }
}

TEST(GadToNavData, ShapesFillTheirFields) {
    NetworkFix f;
    GnmNavSolution s;

    f.gad.v_Shape = GAD_SHAPE_ELLIPSE;
    f.gad.v_UncSemiMajor = 40;
    f.gad.v_UncSemiMinor = GAD_NONE;  // skipped
    f.gad.v_Orientation = 45;         // 2-degree units
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_HorAccMajor, 442);
    EXPECT_EQ(s.nav.fix.v_HorAccMinor, 0);
    EXPECT_EQ(s.nav.fix.v_HorAccBearing, 90);
    EXPECT_EQ(s.nav.fix.v_AltEllipsoid, 0);

    // Altitudes are held in decimetres, as the chip gives them; depth is negative.
    f.gad.v_Shape = GAD_SHAPE_ALTITUDE;
    f.gad.v_Altitude = 100;
    f.gad.v_AltDirection = 1;
    f.gad.v_3DFix = 1;
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_AltEllipsoid, -1000);
    EXPECT_EQ(s.nav.fix.v_AltMsl, -1000);
    EXPECT_EQ(s.nav.fix.v_HorAccMajor, 0);
    EXPECT_EQ(s.nav.fix.v_FixType, 3);

    f.gad.v_Shape = GAD_SHAPE_ELLIPSOID;
    f.gad.v_AltDirection = 0;
    f.gad.v_UncSemiMinor = 2;
    f.gad.v_AltUnc = 10;  // h = 12.6 m, truncated
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_AltEllipsoid, 1000);
    EXPECT_EQ(s.nav.fix.v_HorAccMajor, 442);
    EXPECT_EQ(s.nav.fix.v_HorAccMinor, 2);
    EXPECT_EQ(s.nav.fix.v_HorAccBearing, 90);
    EXPECT_EQ(s.nav.fix.v_AltAcc, 12);
}

TEST(GadToNavData, GpsWeekAndUtcCorrectionFromTheDateAndTimeOfWeek) {
    struct Row {
        DateTime date;
        uint32_t towMs;
        uint16_t week;  // modulo 1024
        uint8_t utcCorr;
    };
    const Row rows[] = {
        // Monday of GPS week 1886, 17 leap seconds: the difference gives the correction.
        {{2016, 2, 29, 12, 0, 0, 0, 0}, (86400 + 43200 + 17) * 1000u, 1886 % 1024, 17},
        // New year 2017 starts GPS week 1930 (a Sunday), 18 leap seconds.
        {{2017, 1, 1, 0, 0, 0, 0, 0}, 18000, 1930 % 1024, 18},
        // 1981, the year after the first leap year: week 52 starts on 1981-01-04.
        {{1981, 1, 4, 0, 0, 30, 0, 0}, 30000, 52, 0},
        // A time of week far from the date: the table by year.
        {{2010, 6, 15, 0, 0, 0, 0, 0}, 0, 1588 % 1024, 34},
        {{1980, 3, 1, 0, 0, 0, 0, 0}, 0, 7, 19},
        // Years past the table take its last entry.
        {{2030, 1, 1, 0, 0, 0, 0, 0}, 0, 2608 % 1024, 36},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.date.v_Year);
        NetworkFix f;
        f.date = r.date;
        f.gad.v_GpsTow = r.towMs;
        GnmNavSolution s;
        ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
        EXPECT_EQ(s.nav.fix.v_GpsWeek, r.week);
        EXPECT_EQ(s.nav.fix.v_UtcCorr, r.utcCorr);
        EXPECT_EQ(s.nav.fix.v_TowMs, r.towMs);
    }
}

TEST(GadToNavData, YearsBeforeTheTableTakeItsFirstEntry) {
    NetworkFix f;
    f.date = {1975, 6, 1, 12, 0, 0, 0, 0};
    f.gad.v_GpsTow = 0;
    GnmNavSolution s;
    ASSERT_EQ(Gnm05_44ConvertGadToNavData(&s, &f.gad, &f.date), 1);
    EXPECT_EQ(s.nav.fix.v_UtcCorr, 19);
}

// ---- Chip records to GAD ----

TEST(NavDataToGad, PositionEstimateAsGadPoint) {
    GnmPosEstimateRec est = {};
    est.fix.v_Latitude = static_cast<int32_t>(std::llround(48.1173 * 2147483647.0 / 90.0));
    est.fix.v_Longitude = -(1 << 30);  // -90 degrees
    est.fix.v_FixType = 3;
    est.fix.v_TowMs = 123456;
    est.fix.v_TowUnc = 77;
    est.fix.v_HorAccMajor = 443;
    est.fix.v_HorAccMinor = 2;
    est.fix.v_HorAccBearing = 91;
    est.fix.v_AltEllipsoid = -123;  // dm
    est.fix.v_AltAcc = 13;
    est.fix.v_Year = 2020;
    est.fix.v_Month = 5;
    est.fix.v_Day = 6;
    est.fix.v_Hour = 7;
    est.fix.v_Minute = 8;
    est.fix.v_Second = 9;
    est.fix.v_Millisecond = 10;
    est.fix.v_LocalTime = 4242;
    GadPosition g = {};
    DateTime d = {};
    Gnm05_43ConvertNavDataToGAD(&g, &d, &est);
    EXPECT_EQ(g.v_Latitude, 4484857u);
    EXPECT_EQ(g.v_LatSign, 0u);
    EXPECT_EQ(g.v_Longitude, -4194304);
    EXPECT_EQ(g.v_NoPosition, 0u);
    EXPECT_EQ(g.v_3DFix, 1u);
    EXPECT_EQ(g.v_GpsTow, 123456u);
    EXPECT_EQ(g.v_GpsTowUnc, 77u);
    EXPECT_EQ(g.v_RefDeltaCellTime, 0x7FFFFFFFu);
    EXPECT_EQ(g.v_GpsTowFrac, 0xFFFFFFFFu);
    EXPECT_EQ(g.v_UncSemiMajor, 40);
    EXPECT_EQ(g.v_UncSemiMinor, 1);
    EXPECT_EQ(g.v_Orientation, 45);
    EXPECT_EQ(g.v_Altitude, 12);
    EXPECT_EQ(g.v_AltDirection, 1u);
    EXPECT_EQ(g.v_AltUnc, 10);
    EXPECT_EQ(g.v_Confidence, 67);
    EXPECT_EQ(g.v_IncludedAngle, 255);
    EXPECT_EQ(g.v_OffsetAngle, 255);
    EXPECT_EQ(g.v_InnerRadius, -1);
    EXPECT_EQ(g.v_Shape, uint32_t(GAD_SHAPE_ELLIPSOID));
    EXPECT_EQ(d.v_Year, 2020);
    EXPECT_EQ(d.v_Month, 5);
    EXPECT_EQ(d.v_Second, 9);
    EXPECT_EQ(d.v_Millisecond, 10);
    EXPECT_EQ(d.v_Tick, 4242u);

    // Southern latitude, and a fix type that names no dimension leaves the flag as it was.
    est.fix.v_Latitude = -est.fix.v_Latitude;
    est.fix.v_FixType = 1;
    g.v_3DFix = 7;
    Gnm05_43ConvertNavDataToGAD(&g, nullptr, &est);
    EXPECT_EQ(g.v_LatSign, 1u);
    EXPECT_EQ(g.v_Latitude, 4484857u);
    EXPECT_EQ(g.v_3DFix, 7u);
    est.fix.v_FixType = 2;
    Gnm05_43ConvertNavDataToGAD(&g, nullptr, &est);
    EXPECT_EQ(g.v_3DFix, 0u);
}

GnmGadFix ChipGad() {
    GnmGadFix c = {};
    c.v_GnssId = 'G';
    c.v_TodMs = 3600000 + 123;
    c.v_TodSubMs = 9999;
    c.v_TodUnc = 12;
    c.v_TowMs = 5000;
    c.v_TowUnc = 50;
    c.v_FtaDeltaUs = 321;
    c.v_LatSign = 1;
    c.v_Latitude = 4484857;
    c.v_Longitude = -536712;
    c.v_AltDir = 0;
    c.v_Altitude = 545;
    c.v_HorAccMajor = 20;
    c.v_HorAccMinor = 10;
    c.v_HorAccBearing = 89;
    c.v_AltUnc = 30;
    c.v_Confidence = 68;
    c.v_VerDir = 1;
    c.v_Bearing = 270;
    c.v_HorSpeed = 1234;
    c.v_VerSpeed = 5;
    c.v_HorSpeedUnc = 255;
    c.v_VerSpeedUnc = 255;
    c.v_GnssUsed = 1;
    c.v_Year = 2021;
    c.v_Month = 7;
    c.v_Day = 8;
    c.v_Hour = 9;
    c.v_Minute = 10;
    c.v_Second = 11;
    c.v_Millisecond = 12;
    return c;
}

TEST(GpsGadData, ChipGadSolutionAsGadPosition) {
    GnmGadFix c = ChipGad();
    GadPosition g = {};
    DateTime d = {};
    Gnm05_45ConvertGpsGadData(&g, &d, &c);
    EXPECT_EQ(g.v_RefDeltaCellTime, 321u);
    EXPECT_EQ(g.v_GpsTow, 5000u);
    EXPECT_EQ(g.v_GpsTowFrac, 9999u);
    EXPECT_EQ(g.v_GpsTowUnc, 8u);  // (1.18^50 - 1) x 0.0022 = 8.64
    EXPECT_EQ(g.v_3DFix, 1u);
    EXPECT_EQ(g.v_LatSign, 1u);
    EXPECT_EQ(g.v_Latitude, 4484857u);
    EXPECT_EQ(g.v_Longitude, -536712);
    EXPECT_EQ(g.v_Orientation, 178);
    EXPECT_EQ(g.v_AltDirection, 0u);
    EXPECT_EQ(g.v_Altitude, 545);
    EXPECT_EQ(g.v_AltUnc, 30);
    EXPECT_EQ(g.v_Confidence, 68);
    EXPECT_EQ(g.v_IncludedAngle, 255);
    EXPECT_EQ(g.v_InnerRadius, -1);
    EXPECT_EQ(g.v_Shape, uint32_t(GAD_SHAPE_ELLIPSOID));
    EXPECT_EQ(d.v_Year, 2021);
    EXPECT_EQ(d.v_Millisecond, 12);
    EXPECT_NE(d.v_Tick, 0u);

    c.v_HorAccBearing = 90;
    c.v_AltDir = -1;
    c.v_TowUnc = 0;
    Gnm05_45ConvertGpsGadData(&g, nullptr, &c);
    EXPECT_EQ(g.v_Orientation, 255);
    EXPECT_EQ(g.v_3DFix, 0u);
    EXPECT_EQ(g.v_GpsTowUnc, 0u);
}

TEST(GnssGadData, NoChipSolutionOnlyMarksThePosition) {
    GnssPositionResult r;
    std::memset(&r, 0x5A, sizeof(r));
    Gnm05_46ConvertGnssGadData(&r, nullptr, 0, 0xF);
    EXPECT_EQ(r.position.v_Status, 1u);
    EXPECT_EQ(r.v_Gnss, 0x5A5A5A5Au);
}

TEST(GnssGadData, TimesAndPositionOfAnMsBasedResult) {
    qxtest::TraceCapture trace;
    GnmGadFix c = ChipGad();
    GnssPositionResult r = {};
    Gnm05_46ConvertGnssGadData(&r, &c, 0, 0);
    EXPECT_EQ(r.v_TimeOfDay, 123u);
    EXPECT_EQ(r.v_TodFrac, 3999);  // 9999 x 100 ns in 250 ns units
    EXPECT_EQ(r.v_TodUnc, 12);
    EXPECT_EQ(r.v_FineTimeDelta, 321u);
    EXPECT_EQ(r.v_Gnss, 1u);
    EXPECT_EQ(r.v_GnssUsed, 1);
    EXPECT_EQ(r.v_GpsTow, 5000u);
    EXPECT_EQ(r.v_GpsTimeUnc, 50);
    EXPECT_EQ(r.v_Reserved, 255);
    EXPECT_EQ(r.position.v_Status, 0u);
    EXPECT_EQ(r.position.v_3DFix, 1u);
    EXPECT_EQ(r.position.v_Latitude, 4484857u);
    EXPECT_EQ(r.position.v_Orientation, 178);
    EXPECT_EQ(r.position.v_Shape, uint32_t(GAD_SHAPE_ELLIPSOID));
    EXPECT_EQ(r.v_VelocityType, uint32_t(GNSS_VEL_NONE));
    EXPECT_TRUE(trace.texts(LBS_OSA_TRACE_MOD_GNM).empty());

    c.v_GnssUsed = 0x20;  // GLONASS only
    c.v_GnssId = 'R';
    c.v_HorAccBearing = 90;
    Gnm05_46ConvertGnssGadData(&r, &c, GAD_ACCEPT_CIRCLE, 0);
    EXPECT_EQ(r.v_GpsTow, 0xFFFFFFFFu);
    EXPECT_EQ(r.v_GpsTimeUnc, 255);
    EXPECT_EQ(r.v_Gnss, 32u);
    EXPECT_EQ(r.position.v_Orientation, 255);
    EXPECT_EQ(r.position.v_Shape, uint32_t(GAD_SHAPE_CIRCLE));
}

TEST(GnssGadData, VelocityTypeIsTheFirstThatApplies) {
    struct Row {
        uint8_t horUnc, verUnc;
        int16_t horSpeed;
        uint32_t accepted;
        uint32_t type;
    };
    const Row rows[] = {
        {3, 4, 100, 0xF, GNSS_VEL_HOR_VER_UNC},  {3, 4, 100, 0x7, GNSS_VEL_HOR_VER},
        {3, 4, 100, 0x5, GNSS_VEL_HOR_UNC},      {3, 4, 100, 0x1, GNSS_VEL_HOR},
        {255, 4, 100, 0x8 | 0x4, GNSS_VEL_NONE}, {3, 255, 100, 0x8 | 0x2, GNSS_VEL_NONE},
        {255, 255, -1, 0xF, GNSS_VEL_NONE},      {255, 255, 100, 0xF, GNSS_VEL_HOR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.accepted);
        GnmGadFix c = ChipGad();
        c.v_HorSpeedUnc = row.horUnc;
        c.v_VerSpeedUnc = row.verUnc;
        c.v_HorSpeed = row.horSpeed;
        c.v_VerSpeed = -7;
        GnssPositionResult r = {};
        Gnm05_46ConvertGnssGadData(&r, &c, 0, row.accepted);
        EXPECT_EQ(r.v_VelocityType, row.type);
        if (row.type != GNSS_VEL_NONE) {
            EXPECT_EQ(r.v_Bearing, 270);
            EXPECT_EQ(r.v_HorSpeed, 100);
        }
        if (row.type == GNSS_VEL_HOR_VER_UNC) {
            EXPECT_EQ(r.v_VerDirection, 1);
            EXPECT_EQ(r.v_VerSpeed, -7);
            EXPECT_EQ(r.v_HorSpeedUnc, 3);
            EXPECT_EQ(r.v_VerSpeedUnc, 4);
        }
        if (row.type == GNSS_VEL_HOR) {
            EXPECT_EQ(r.v_VerSpeed, 0);
        }
    }
}

// ---- GAD shapes ----

struct ShapeCase {
    uint8_t semiMajor, semiMinor, confidence, orientation, altUnc;
    uint32_t altDir;
    uint32_t accepted;
    uint32_t gpsShape;   // Gnm05_21, which ignores the accepted set
    uint32_t gnssShape;  // Gnm05_22
};

TEST(GadShape, ChosenFromThePresentValuesAndTheAcceptedSet) {
    const uint8_t N = 255;
    const ShapeCase cases[] = {
        {N, N, N, N, N, 2, 0, 0, 0},       {N, N, N, N, N, 0, 0, 8, 8},
        {N, N, N, N, N, 1, 0x02, 8, 0},    {N, N, N, N, N, 1, 0x08, 8, 8},
        {10, N, N, N, N, 2, 0, 1, 1},      {10, N, N, N, N, 0, 0, 8, 8},
        {10, N, N, N, N, 2, 0x04, 1, 0},   {10, N, N, N, N, 0, 0x02, 8, 1},
        {10, N, N, N, N, 0, 0x0A, 8, 8},   {10, N, N, N, N, 0, 0x08, 8, 8},
        {10, 5, 67, N, N, 2, 0, 1, 1},     {10, 5, 67, 30, N, 2, 0, 3, 3},
        {10, 5, N, 30, N, 2, 0, 1, 1},     {10, 5, 67, 30, N, 2, 0x02, 3, 1},
        {10, 5, 67, 30, N, 2, 0x04, 3, 3}, {10, 5, 67, 30, 7, 0, 0, 9, 9},
        {10, 5, 67, 30, 7, 2, 0, 3, 3},    {10, 5, 67, 30, 7, 0, 0x04, 9, 3},
        {10, 5, 67, 30, 7, 0, 0x10, 9, 9}, {10, 5, 67, 30, 7, 0, 0x02 | 0x08, 9, 8},
    };
    int i = 0;
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(i++);
        GadPosition g = {};
        g.v_UncSemiMajor = c.semiMajor;
        g.v_UncSemiMinor = c.semiMinor;
        g.v_Confidence = c.confidence;
        g.v_Orientation = c.orientation;
        g.v_AltUnc = c.altUnc;
        g.v_AltDirection = c.altDir;
        g.v_Shape = 77;
        Gnm05_21PopulateGpsShapeType(&g);
        EXPECT_EQ(g.v_Shape, c.gpsShape);
        GnssRefPosition r = {};
        r.v_UncSemiMajor = c.semiMajor;
        r.v_UncSemiMinor = c.semiMinor;
        r.v_Confidence = c.confidence;
        r.v_Orientation = c.orientation;
        r.v_AltUnc = c.altUnc;
        r.v_AltDirection = c.altDir;
        r.v_Shape = 77;
        Gnm05_22PopulateGnssShapeType(&r, c.accepted);
        EXPECT_EQ(r.v_Shape, c.gnssShape);
    }
}

// ---- Small services ----

TEST(SmallServices, SeverityIsTheHighestBitSet) {
    const uint8_t in[] = {0, 1, 2, 3, 4, 6, 8, 15, 16, 0xF8};
    const uint8_t out[] = {1, 1, 2, 2, 3, 3, 4, 4, 1, 4};
    for (size_t i = 0; i < sizeof(in); ++i) EXPECT_EQ(Gnm05_51GetSeverity(in[i]), out[i]) << i;
}

TEST(SmallServices, ModuleTraceSettingIsCopiedFromTheFileRecord) {
    qxtest::TraceCapture trace;
    const GnmLogFileModule file = {3, 0, 2048, 0x1F, 0};
    LbsOsaTraceModuleCfg cfg = {0, 0, 0};
    Gnm05_52CopyModTraceCfg(&cfg, &file);
    EXPECT_EQ(cfg.destination, 3);
    EXPECT_EQ(cfg.fileSize, 2048);
    EXPECT_EQ(cfg.severity, 0x1F);
    Gnm05_52CopyModTraceCfg(nullptr, &file);
    Gnm05_52CopyModTraceCfg(&cfg, nullptr);
    EXPECT_TRUE(Traced(trace, "Gnm05_52CopyModTraceCfg: Invalid Input"));
}

TEST(SmallServices, ByteSumIsNotTruncated) {
    const uint8_t bytes[] = {1, 2, 255, 255};
    EXPECT_EQ(Gnm05_53Calc16bitChecksum(bytes, 4), 513u);
    EXPECT_EQ(Gnm05_53Calc16bitChecksum(bytes, 0), 0u);
    std::vector<uint8_t> big(65535, 0xFF);
    EXPECT_EQ(Gnm05_53Calc16bitChecksum(big.data(), 65535), 65535u * 255u);
}

TEST(SmallServices, RandomNumberStaysBetweenTheBoundsInEitherOrder) {
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = Gnm05_54GetRandomNumber(100, 200);
        EXPECT_GE(a, 100u);
        EXPECT_LE(a, 200u);
        const uint32_t b = Gnm05_54GetRandomNumber(200, 100);
        EXPECT_GE(b, 100u);
        EXPECT_LE(b, 200u);
    }
    EXPECT_EQ(Gnm05_54GetRandomNumber(5, 5), 5u);
    EXPECT_LE(Gnm05_54GetRandomNumber(0, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_GE(Gnm05_54GetRandomNumber(0xFFFFFFF0u, 0xFFFFFFFFu), 0xFFFFFFF0u);
}

TEST(SmallServices, RandomNumbersWithinOneSecondAgree) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const time_t before = time(nullptr);
        const uint32_t a = Gnm05_54GetRandomNumber(0, 1000000);
        const uint32_t b = Gnm05_54GetRandomNumber(0, 1000000);
        if (time(nullptr) != before) continue;  // straddled a second
        EXPECT_EQ(a, b);
        return;
    }
}

}  // namespace
