// Writes the NMEA text of random chip reports, each block after a "#" line with the values a
// reader should find in it, for the pynmea2 check (nmea_check.py).
//   NmeaRandomWriter <output file> [blocks] [seed]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "GnmChipNavRecords.h"
#include "GnmClientNavRecord.h"
#include "NMEA_Encode.h"
#include "gnm05NavData.h"

namespace {

struct Letter {
    uint8_t id;
    int maxNumber;  // highest chip number of the constellation
};

const Letter kLetters[] = {{'G', 31}, {'S', 38}, {'R', 23}, {'Q', 4}, {'E', 35}, {'B', 36}};
const uint8_t kSignals[] = {0, 1, 2, 4, 8, 16};

GnmNavSolution RandomSolution(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    GnmNavSolution s = {};
    s.nav.v_RespStat = pick(0, 9) < 8 ? uint8_t(pick(0, 1)) : uint8_t(pick(2, 3));
    GnmNavFix& f = s.nav.fix;
    f.v_TimeTag = uint32_t(pick(0, 0x7FFFFFFF));
    f.v_TimeValid = uint8_t(pick(0, 9) > 0);
    f.v_DateValid = uint8_t(pick(0, 9) > 0);
    f.v_Year = uint16_t(pick(1980, 2100));
    f.v_Month = uint8_t(pick(1, 12));
    f.v_Day = uint8_t(pick(1, 28));
    f.v_Hour = uint8_t(pick(0, 23));
    f.v_Minute = uint8_t(pick(0, 59));
    f.v_Second = uint8_t(pick(0, 59));
    f.v_Millisecond = uint16_t(pick(0, 999));
    f.v_Latitude = pick(-2147483647, 2147483647);
    f.v_Longitude = int32_t(rng());
    f.v_AltEllipsoid = pick(-99999, 99999);
    f.v_AltMsl = pick(-99999, 99999);
    f.v_HorSpeed = uint16_t(pick(0, 65535));
    f.v_Course = uint16_t(pick(0, 359));
    f.v_LatAcc = uint16_t(pick(0, 65535));
    f.v_LonAcc = uint16_t(pick(0, 300));
    f.v_AltAcc = uint16_t(pick(0, 20));
    f.v_HorAccMajor = uint16_t(pick(0, 65535));
    f.v_HorAccMinor = uint16_t(pick(0, 50));
    f.v_HorAccBearing = uint16_t(pick(0, 359));
    f.v_Rms = int16_t(pick(-1, 9999));
    f.v_Hdop = uint8_t(pick(0, 199));
    f.v_Vdop = uint8_t(pick(0, 199));
    f.v_Pdop = uint8_t(pick(0, 199));
    f.v_FixType = uint8_t(pick(0, 3));
    f.v_FixValid = uint8_t(pick(0, 1));
    f.v_PosValid = uint8_t(pick(0, 4) > 0);
    f.v_ManualMode = uint8_t(pick(1, 2));

    s.sv.v_RespStat = uint8_t(pick(0, 9) < 9 ? 0 : 2);
    GnmSvList& list = s.sv.list;
    list.v_NumSv = uint8_t(pick(0, 64));
    list.v_NumUsed = uint8_t(pick(0, list.v_NumSv));
    for (int i = 0; i < list.v_NumSv; ++i) {
        GnmSvEntry& e = list.a_Sv[i];
        const Letter& l = kLetters[pick(0, 5)];
        e.v_GnssId = l.id;
        e.v_Signal = kSignals[pick(0, 5)];
        e.v_SvId = uint8_t(pick(0, l.maxNumber));
        e.v_Cn0 = uint8_t(pick(0, 99));
        e.v_Azimuth = int16_t(pick(-1, 359));
        e.v_Elevation = int8_t(pick(-99, 90));
        e.v_Used = uint8_t(pick(0, 1));
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output file> [blocks] [seed]\n", argv[0]);
        return 2;
    }
    const int blocks = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::mt19937 rng(argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 31u);
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> text(4096);
    for (int b = 0; b < blocks; ++b) {
        const GnmNavSolution s = RandomSolution(rng);
        GnmClientNavRecord rec;
        Gnm05_28PopulateNavData(&rec, &s, 0x55);
        NmeaInputRecord in;
        Gnm05_48CopyNavData(&rec, &in);
        const uint16_t mask = b % 2 == 0 ? uint16_t(NMEA_MASK_ALL) : uint16_t(rng() & 0x1FF);
        const uint32_t n = GNM_GNSS_Encode_NMEA(uint16_t(text.size()), text.data(), mask, &in);
        const bool valid = in.v_PosValid != 0 && in.v_FixMode != 0;
        std::fprintf(out, "#%d %.9f %.9f %d %d %d %02u%02u%02u\n", valid ? 1 : 0, in.v_Latitude,
                     in.v_Longitude, in.v_TimeValid, in.v_DateValid, int(in.v_NumSvUsed),
                     unsigned(in.v_Day), unsigned(in.v_Month), unsigned(in.v_Year % 100));
        if (std::fwrite(text.data(), 1, n, out) != n) {
            std::perror(argv[1]);
            std::fclose(out);
            return 1;
        }
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
