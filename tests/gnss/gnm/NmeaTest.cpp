// NMEA encoder: sentence layouts, talkers, order, satellite numbering, printers, the cyclic
// buffer and the caller's buffer limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Constell_NMEA.h"
#include "NMEA_Encode.h"
#include "cyc_buf.h"
#include "int_nint.h"
#include "sprintf.h"

namespace {

std::string WithChecksum(const std::string& body) {
    uint8_t x = 0;
    for (size_t i = 1; i < body.size(); ++i) x ^= static_cast<uint8_t>(body[i]);
    static const char kHex[] = "0123456789ABCDEF";
    return body + "*" + kHex[x >> 4] + kHex[x & 15] + "\r\n";
}

std::string Encode(uint16_t mask, const NmeaInputRecord& rec, uint16_t size = 4096) {
    std::vector<char> buf(size + 1u, '\x7F');
    const uint32_t count = GNM_GNSS_Encode_NMEA(size, buf.data(), mask, &rec);
    EXPECT_LT(count, size);
    EXPECT_EQ(buf[count], '\0');
    EXPECT_EQ(std::strlen(buf.data()), count);
    return std::string(buf.data(), count);
}

// Sentences without their line ends; an empty entry stands for the closing empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start) + "<unterminated>");
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::string Field0(const std::string& line) {
    return line.substr(0, line.find(','));
}

struct Slot {
    uint32_t constellation;
    uint8_t number;
    bool used;
    int8_t elevation;
    uint16_t azimuth;
    uint8_t cn0;
    uint32_t signal;
};

// A three-dimensional fix over Munich-like coordinates with six satellite slots.
NmeaInputRecord ValidFix() {
    NmeaInputRecord r = {};
    r.v_TimeTag = 123456789;
    r.v_TimeValid = 1;
    r.v_DateValid = 1;
    r.v_Year = 2016;
    r.v_Month = 2;
    r.v_Day = 29;
    r.v_Hour = 12;
    r.v_Minute = 34;
    r.v_Second = 56;
    r.v_Millisecond = 789;
    r.v_Latitude = 48.1173;
    r.v_Longitude = -11.5166;
    r.v_EllipsoidHeight = 592.3f;
    r.v_Altitude = 545.4f;
    r.v_Speed = 10.0f;
    r.v_Course = 123.4f;
    r.v_LatDev = 0.05f;
    r.v_LonDev = 9999.0f;
    r.v_AltDev = 1.0f;
    r.v_SemiMajor = 12.4f;
    r.v_SemiMinor = 0.5f;
    r.v_Orientation = 45.7f;
    r.v_RangeRms = 3.5f;
    r.v_Hdop = 1.254f;
    r.v_Vdop = 1.5f;
    r.v_Pdop = 2.0f;
    r.v_FixMode = 4;
    r.v_FixValid = 1;
    r.v_PosValid = 1;
    r.v_SelectionMode = 2;
    r.v_NumSvUsed = 8;
    const Slot slots[] = {{NMEA_CONST_GPS, 40, true, 45, 120, 42, 17},
                          {NMEA_CONST_GPS, 5, true, -5, 33, 40, 17},
                          {NMEA_CONST_GLONASS, 3, true, 10, 300, 35, 33},
                          {NMEA_CONST_SBAS, 120, true, -4, 7, 30, 65},
                          {NMEA_CONST_GPS, 7, false, 0, 0, 0, 18},
                          {NMEA_CONST_GALILEO, 11, true, 60, 45, 44, 101}};
    r.v_NumSv = 6;
    for (int i = 0; i < 6; ++i) {
        r.a_Constellation[i] = slots[i].constellation;
        r.a_SvNumber[i] = slots[i].number;
        r.a_Used[i] = slots[i].used;
        r.a_Elevation[i] = slots[i].elevation;
        r.a_Azimuth[i] = slots[i].azimuth;
        r.a_Cn0[i] = slots[i].cn0;
        r.a_SignalCode[i] = slots[i].signal;
    }
    return r;
}

TEST(NmeaEncode, InvalidPositionGivesEmptyFieldsWithOwnChecksums) {
    NmeaInputRecord r = ValidFix();
    r.v_PosValid = 0;
    const std::string text = Encode(NMEA_MASK_GGA, r);
    EXPECT_EQ(text,
              "$GPGGA,123456.789,,,,,0,0,,,M,,M,,*49\r\n"
              "$GNGGA,123456.789,,,,,0,0,,,M,,M,,*57\r\n"
              "\r\n");
    r.v_TimeValid = 0;
    EXPECT_EQ(Lines(Encode(NMEA_MASK_GGA, r))[0],
              Lines(WithChecksum("$GPGGA,,,,,,0,0,,,M,,M,,"))[0]);
}

TEST(NmeaEncode, InvalidFixLayoutsOfTheOtherSentences) {
    NmeaInputRecord r = ValidFix();
    r.v_FixMode = 0;  // position flagged valid, but no fix
    const std::vector<std::string> lines =
        Lines(Encode(NMEA_MASK_GLL | NMEA_MASK_GSA | NMEA_MASK_RMC | NMEA_MASK_VTG, r));
    const std::vector<std::string> expected = {
        WithChecksum("$GPGLL,,,,,123456.789,V,N"),
        WithChecksum("$GNGLL,,,,,123456.789,V,N"),
        WithChecksum("$GPGSA,A,1," + std::string(14, ',')),
        WithChecksum("$GPGSA,A,1," + std::string(14, ',')),
        WithChecksum("$GNGSA,A,1," + std::string(14, ',') + ",1"),
        WithChecksum("$GNGSA,A,1," + std::string(14, ',') + ",2"),
        WithChecksum("$GNGSA,A,1," + std::string(14, ',') + ",1"),
        WithChecksum("$GNGSA,A,1," + std::string(14, ',') + ",3"),
        WithChecksum("$GPRMC,123456.789,V,,,,,,,290216,,,N,V"),
        WithChecksum("$GNRMC,123456.789,V,,,,,,,290216,,,N,V"),
        WithChecksum("$GPVTG,,T,,M,,N,,K,N"),
        WithChecksum("$GNVTG,,T,,M,,N,,K,N"),
    };
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i] + "\r\n", expected[i]) << i;
    EXPECT_EQ(lines.back(), "");
}

TEST(NmeaEncode, ValidFixLayouts) {
    const NmeaInputRecord r = ValidFix();
    const std::string text = Encode(NMEA_MASK_ALL & ~(NMEA_MASK_GSA | NMEA_MASK_GSV), r);
    const std::string latLon = "4807.038000,N,01130.996000,W,";
    const std::vector<std::string> expected = {
        "$GPGGA,123456.789," + latLon + "1,8,1.25,545.400,M,46.900,M,,",
        "$GNGGA,123456.789," + latLon + "1,8,1.25,545.400,M,46.900,M,,",
        "$GPGLL," + latLon + "123456.789,A,A",
        "$GNGLL," + latLon + "123456.789,A,A",
        "$GNGST,123456.789,3.5,12,0.50,45,0.050,,1.0",
        "$GPRMC,123456.789,A," + latLon + "19.428,123.4,290216,,,A,V",
        "$GNRMC,123456.789,A," + latLon + "19.428,123.4,290216,,,A,V",
        "$GPVTG,123.4,T,,M,19.428,N,36.000,K,A",
        "$GNVTG,123.4,T,,M,19.428,N,36.000,K,A",
        "$GNZCD,123456.789,+",
        "$GNZDA,123456.789,29,02,2016,,",
    };
    std::string all;
    for (const std::string& s : expected) all += WithChecksum(s);
    EXPECT_EQ(text, all + "\r\n");
}

TEST(NmeaEncode, ModeCharactersFollowTheFixMode) {
    struct Row {
        int32_t mode;
        const char* gll;
        char quality;
        char gsa;
        char rmcStatus;
        const char* indicator;
    };
    const Row rows[] = {{2, "A,A", '1', '2', 'A', "A"}, {4, "A,A", '1', '3', 'A', "A"},
                        {3, "A,D", '2', '2', 'A', "D"}, {5, "A,D", '2', '3', 'A', "D"},
                        {1, "V,E", '6', '1', 'V', "E"}, {6, "V,N", '0', '1', 'A', "N"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        NmeaInputRecord r = ValidFix();
        r.v_FixMode = row.mode;
        const std::vector<std::string> l =
            Lines(Encode(NMEA_MASK_GGA | NMEA_MASK_GLL | NMEA_MASK_GSA | NMEA_MASK_RMC, r));
        EXPECT_EQ(l[0].substr(0, 52), "$GPGGA,123456.789,4807.038000,N,01130.996000,W," +
                                          std::string(1, row.quality) + ",8,1");
        EXPECT_NE(l[2].find(std::string("123456.789,") + row.gll + "*"), std::string::npos);
        EXPECT_EQ(l[4].substr(0, 11), std::string("$GPGSA,A,") + row.gsa + ",");
        const std::string& rmc = l[10];
        EXPECT_EQ(rmc.substr(0, 20), std::string("$GPRMC,123456.789,") + row.rmcStatus + ",");
        EXPECT_NE(rmc.find(std::string(",,,") + row.indicator + ",V*"), std::string::npos);
    }
}

TEST(NmeaEncode, HdopOfNinetyNineOrMoreStaysEmpty) {
    NmeaInputRecord r = ValidFix();
    r.v_Hdop = 99.0f;
    const std::vector<std::string> l = Lines(Encode(NMEA_MASK_GGA | NMEA_MASK_GSA, r));
    EXPECT_NE(l[0].find(",W,1,8,,545.400,M,"), std::string::npos) << l[0];
    EXPECT_NE(l[2].find(",2.00,,1.50*"), std::string::npos) << l[2];
    r.v_Hdop = 98.99f;
    EXPECT_NE(Lines(Encode(NMEA_MASK_GGA, r))[0].find(",W,1,8,98.99,"), std::string::npos);
}

TEST(NmeaEncode, GsaPerConstellationWithNmeaNumbers) {
    const NmeaInputRecord r = ValidFix();
    const std::vector<std::string> l = Lines(Encode(NMEA_MASK_GSA, r));
    const std::string dops = "2.00,1.25,1.50";
    const std::vector<std::string> expected = {
        WithChecksum("$GPGSA,A,3,08,05," + std::string(10, ',') + dops),
        WithChecksum("$GPGSA,A,3,33," + std::string(11, ',') + dops),
        WithChecksum("$GNGSA,A,3,08,05," + std::string(10, ',') + dops + ",1"),
        WithChecksum("$GNGSA,A,3,67," + std::string(11, ',') + dops + ",2"),
        WithChecksum("$GNGSA,A,3,33," + std::string(11, ',') + dops + ",1"),
        WithChecksum("$GNGSA,A,3,11," + std::string(11, ',') + dops + ",3"),
    };
    ASSERT_EQ(l.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(l[i] + "\r\n", expected[i]) << i;
}

TEST(NmeaEncode, GsaListsTheFirstTwelveUsedSatellites) {
    NmeaInputRecord r = {};
    r.v_PosValid = 1;
    r.v_FixMode = 4;
    r.v_Hdop = r.v_Pdop = r.v_Vdop = 1.0f;
    r.v_SelectionMode = 1;  // manual
    r.v_NumSv = 14;
    for (int i = 0; i < 14; ++i) {
        r.a_Constellation[i] = NMEA_CONST_GPS;
        r.a_SvNumber[i] = uint8_t(i + 1);
        r.a_Used[i] = i != 2;  // 13 used
    }
    const std::vector<std::string> l = Lines(Encode(NMEA_MASK_GSA, r));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0] + "\r\n",
              WithChecksum("$GPGSA,M,3,01,02,04,05,06,07,08,09,10,11,12,13,1.00,1.00,1.00"));
    EXPECT_EQ(l[1] + "\r\n",
              WithChecksum("$GNGSA,M,3,01,02,04,05,06,07,08,09,10,11,12,13,1.00,1.00,1.00,1"));
}

TEST(NmeaEncode, GsvGroupsElevationsAndSignalIds) {
    const NmeaInputRecord r = ValidFix();
    const std::vector<std::string> l = Lines(Encode(NMEA_MASK_GSV, r));
    const std::vector<std::string> expected = {
        WithChecksum("$GPGSV,1,1,04,08,45,120,42,05,,,40,33,-4,007,30,07,00,000,,3"),
        WithChecksum("$GLGSV,1,1,01,67,10,300,35,1"),
        WithChecksum("$GAGSV,1,1,01,11,60,045,44,5"),
    };
    ASSERT_EQ(l.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(l[i] + "\r\n", expected[i]) << i;
}

TEST(NmeaEncode, FiveGpsSatellitesTakeTwoGsvSentences) {
    NmeaInputRecord r = {};
    r.v_NumSv = 5;
    for (int i = 0; i < 5; ++i) {
        r.a_Constellation[i] = NMEA_CONST_GPS;
        r.a_SvNumber[i] = uint8_t(10 + i);
        r.a_Elevation[i] = int8_t(10 * i);
        r.a_Azimuth[i] = uint16_t(100 + i);
        r.a_Cn0[i] = uint8_t(30 + i);
        r.a_SignalCode[i] = i == 4 ? 20 : 0;
    }
    const std::vector<std::string> l = Lines(Encode(NMEA_MASK_GSV, r));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0] + "\r\n",
              WithChecksum("$GPGSV,2,1,05,10,00,100,30,11,10,101,31,12,20,102,32,13,30,103,33,"));
    EXPECT_EQ(l[1] + "\r\n", WithChecksum("$GPGSV,2,2,05,14,40,104,34,7"));
}

TEST(NmeaEncode, GsvSignalCharacters) {
    struct Row {
        uint32_t code;
        const char* text;
    };
    const Row rows[] = {{17, "1"}, {18, "3"},  {19, "5"},  {20, "7"},  {33, "1"}, {34, "3"},
                        {35, "1"}, {36, "3"},  {37, "0"},  {49, "1"},  {50, "3"}, {51, "5"},
                        {52, "7"}, {65, "1"},  {81, "1"},  {82, "2"},  {83, "3"}, {97, "7"},
                        {98, "1"}, {99, "2"},  {100, "3"}, {101, "5"}, {21, "0"}, {66, "0"},
                        {16, "0"}, {102, "0"}, {0, ""}};
    for (const Row& row : rows) {
        NmeaInputRecord r = {};
        r.a_Constellation[0] = NMEA_CONST_GPS;
        r.a_SvNumber[0] = 1;
        r.a_SignalCode[0] = row.code;
        const std::string line = Lines(Encode(NMEA_MASK_GSV, r))[0];
        EXPECT_EQ(line.substr(0, line.find('*')),
                  std::string("$GPGSV,1,1,01,01,00,000,,") + row.text)
            << row.code;
    }
}

TEST(NmeaEncode, SatelliteNumbering) {
    struct Row {
        uint32_t number, constellation;
        int32_t nmea;
    };
    const Row rows[] = {
        {40, NMEA_CONST_GPS, 8},     {32, NMEA_CONST_GPS, 32},    {3, NMEA_CONST_GLONASS, 67},
        {120, NMEA_CONST_SBAS, 33},  {193, NMEA_CONST_QZSS, 193}, {11, NMEA_CONST_GALILEO, 11},
        {30, NMEA_CONST_BEIDOU, 30}, {5, NMEA_CONST_NONE, 0},     {5, 7, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(Encode_Nmea_Id(r.number, r.constellation), r.nmea) << r.number;
    }
    struct Back {
        uint32_t nmea, constellation, number;
    };
    const Back back[] = {{1, NMEA_CONST_GPS, 1},
                         {32, NMEA_CONST_GPS, 32},
                         {33, NMEA_CONST_SBAS, 120},
                         {71, NMEA_CONST_SBAS, 158},
                         {72, NMEA_CONST_GLONASS, 8},
                         {88, NMEA_CONST_GLONASS, 24},
                         {193, NMEA_CONST_QZSS, 193},
                         {197, NMEA_CONST_QZSS, 197},
                         {0, 0, 0},
                         {89, 0, 0},
                         {198, 0, 0}};
    for (const Back& b : back) {
        uint32_t constellation = 99;
        EXPECT_EQ(Decode_Nmea_Id(b.nmea, &constellation), b.number) << b.nmea;
        EXPECT_EQ(constellation, b.constellation) << b.nmea;
    }
}

TEST(NmeaEncode, DateFieldsByYear) {
    struct Row {
        uint16_t year;
        const char* rmc;
        const char* zda;
    };
    const Row rows[] = {{2016, "290216", "29,02,2016"},
                        {1999, "290299", "29,02,1999"},
                        {2100, "290200", "29,02,2100"},
                        {1980, "290280", "29,02,1980"}};
    for (const Row& row : rows) {
        NmeaInputRecord r = ValidFix();
        r.v_Year = row.year;
        const std::vector<std::string> l = Lines(Encode(NMEA_MASK_RMC | NMEA_MASK_ZDA, r));
        EXPECT_NE(l[0].find(std::string(",") + row.rmc + ",,,A,V*"), std::string::npos) << l[0];
        EXPECT_NE(l[2].find(std::string("123456.789,") + row.zda + ",,*"), std::string::npos)
            << l[2];
    }
    NmeaInputRecord r = ValidFix();
    r.v_DateValid = 0;
    const std::vector<std::string> l = Lines(Encode(NMEA_MASK_RMC | NMEA_MASK_ZDA, r));
    EXPECT_NE(l[0].find(",123.4,,,,A,V*"), std::string::npos) << l[0];
    EXPECT_EQ(l[2] + "\r\n", WithChecksum("$GNZDA,123456.789,,,,,"));
}

TEST(NmeaEncode, MinutesThatRoundToSixtyCarryIntoTheDegrees) {
    struct Row {
        double lat, lon;
        const char* text;
    };
    const Row rows[] = {
        {48.9999999999, 10.0, "4900.000000,N,01000.000000,E,"},
        {-48.9999999999, -179.99999999999, "4900.000000,S,18000.000000,W,"},
        {0.5, 0.0, "0030.000000,N,00000.000000,E,"},
        {-0.0000001, 9.9999999999, "0000.000006,S,01000.000000,E,"},
        {89.9999995, -0.25, "8959.999970,N,00015.000000,W,"},
    };
    for (const Row& row : rows) {
        NmeaInputRecord r = ValidFix();
        r.v_Latitude = row.lat;
        r.v_Longitude = row.lon;
        const std::string gll = Lines(Encode(NMEA_MASK_GLL, r))[0];
        EXPECT_EQ(gll.substr(7, std::strlen(row.text)), row.text) << row.lat;
    }
}

TEST(NmeaEncode, OrderIsFixedWhateverTheMask) {
    const NmeaInputRecord r = ValidFix();
    std::vector<std::string> ids;
    for (const std::string& line : Lines(Encode(NMEA_MASK_ALL, r))) ids.push_back(Field0(line));
    const std::vector<std::string> expected = {
        "$GPGGA", "$GNGGA", "$GPGLL", "$GNGLL", "$GPGSA", "$GPGSA", "$GNGSA",
        "$GNGSA", "$GNGSA", "$GNGSA", "$GNGST", "$GPGSV", "$GLGSV", "$GAGSV",
        "$GPRMC", "$GNRMC", "$GPVTG", "$GNVTG", "$GNZCD", "$GNZDA", ""};
    EXPECT_EQ(ids, expected);
    std::vector<std::string> two;
    for (const std::string& line : Lines(Encode(0xFF00 | NMEA_MASK_ZDA | NMEA_MASK_GLL, r))) {
        two.push_back(Field0(line));
    }
    EXPECT_EQ(two, (std::vector<std::string>{"$GPGLL", "$GNGLL", "$GNZDA", ""}));
}

TEST(NmeaEncode, EmptyMasksWriteOnlyTheTerminator) {
    const NmeaInputRecord r = ValidFix();
    for (uint16_t mask : {0x0000, 0x0200, 0xFE00}) {
        char buf[16];
        std::memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(GNM_GNSS_Encode_NMEA(sizeof(buf), buf, mask, &r), 0u) << mask;
        EXPECT_EQ(buf[0], '\0');
        EXPECT_EQ(buf[1], 'x');
    }
}

TEST(NmeaEncode, NullArgumentsAndTinyBuffersWriteNothing) {
    const NmeaInputRecord r = ValidFix();
    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(GNM_GNSS_Encode_NMEA(3, buf, NMEA_MASK_ALL, &r), 0u);
    EXPECT_EQ(GNM_GNSS_Encode_NMEA(0, buf, NMEA_MASK_ALL, &r), 0u);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(GNM_GNSS_Encode_NMEA(100, nullptr, NMEA_MASK_ALL, &r), 0u);
    EXPECT_EQ(GNM_GNSS_Encode_NMEA(8, buf, NMEA_MASK_ALL, nullptr), 0u);
    EXPECT_EQ(buf[0], '\0');
}

// Whatever the size, the text is the longest run of whole sentences of the full block that
// fits with its terminator, closed by the empty line when that fits too, and nothing is written
// past the buffer.
TEST(NmeaEncode, ShortBuffersHoldWholeSentencesOnly) {
    const NmeaInputRecord r = ValidFix();
    const std::string full = Encode(NMEA_MASK_ALL, r);
    ASSERT_GT(full.size(), 1000u);
    std::vector<size_t> ends = {0};  // offsets just past each sentence
    for (size_t p = full.find("\r\n"); p + 2 < full.size(); p = full.find("\r\n", p + 2)) {
        ends.push_back(p + 2);
    }
    ASSERT_EQ(full.substr(ends.back()), "\r\n");
    for (uint32_t size = 4; size <= full.size() + 3; ++size) {
        std::vector<char> buf(size + 8, '\x7F');
        const uint32_t count =
            GNM_GNSS_Encode_NMEA(static_cast<uint16_t>(size), buf.data(), NMEA_MASK_ALL, &r);
        ASSERT_LT(count, size);
        ASSERT_EQ(buf[count], '\0');
        size_t whole = 0;
        for (size_t e : ends) {
            if (e + 1 <= size) whole = e;
        }
        std::string expected = full.substr(0, whole);
        if (whole > 0 && whole + 3 <= size) expected += "\r\n";
        ASSERT_EQ(std::string(buf.data(), count), expected) << size;
        for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x7F') << size;
    }
}

TEST(NmeaEncode, RatesWriteEveryRthCall) {
    const NmeaInputRecord r = ValidFix();
    std::memset(NMEA_orc, 0, sizeof(NMEA_orc));
    int16_t rates[NMEA_SENTENCE_TYPES] = {2, 0, 0, 0, 0, 0, 0, 0, 3};  // GGA, ZDA
    std::vector<std::string> calls;
    for (int i = 0; i < 6; ++i) {
        char mem[2048];
        cyc_buf b;
        buffer_allocate_memory(&b, mem);
        buffer_initialise(&b, sizeof(mem));
        GNM_NMEA_Encode(&b, rates, &r);
        std::string ids;
        for (const std::string& line : Lines(std::string(mem, b.pWrite - b.pStart))) {
            ids += Field0(line) + " ";
        }
        calls.push_back(ids);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"", "$GPGGA $GNGGA  ", "$GNZDA  ", "$GPGGA $GNGGA  ",
                                               "", "$GPGGA $GNGGA $GNZDA  "}));
    std::memset(NMEA_orc, 0, sizeof(NMEA_orc));
}

TEST(NmeaEncode, KnotsUseTheReceiversFactor) {
    NmeaInputRecord r = ValidFix();
    r.v_Speed = 1.0f;
    EXPECT_NE(Lines(Encode(NMEA_MASK_VTG, r))[0].find(",1.943,N,3.600,K,"), std::string::npos);
    r.v_Speed = 100.0f;
    EXPECT_NE(Lines(Encode(NMEA_MASK_VTG, r))[0].find(",194.280,N,360.000,K,"), std::string::npos);
}

// ---- Printers ----

template <typename Fn>
std::string Print(Fn fn) {
    char mem[64];
    cyc_buf b;
    buffer_allocate_memory(&b, mem);
    buffer_initialise(&b, sizeof(mem));
    fn(&b);
    return std::string(mem, b.pWrite - b.pStart);
}

TEST(NmeaPrinters, IntegerFormats) {
    struct Row {
        void (*fn)(cyc_buf*, int64_t);
        int64_t value;
        const char* text;
    };
    const Row rows[] = {
        {GNM_sprintf_1d, 0, "0"},
        {GNM_sprintf_1d, 4294967295ll, "4294967295"},
        {GNM_sprintf_1d, 4000000000ll, "4000000000"},
        {GNM_sprintf_1d, 3999999999ll, "3999999999"},
        {GNM_sprintf_1d, 1000000000ll, "1000000000"},
        {GNM_sprintf_1d, 999999999ll, "999999999"},
        {GNM_sprintf_1d, -2147483648ll, "-2147483648"},
        {GNM_sprintf_1d, 909090909ll, "909090909"},
        {GNM_sprintf_02d, 5, "05"},
        {GNM_sprintf_02d, 99, "99"},
        {GNM_sprintf_02d, 123, "123"},
        {GNM_sprintf_02d, -4, "-4"},
        {GNM_sprintf_02d, -45, "-45"},
        {GNM_sprintf_03d, 7, "007"},
        {GNM_sprintf_03d, 1234, "1234"},
        {GNM_sprintf_03d, -5, "-05"},
        {GNM_sprintf_03d, -123, "-123"},
        {GNM_sprintf_3f1, 5, "0.5"},
        {GNM_sprintf_3f1, -5, "-0.5"},
        {GNM_sprintf_3f1, 1234, "123.4"},
        {GNM_sprintf_4f2, 125, "1.25"},
        {GNM_sprintf_4f2, 0, "0.00"},
        {GNM_sprintf_5f3, 12345, "12.345"},
        {GNM_sprintf_5f3, 5, "0.005"},
        {GNM_sprintf_5f3, -46900, "-46.900"},
        {GNM_sprintf_8f6, 7038000, "7.038000"},
        {GNM_sprintf_8f6, 59999999, "59.999999"},
        {GNM_sprintf_8f1, 5, "     0.5"},
        {GNM_sprintf_8f1, -1234, "  -123.4"},
        {GNM_sprintf_8f1, 123456789, "12345678.9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Print([&](cyc_buf* b) { row.fn(b, row.value); }), row.text) << row.value;
    }
}

TEST(NmeaPrinters, HexAndCharacters) {
    const uint32_t values[] = {0, 0x49, 0xFF, 0x100, 0xABCDEF};
    const char* texts[] = {"00", "49", "FF", "100", "ABCDEF"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Print([&](cyc_buf* b) { GNM_sprintf_02x(b, values[i]); }), texts[i]);
    }
    EXPECT_EQ(Print([](cyc_buf* b) {
                  GNM_sprintf_c(b, 'A');
                  GNM_sprintf_cc(b, ',', 3);
                  GNM_sprintf_str(b, "xyz");
                  GNM_sprintf_comma(b);
                  GNM_sprintf_crlf(b);
              }),
              "A,,,xyz,\r\n");
}

TEST(NmeaPrinters, AccuracyValues) {
    struct Row {
        float value;
        const char* text;
    };
    const Row rows[] = {{10000.0f, ""},     {9999.0f, ""},     {9998.6f, "9999"}, {12.4f, "12"},
                        {9.95f, "10"},      {9.9f, "9.9"},     {1.0f, "1.0"},     {0.99f, "0.99"},
                        {0.5f, "0.50"},     {0.099f, "0.099"}, {0.0f, "0.000"},   {-2.0f, "-2.000"},
                        {std::nanf(""), ""}};
    for (const Row& row : rows) {
        EXPECT_EQ(Print([&](cyc_buf* b) { GNM_sprintf_AccEst(b, row.value); }), row.text)
            << row.value;
    }
}

TEST(NmeaPrinters, DilutionAndTimeFields) {
    EXPECT_EQ(Print([](cyc_buf* b) { sprintf_DOP(b, 1.254f); }), "1.25");
    EXPECT_EQ(Print([](cyc_buf* b) { sprintf_DOP(b, 1.255f); }), "1.26");
    EXPECT_EQ(Print([](cyc_buf* b) { sprintf_DOP(b, 99.0f); }), "");
    EXPECT_EQ(Print([](cyc_buf* b) { sprintf_HHMMSS(b, true, 1, 2, 3, 4); }), "010203.004,");
    EXPECT_EQ(Print([](cyc_buf* b) { sprintf_HHMMSS(b, false, 1, 2, 3, 4); }), ",");
}

TEST(NmeaPrinters, ChecksumTurnsSpacesIntoZeros) {
    char mem[64];
    cyc_buf b;
    buffer_allocate_memory(&b, mem);
    buffer_initialise(&b, sizeof(mem));
    char* dollar = b.pWrite;
    GNM_sprintf_str(&b, "$GPXYZ,");
    GNM_sprintf_8f1(&b, 5);
    NMEA_Add_checksum(&b, dollar);
    EXPECT_EQ(std::string(mem, b.pWrite - b.pStart), WithChecksum("$GPXYZ,000000.5"));
}

TEST(NmeaPrinters, ScaledRounding) {
    EXPECT_EQ(nintX_R4(0, 2.5f), 3);
    EXPECT_EQ(nintX_R4(0, -2.5f), -3);
    EXPECT_EQ(nint_R4(0.49f), 0);
    EXPECT_EQ(nintX_R8(6, 7.038), 7038000);
    EXPECT_EQ(nint_R8(-0.5), -1);
    EXPECT_EQ(intX_R4(0, -1.9f), -1);
    EXPECT_EQ(intX_R8(3, 1.9999), 1999);
    EXPECT_EQ(nintX_R8(0, 1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(nintX_R4(3, -1e30f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(nintX_R8(0, std::nan("")), 0);
    EXPECT_EQ(intX_R4(0, std::nanf("")), 0);
    EXPECT_EQ(R8_1eX[16], 1e16);
    EXPECT_EQ(R4_1eX[3], 1000.0f);
}

// ---- Cyclic buffer ----

TEST(CycBuf, WritesWrapAndReadsFollow) {
    char mem[8];
    cyc_buf b;
    buffer_allocate_memory(&b, mem);
    buffer_initialise(&b, sizeof(mem));
    EXPECT_TRUE(pBuffer_isEmpty(&b));
    EXPECT_EQ(pBuffer_CountFree(&b), 8u);
    pBuffer_PutString(&b, "ABCDE");
    EXPECT_EQ(pBuffer_CountFree(&b), 3u);
    EXPECT_EQ(pBuffer_peekchar(&b), 'A');
    EXPECT_EQ(pBuffer_getchar(&b), 'A');
    EXPECT_EQ(pBuffer_getchar(&b), 'B');
    EXPECT_EQ(pBuffer_CountFree(&b), 5u);
    pBuffer_PutString(&b, "FGHIJ");  // wraps over the start
    EXPECT_EQ(std::string(mem, 8), "IJCDEFGH");
    EXPECT_EQ(b.pWrite, mem + 2);
    EXPECT_EQ(pBuffer_CountFree(&b), 8u);  // read and write positions meet
    pBuffer_flush(&b);
    EXPECT_TRUE(pBuffer_isEmpty(&b));
}

TEST(CycBuf, BlockMoveCopiesInTwoPiecesAndNeverMoreThanTheBuffer) {
    char mem[8];
    std::memset(mem, '.', sizeof(mem));
    cyc_buf b;
    buffer_allocate_memory(&b, mem);
    buffer_initialise(&b, sizeof(mem));
    pBuffer_PutString(&b, "12345");
    pBuffer_BlockMove(&b, "abcdef", 6);
    EXPECT_EQ(std::string(mem, 8), "def45abc");
    EXPECT_EQ(b.pWrite, mem + 3);
    char big[32];
    std::memset(big, 'z', sizeof(big));
    pBuffer_BlockMove(&b, big, sizeof(big));
    EXPECT_EQ(std::string(mem, 8), "zzzzzzzz");
    EXPECT_EQ(b.pWrite, mem + 3);
}

}  // namespace
