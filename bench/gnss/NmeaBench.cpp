// NMEA encoder: time per block of all nine sentences (mask 511) for a fix with 64 satellites,
// alone and together with the record conversions that precede it on every fix.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "GnmChipNavRecords.h"
#include "GnmClientNavRecord.h"
#include "NMEA_Encode.h"
#include "gnm05NavData.h"

namespace {

GnmNavSolution Solution64() {
    static const uint8_t kLetters[] = {'G', 'S', 'R', 'Q', 'E', 'B'};
    GnmNavSolution s = {};
    GnmNavFix& f = s.nav.fix;
    f.v_TimeTag = 123456789;
    f.v_TimeValid = 1;
    f.v_DateValid = 1;
    f.v_Year = 2016;
    f.v_Month = 2;
    f.v_Day = 29;
    f.v_Hour = 12;
    f.v_Minute = 34;
    f.v_Second = 56;
    f.v_Millisecond = 789;
    f.v_Latitude = 1148123627;
    f.v_Longitude = -137408720;
    f.v_AltEllipsoid = 5923;
    f.v_AltMsl = 5454;
    f.v_HorSpeed = 1234;
    f.v_Course = 271;
    f.v_LatAcc = 3;
    f.v_LonAcc = 4;
    f.v_AltAcc = 6;
    f.v_HorAccMajor = 12;
    f.v_HorAccMinor = 5;
    f.v_HorAccBearing = 80;
    f.v_Rms = 35;
    f.v_Hdop = 9;
    f.v_Vdop = 14;
    f.v_Pdop = 17;
    f.v_FixType = 3;
    f.v_FixValid = 1;
    f.v_PosValid = 1;
    f.v_ManualMode = 2;
    GnmSvList& l = s.sv.list;
    l.v_NumSv = 64;
    l.v_NumUsed = 40;
    for (int i = 0; i < 64; ++i) {
        GnmSvEntry& e = l.a_Sv[i];
        e.v_GnssId = kLetters[i % 6];
        e.v_Signal = 1;
        e.v_SvId = uint8_t(i / 6);
        e.v_Cn0 = uint8_t(20 + i % 30);
        e.v_Azimuth = int16_t(i * 5);
        e.v_Elevation = int8_t(i % 90);
        e.v_Used = i < 40;
    }
    return s;
}

NmeaInputRecord Input64() {
    const GnmNavSolution s = Solution64();
    GnmClientNavRecord rec;
    Gnm05_28PopulateNavData(&rec, &s, 0x55);
    NmeaInputRecord in;
    Gnm05_48CopyNavData(&rec, &in);
    return in;
}

void BM_NmeaBlock64Satellites(benchmark::State& state) {
    const NmeaInputRecord in = Input64();
    static char text[4096];
    uint32_t bytes = 0;
    for (auto _ : state) {
        bytes = GNM_GNSS_Encode_NMEA(sizeof(text), text, NMEA_MASK_ALL, &in);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_block"] = bytes;
    state.counters["ns_per_byte"] =
        benchmark::Counter(double(state.iterations()) * bytes,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NmeaBlock64Satellites);

void BM_RecordsAndNmeaBlock64Satellites(benchmark::State& state) {
    const GnmNavSolution s = Solution64();
    static char text[4096];
    for (auto _ : state) {
        GnmClientNavRecord rec;
        Gnm05_28PopulateNavData(&rec, &s, 0x55);
        NmeaInputRecord in;
        Gnm05_48CopyNavData(&rec, &in);
        benchmark::DoNotOptimize(GNM_GNSS_Encode_NMEA(sizeof(text), text, NMEA_MASK_ALL, &in));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordsAndNmeaBlock64Satellites);

}  // namespace

BENCHMARK_MAIN();
