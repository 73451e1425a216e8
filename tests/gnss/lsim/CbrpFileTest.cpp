// The file of the cell-ID database: the built-in countries of a first start, the records that
// loading takes, skips or refuses, what a restart keeps, and where records are written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CbrpFixture.h"

namespace {

using namespace cbrptest;

// Record 1 of a new file: MCC 404 with its built-in position and flag.
const Bytes kMcc404 = {0xf7, 0x12, 0x1e, 0x00, 0x8f, 0x3d, 0x38, 0x00, 0x01, 0x00,
                       0x00, 0x00, 0x94, 0x01, 0x00, 0x00, 0,    0,    0,    0,
                       0,    0,    0,    0,    0,    0,    0,    0};

TEST_F(CbrpTest, FirstStartWritesTheBuiltInCountriesAndTheyReachTheDiskAtOnce) {
    ASSERT_EQ(0, Init());
    // Still open: every record is on the disk already.
    ASSERT_EQ(kBuiltIn * kRec, readFile().size());
    EXPECT_EQ(kMcc404, recordOf(1));
    EXPECT_EQ(Record(4157202, -4853438, 1, 0, 310, 0), recordOf(4));
    EXPECT_EQ(Record(4157202, -4853438, 1, 0, 316, 0), recordOf(10));
    EXPECT_EQ(Record(3447604, 5941571, 1, 0, 450, 0), recordOf(11));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_DEBUG, "cbrp_Init: Creating new file."));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_INFO, "Arvex CBRP version 1.2"));
}

TEST_F(CbrpTest, DirectoryIsMadeSoThatItsOwnerCanCreateTheFile) {
    const std::string dir = m_dir + "/nv";
    const CbrpInitParams p{dir.c_str(), 0};
    ASSERT_EQ(0, cbrp_Init(&p));
    struct stat st;
    ASSERT_EQ(0, stat(dir.c_str(), &st));
    EXPECT_EQ(0770u, st.st_mode & 07777u);
    EXPECT_EQ(0, access((dir + "/GNSSCbrp.bin").c_str(), F_OK));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_DEBUG, "cbrp03_11CheckNVDir Folder created : " + dir));
    cbrp_DeInit();
    ASSERT_EQ(0, cbrp_Init(&p));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_DEBUG, "cbrp03_11CheckNVDir Folder Already exists : " + dir));
}

TEST_F(CbrpTest, FileOf57BytesLoadsTwoRecords) {
    writeFile({Record(kLat, kLon, 2, CBRP_CELL_GSM, 262, 1, 10, 20),
               Record(kLat + 9, kLon, 3, CBRP_CELL_GSM, 262, 1, 10, 21)},
              1);
    ASSERT_EQ(0, Init());
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_INFO, "cbrp_SizeofFile = 57, NumOfRecords = 2"));
    const Answer a = Get(CBRP_CELL_GSM, Gsm(262, 1, 10, 20));
    const Answer b = Get(CBRP_CELL_GSM, Gsm(262, 1, 10, 21));
    ASSERT_EQ(0, a.result);
    ASSERT_EQ(0, b.result);
    EXPECT_EQ(2, a.pos.v_NumUpdates);
    EXPECT_EQ(kLat + 9, b.pos.v_Latitude);
    EXPECT_EQ(3, b.pos.v_NumUpdates);
}

TEST_F(CbrpTest, RecordsTakenSkippedOrRefused) {
    enum Outcome { kTaken, kSkipped, kRefused };
    struct Case {
        const char* what;
        Bytes rec;
        uint32_t type;
        CbrpCellKey key;
        Outcome outcome;
    } cases[] = {
        {"GSM", Record(kLat, kLon, 4, 1, 262, 1, 10, 0xFFFF), 1, Gsm(262, 1, 10, 0xFFFF), kTaken},
        {"count 0xFFFF", Record(kLat, kLon, 0xFFFF, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20),
         kSkipped},
        {"count 0", Record(kLat, kLon, 0, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20), kRefused},
        {"LTE physical id 503", Record(kLat, kLon, 1, 3, 262, 1, 0xFFFF, 0x7000001, 503), 3,
         Lte(262, 1, 0x7000001, 503, 0xFFFF), kTaken},
        {"LTE physical id 504", Record(kLat, kLon, 1, 3, 262, 1, 5, 6, 504), 3,
         Lte(262, 1, 6, 504, 5), kRefused},
        {"LTE TAC 0x10000", Record(kLat, kLon, 1, 3, 262, 1, 0x10000, 6, 7), 3,
         Lte(262, 1, 6, 7, 0), kRefused},
        {"GSM cell id 0x10000", Record(kLat, kLon, 1, 1, 262, 1, 10, 0x10000), 1,
         Gsm(262, 1, 10, 0), kRefused},
        {"GSM physical id 1", Record(kLat, kLon, 1, 1, 262, 1, 10, 20, 1), 1, Gsm(262, 1, 10, 20),
         kRefused},
        {"WCDMA", Record(kLat, kLon, 1, 2, 262, 999, 10, 0x0FFFFFFF), 2,
         Wcdma(262, 999, 10, 0x0FFFFFFF), kTaken},
        {"WCDMA physical id 1", Record(kLat, kLon, 1, 2, 262, 1, 10, 20, 1), 2,
         Wcdma(262, 1, 10, 20), kRefused},
        {"type 4", Record(kLat, kLon, 1, 4, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20), kRefused},
        {"MCC 1000", Record(kLat, kLon, 1, 1, 1000, 1, 10, 20), 1, Gsm(1000, 1, 10, 20), kRefused},
        {"MNC 1000", Record(kLat, kLon, 1, 1, 262, 1000, 10, 20), 1, Gsm(262, 1000, 10, 20),
         kRefused},
        {"latitude -8388607", Record(-8388607, 8388607, 1, 1, 262, 1, 10, 20), 1,
         Gsm(262, 1, 10, 20), kTaken},
        {"latitude 8388608", Record(8388608, kLon, 1, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20),
         kSkipped},
        {"latitude -8388608", Record(-8388608, kLon, 1, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20),
         kSkipped},
        {"latitude INT_MIN", Record(INT_MIN, kLon, 1, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20),
         kSkipped},
        {"longitude -8388609", Record(kLat, -8388609, 1, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20),
         kSkipped},
        {"longitude 8388608", Record(kLat, 8388608, 1, 1, 262, 1, 10, 20), 1, Gsm(262, 1, 10, 20),
         kSkipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cbrp_DeInit();
        // A country's record after it keeps record 1 from being taken by a new node.
        writeFile({c.rec, Record(0, 0, 0, 0, 208, 0)});
        traces.clear();
        ASSERT_EQ(0, Init());
        const Answer a = Get(c.type, c.key);
        const bool refusedLog = loggedAt(
            LBS_OSA_SEV_WARNING, "cbrp03_04StoreRecFromFileInDB: NOT Stored, data invalid! ");
        if (c.outcome == kTaken) {
            ASSERT_EQ(0, a.result);
            EXPECT_EQ(Record(a.pos.v_Latitude, a.pos.v_Longitude, a.pos.v_NumUpdates, 0, 0, 0),
                      Record(int32_t(LoadLe(c.rec, 0, 4)), int32_t(LoadLe(c.rec, 4, 4)),
                             uint16_t(LoadLe(c.rec, 8, 2)), 0, 0, 0));
            EXPECT_FALSE(refusedLog);
        } else {
            EXPECT_EQ(1, a.result);
            EXPECT_EQ(c.outcome == kRefused, refusedLog);
            // The record's place is left as it was until a node takes its number.
            EXPECT_EQ(c.rec, recordOf(1));
        }
    }
}

TEST_F(CbrpTest, CellStoredThreeTimesReloadsWithCountThreeAndItsAverage) {
    ASSERT_EQ(0, Init());
    const CbrpCellKey key = Wcdma(262, 7, 300, 0x00ABCDEF);
    for (int32_t d : {0, 1000, 3000})
        ASSERT_EQ(0, Put(0, CBRP_CELL_WCDMA, key, Pos(kLat + d, kLon - d)));
    const Answer before = Get(CBRP_CELL_WCDMA, key);
    ASSERT_EQ(3, before.pos.v_NumUpdates);
    const size_t size = readFile().size();
    ASSERT_EQ(0, Restart());
    const Answer after = Get(CBRP_CELL_WCDMA, key);
    ASSERT_EQ(0, after.result);
    EXPECT_EQ(3, after.pos.v_NumUpdates);
    EXPECT_EQ(before.pos.v_Latitude, after.pos.v_Latitude);
    EXPECT_EQ(before.pos.v_Longitude, after.pos.v_Longitude);
    EXPECT_EQ(size, readFile().size());
}

TEST_F(CbrpTest, SaturatedCellIsAveragedIn64BitsAndReloadsWith65534) {
    const int32_t lat = 8000000;
    writeFile({Record(lat, kLon, 65534, CBRP_CELL_GSM, 262, 1, 10, 20)});
    ASSERT_EQ(0, Init());
    const CbrpCellKey key = Gsm(262, 1, 10, 20);
    ASSERT_EQ(65534, Get(CBRP_CELL_GSM, key).pos.v_NumUpdates);
    // About 19 km away: averaged with weight 65535.
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(lat + 16000, kLon + 100)));
    Answer a = Get(CBRP_CELL_GSM, key);
    EXPECT_EQ(0xFFFF, a.pos.v_NumUpdates);
    EXPECT_EQ(int32_t((65535LL * lat + lat + 16000) / 65536), a.pos.v_Latitude);
    EXPECT_EQ(int32_t((65535LL * kLon + kLon + 100) / 65536), a.pos.v_Longitude);
    const Bytes rec = recordOf(1);
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(65534u, LoadLe(rec, 8, 2)) << "0xFFFF would be skipped at the next start";
    // It stops there.
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(lat, kLon)));
    EXPECT_EQ(0xFFFF, Get(CBRP_CELL_GSM, key).pos.v_NumUpdates);

    ASSERT_EQ(0, Restart());
    a = Get(CBRP_CELL_GSM, key);
    ASSERT_EQ(0, a.result);
    EXPECT_EQ(65534, a.pos.v_NumUpdates);
}

TEST_F(CbrpTest, CellOfNetwork0SurvivesRestartsWithoutTouchingItsCountry) {
    ASSERT_EQ(0, Init());
    const CbrpCellKey key = Gsm(262, 0, 10, 20);
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
    const size_t size = readFile().size();
    ASSERT_EQ((kBuiltIn + 3) * kRec, size);
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        ASSERT_EQ(0, Restart());
        const Answer a = Get(CBRP_CELL_GSM, key);
        ASSERT_EQ(0, a.result);
        EXPECT_EQ(kLat, a.pos.v_Latitude);
        EXPECT_EQ(1, a.pos.v_NumUpdates);
        EXPECT_EQ(1, Get(CBRP_CELL_GSM, Gsm(262, 5, 1, 1)).result) << "the country has no position";
        EXPECT_EQ(size, readFile().size());
        EXPECT_EQ(kBuiltIn + 3, g_CbrpDb.v_NumEntries);
    }
    // The cell's updates go on from its count.
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
    EXPECT_EQ(2, Get(CBRP_CELL_GSM, key).pos.v_NumUpdates);
}

// A lookup's result, uncertainty code, position and count in one value, for comparisons.
std::string Said(const Answer& a) {
    return std::to_string(a.result) + " code " + std::to_string(a.pos.v_UncertaintyCode) + " at " +
           std::to_string(a.pos.v_Latitude) + "," + std::to_string(a.pos.v_Longitude) + " count " +
           std::to_string(a.pos.v_NumUpdates);
}
std::string Said(int32_t result, uint8_t code = 0, int32_t lat = 0, int32_t lon = 0,
                 uint16_t count = 0) {
    Answer a{};
    a.result = result;
    if (result == 0) {
        a.pos.v_UncertaintyCode = code;
        a.pos.v_Latitude = lat;
        a.pos.v_Longitude = lon;
        a.pos.v_NumUpdates = count;
    }
    return Said(a);
}

int32_t MccRecNum(uint16_t mcc) {
    const CbrpMccNode* n = cbrp02_14GetMatchingMCCNode(mcc);
    return n == nullptr ? 0 : n->v_RecNum;
}
int32_t MncRecNum(uint16_t mcc, uint16_t mnc) {
    const CbrpMncNode* n = cbrp02_13GetMatchingMNCNode(cbrp02_14GetMatchingMCCNode(mcc), mnc);
    return n == nullptr ? 0 : n->v_RecNum;
}

TEST_F(CbrpTest, CellsNumberedBelowTheirCountryAndNetworkSurviveRestarts) {
    const int32_t max = int32_t(kBuiltIn) + 5;
    ASSERT_EQ(0, Init(max));
    // Countries 1-11, MNC 310/1 12, cells 1-4 13-16; cells 5 and 6 evict cells 1 and 2 and take
    // 13 and 14.
    for (uint16_t cid = 1; cid <= 6; ++cid)
        ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, Gsm(310, 1, 1, cid), Pos(kLat + cid, kLon)));
    // MCC 201 takes 15 from cell 3, its network 0 16 from cell 4, and the cell 13 from cell 5.
    const CbrpCellKey net0Cell = Gsm(201, 0, 10, 20);
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, net0Cell, Pos(kLat - 5, kLon + 5)));
    ASSERT_EQ(Record(kLat - 5, kLon + 5, 1, CBRP_CELL_GSM, 201, 0, 10, 20), recordOf(13));
    ASSERT_EQ(Record(0, 0, 0, 0, 201, 0), recordOf(15));
    ASSERT_EQ(Record(0, 0, 0, 0, 201, 0), recordOf(16));

    const CbrpCellKey cell6 = Gsm(310, 1, 1, 6), gone = Gsm(310, 1, 1, 1);
    const auto restarts = [&](const char* stage, const std::vector<std::string>& want,
                              const std::vector<int32_t>& numbers) {
        const Bytes file = readFile();
        ASSERT_EQ(16u * kRec, file.size());
        for (int restart = 1; restart <= 3; ++restart) {
            SCOPED_TRACE(std::string(stage) + ", restart " + std::to_string(restart));
            ASSERT_EQ(0, Restart(max));
            ASSERT_EQ(file.size(), readFile().size());
            EXPECT_TRUE(file == readFile()) << "nothing but the built-in countries is written";
            EXPECT_EQ(16u, g_CbrpDb.v_NumEntries);
            const std::vector<std::string> said = {
                Said(Get(CBRP_CELL_GSM, net0Cell)),
                Said(Get(CBRP_CELL_GSM, cell6)),
                Said(Get(CBRP_CELL_GSM, gone)),
                Said(Get(CBRP_CELL_GSM, Gsm(201, 0, 10, 21))),
                Said(Get(CBRP_CELL_LTE, Lte(201, 7, 1, 2, 3))),
            };
            EXPECT_EQ(want, said);
            EXPECT_EQ(numbers,
                      (std::vector<int32_t>{MccRecNum(201), MncRecNum(201, 0), MncRecNum(201, 7)}));
        }
    };
    const std::string builtIn310 = Said(0, 127, 4157202, -4853438);
    restarts("cell of network 0 first",
             {Said(0, 77, kLat - 5, kLon + 5, 1), Said(0, 77, kLat + 6, kLon, 1), builtIn310,
              Said(1), Said(1)},
             {15, 16, 0});

    // Network 201/7 takes 14 from cell 6 and its cell 13 from the cell of network 0: a cell, its
    // network, then its country.
    const CbrpCellKey net7Cell = Lte(201, 7, 0x1234567, 8, 9);
    ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, net7Cell, Pos(kLat + 70, kLon - 70)));
    ASSERT_EQ(Record(kLat + 70, kLon - 70, 1, CBRP_CELL_LTE, 201, 7, 9, 0x1234567, 8),
              recordOf(13));
    ASSERT_EQ(Record(0, 0, 0, 0, 201, 7), recordOf(14));
    restarts("cell and network before the country",
             {Said(1), builtIn310, builtIn310, Said(1), Said(1)}, {15, 16, 14});
    EXPECT_EQ(Said(0, 77, kLat + 70, kLon - 70, 1), Said(Get(CBRP_CELL_LTE, net7Cell)));
    // Its updates go on from its count, in its own record.
    ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, net7Cell, Pos(kLat + 70, kLon - 70)));
    EXPECT_EQ(Record(kLat + 70, kLon - 70, 2, CBRP_CELL_LTE, 201, 7, 9, 0x1234567, 8),
              recordOf(13));
    EXPECT_EQ(16u * kRec, readFile().size());
}

TEST_F(CbrpTest, ACountryItsNetworksAndCellsLoadAlikeInEveryRecordOrder) {
    // Of the two records of MNC 0, the first is the country's and the second network 0's.
    const Bytes cell0 = Record(kLat, kLon, 3, CBRP_CELL_GSM, 201, 0, 10, 20);
    const Bytes cell5 = Record(kLat + 50, kLon + 50, 2, CBRP_CELL_WCDMA, 201, 5, 11, 0x12345);
    const Bytes net5 = Record(kLat + 500, kLon - 500, 1, 0, 201, 5);
    const Bytes country = Record(kLat - 900, kLon + 900, 1, 0, 201, 0);
    const Bytes net0 = Record(kLat + 7000, kLon - 7000, 1, 0, 201, 0);
    const std::vector<std::string> want = {
        Said(0, 77, kLat, kLon, 3),           Said(0, 77, kLat + 50, kLon + 50, 2),
        Said(0, 125, kLat + 500, kLon - 500), Said(0, 125, kLat + 7000, kLon - 7000),
        Said(0, 127, kLat - 900, kLon + 900),
    };
    const Bytes* const all[] = {&cell0, &cell5, &net5, &country, &net0};
    std::vector<int> order = {0, 1, 2, 3, 4};
    int orders = 0;
    do {
        // The record number of a record in this order.
        const auto at = [&](const Bytes& r) {
            for (size_t i = 0; i < order.size(); ++i)
                if (all[order[i]] == &r) return int32_t(i) + 1;
            return 0;
        };
        if (at(net0) < at(country)) continue;
        ++orders;
        SCOPED_TRACE("cell0 " + std::to_string(at(cell0)) + " cell5 " + std::to_string(at(cell5)) +
                     " net5 " + std::to_string(at(net5)) + " country " +
                     std::to_string(at(country)));
        cbrp_DeInit();
        std::vector<Bytes> records;
        for (int i : order) records.push_back(*all[i]);
        writeFile(records);
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            ASSERT_EQ(0, start == 1 ? Init() : Restart());
            const Bytes file = readFile();
            // The built-in countries follow the five records; nothing else is written.
            ASSERT_EQ((5 + kBuiltIn) * kRec, file.size());
            EXPECT_EQ(records, (std::vector<Bytes>{recordOf(1), recordOf(2), recordOf(3),
                                                   recordOf(4), recordOf(5)}));
            EXPECT_EQ(kMcc404, recordOf(6));
            EXPECT_EQ(5 + kBuiltIn, g_CbrpDb.v_NumEntries);
            const std::vector<std::string> said = {
                Said(Get(CBRP_CELL_GSM, Gsm(201, 0, 10, 20))),
                Said(Get(CBRP_CELL_WCDMA, Wcdma(201, 5, 11, 0x12345))),
                Said(Get(CBRP_CELL_WCDMA, Wcdma(201, 5, 11, 1))),
                Said(Get(CBRP_CELL_GSM, Gsm(201, 0, 10, 21))),
                Said(Get(CBRP_CELL_LTE, Lte(201, 9, 1, 2, 3))),
            };
            EXPECT_EQ(want, said);
            EXPECT_EQ((std::vector<int32_t>{at(country), at(net0), at(net5)}),
                      (std::vector<int32_t>{MccRecNum(201), MncRecNum(201, 0), MncRecNum(201, 5)}));
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(60, orders);
}

TEST_F(CbrpTest, NodesACellRecordImpliesAreWrittenPastTheFilesEnd) {
    const Bytes cell = Record(kLat, kLon, 2, CBRP_CELL_WCDMA, 262, 5, 10, 0x123456);
    writeFile({cell});
    ASSERT_EQ(0, Init());
    EXPECT_EQ(cell, recordOf(1));
    EXPECT_EQ(Record(0, 0, 0, 0, 262, 0), recordOf(2));
    EXPECT_EQ(Record(0, 0, 0, 0, 262, 5), recordOf(3));
    EXPECT_EQ(kMcc404, recordOf(4));
    EXPECT_EQ((kBuiltIn + 3) * kRec, readFile().size());
    // A new cell takes the next number.
    ASSERT_EQ(0, Put(4, CBRP_CELL_WCDMA, Wcdma(262, 5, 10, 1), Pos(kLat, kLon)));
    EXPECT_EQ(Record(kLat, kLon, 1, CBRP_CELL_WCDMA, 262, 5, 10, 1), recordOf(kBuiltIn + 4));
}

TEST_F(CbrpTest, BuiltInCountryGetsItsPositionBackAndANetworkRecordAnswers) {
    writeFile({Record(100, 200, 1, 0, 404, 0), Record(0, 0, 0, 0, 262, 0),
               Record(kLat, kLon, 1, 0, 262, 3)});
    ASSERT_EQ(0, Init());
    EXPECT_EQ(kMcc404, recordOf(1));
    Answer a = Get(CBRP_CELL_GSM, Gsm(404, 9, 1, 1));
    ASSERT_EQ(0, a.result);
    EXPECT_EQ(1970935, a.pos.v_Latitude);
    EXPECT_EQ(127, a.pos.v_UncertaintyCode);

    a = Get(CBRP_CELL_LTE, Lte(262, 3, 1, 2, 3));
    ASSERT_EQ(0, a.result);
    EXPECT_EQ(kLat, a.pos.v_Latitude);
    EXPECT_EQ(kLon, a.pos.v_Longitude);
    EXPECT_EQ(125, a.pos.v_UncertaintyCode);
    EXPECT_EQ(67, a.pos.v_Confidence);
    EXPECT_EQ(1, Get(CBRP_CELL_LTE, Lte(262, 4, 1, 2, 3)).result);
    EXPECT_EQ(kBuiltIn + 2, g_CbrpDb.v_NumEntries);
}

// Makes every further open of this process fail with EMFILE while it lives.
class NoDescriptorLeft {
public:
    NoDescriptorLeft() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowest);
        rlimit none = m_saved;
        none.rlim_cur = rlim_t(lowest);
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoDescriptorLeft() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

private:
    rlimit m_saved{};
};

// A start that can neither open nor create the file works in memory, and each later write tries
// again to create it. What the start found in the file's place (something that is not a regular
// file) is said once, at the start; a failure with nothing there is said at each try.
TEST_F(CbrpTest, EveryWriteTriesAgainToCreateTheFile) {
    enum Kind { kDirectory, kFifo, kNoDescriptor };
    const struct {
        const char* what;
        Kind kind;
        bool saidAtEachTry;
    } cases[] = {
        {"a directory in the file's place", kDirectory, false},
        {"a FIFO in the file's place", kFifo, false},
        {"no descriptor left", kNoDescriptor, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cbrp_DeInit();
        std::filesystem::remove_all(file());
        if (c.kind == kDirectory) {
            ASSERT_EQ(0, mkdir(file().c_str(), 0700));
        } else if (c.kind == kFifo) {
            ASSERT_EQ(0, mkfifo(file().c_str(), 0600));
        }
        traces.clear();
        const CbrpCellKey key = Gsm(262, 1, 10, 20);
        {
            std::unique_ptr<NoDescriptorLeft> limit;
            if (c.kind == kNoDescriptor) limit = std::make_unique<NoDescriptorLeft>();
            EXPECT_EQ(3, Init());
            ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
        }
        EXPECT_EQ(0, Get(CBRP_CELL_GSM, key).result) << "kept in memory";
        EXPECT_EQ(1u, count("cbrp_Init: Creating new file."));
        if (c.saidAtEachTry) {
            // The 11 countries at the start, then the country, network and cell of the update.
            EXPECT_EQ(14u, count("cbrp03_06WriteNodeInFile: Creating new file."));
            EXPECT_EQ(14u, count("cbrp03_06WriteNodeInFile: Create File failed."));
        } else {
            EXPECT_EQ(0u, count("cbrp03_06WriteNodeInFile: Creating new file."));
            EXPECT_EQ(0u, count("cbrp03_06WriteNodeInFile: Create File failed."));
        }

        if (c.kind != kNoDescriptor) {
            ASSERT_EQ(0, remove(file().c_str()));
        }
        traces.clear();
        ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
        EXPECT_EQ(1u, count("cbrp03_06WriteNodeInFile: Creating new file."));
        EXPECT_EQ(0u, count("cbrp03_06WriteNodeInFile: Create File failed."));
        // Countries 1-11, MCC 262 12, MNC 1 13, the cell 14.
        EXPECT_EQ(Record(kLat, kLon, 2, CBRP_CELL_GSM, 262, 1, 10, 20), recordOf(14));
        EXPECT_EQ(14u * kRec, readFile().size());
    }
}

// Appends records to the file that a first start wrote (the built-in countries, records 1 to 11).
void AppendToFile(const std::string& path, const std::vector<Bytes>& records) {
    FILE* f = fopen(path.c_str(), "ab");
    ASSERT_NE(nullptr, f);
    for (const Bytes& r : records) ASSERT_EQ(r.size(), fwrite(r.data(), 1, r.size(), f));
    fclose(f);
}

TEST_F(CbrpTest, AWriteAfterAFailedStartKeepsTheCellsTheFileHolds) {
    ASSERT_EQ(0, Init());
    const CbrpCellKey learned = Gsm(262, 1, 10, 20);
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, learned, Pos(kLat, kLon)));
    // Countries 1-11, MCC 262 12, MNC 1 13, the cell 14.
    const Bytes learnedRec = Record(kLat, kLon, 1, CBRP_CELL_GSM, 262, 1, 10, 20);
    ASSERT_EQ(learnedRec, recordOf(14));
    cbrp_DeInit();

    // One start whose opens fail (a directory in the file's place), then the file is back.
    const std::string aside = m_dir + "/aside";
    ASSERT_EQ(0, rename(file().c_str(), aside.c_str()));
    ASSERT_EQ(0, mkdir(file().c_str(), 0700));
    ASSERT_EQ(3, Init());
    ASSERT_EQ(0, rmdir(file().c_str()));
    ASSERT_EQ(0, rename(aside.c_str(), file().c_str()));

    // A fix for another country.
    const CbrpCellKey other = Lte(208, 10, 0x1234567, 5, 6);
    ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, other, Pos(kLat - 100, kLon + 100)));
    EXPECT_EQ(learnedRec, recordOf(14)) << "the learned cell's record is left as it was";
    for (int start = 0; start <= 1; ++start) {
        SCOPED_TRACE(start == 0 ? "before a restart" : "after a restart");
        if (start == 1) {
            ASSERT_EQ(0, Restart());
        }
        EXPECT_EQ(Said(0, 77, kLat, kLon, 1), Said(Get(CBRP_CELL_GSM, learned)));
        EXPECT_EQ(Said(0, 77, kLat - 100, kLon + 100, 1), Said(Get(CBRP_CELL_LTE, other)));
    }
}

TEST_F(CbrpTest, ASecondRecordOfACellIsMergedOnceAndRestartsKeepItsCount) {
    ASSERT_EQ(0, Init());
    cbrp_DeInit();
    // MCC 262 12, MNC 1 13, cell x 14 (count 3), cell y 15, a second record of x 16 (count 2).
    const Bytes x1 = Record(kLat, kLon, 3, CBRP_CELL_GSM, 262, 1, 10, 20);
    const Bytes x2 = Record(kLat + 2000, kLon - 2000, 2, CBRP_CELL_GSM, 262, 1, 10, 20);
    AppendToFile(file(), {Record(0, 0, 0, 0, 262, 0), Record(0, 0, 0, 0, 262, 1), x1,
                          Record(kLat + 9, kLon, 2, CBRP_CELL_GSM, 262, 1, 10, 21), x2});
    const CbrpCellKey x = Gsm(262, 1, 10, 20), y = Gsm(262, 1, 10, 21);
    ASSERT_EQ(0, Init());
    Answer merged = Get(CBRP_CELL_GSM, x);
    ASSERT_EQ(5, merged.pos.v_NumUpdates);
    // The merged cell is written at its first record; the second is marked to be skipped.
    EXPECT_EQ(
        Record(merged.pos.v_Latitude, merged.pos.v_Longitude, 5, CBRP_CELL_GSM, 262, 1, 10, 20),
        recordOf(14));
    EXPECT_EQ(0xFFFFu, LoadLe(recordOf(16), 8, 2));
    const size_t size = readFile().size();

    // Restarts, some after one update from source 0 a little further north each time.
    const bool updateBefore[] = {false, false, true, true, false, true};
    uint16_t count = 5;
    int32_t north = 0;
    for (size_t i = 0; i < sizeof updateBefore; ++i) {
        SCOPED_TRACE("restart " + std::to_string(i + 1));
        if (updateBefore[i]) {
            north += 300;
            ASSERT_EQ(0, Put(0, CBRP_CELL_GSM, x, Pos(kLat + north, kLon)));
            ++count;
        }
        const Answer before = Get(CBRP_CELL_GSM, x);
        ASSERT_EQ(count, before.pos.v_NumUpdates);
        ASSERT_EQ(0, Restart());
        EXPECT_EQ(Said(before), Said(Get(CBRP_CELL_GSM, x)));
        EXPECT_EQ(Said(0, 77, kLat + 9, kLon, 2), Said(Get(CBRP_CELL_GSM, y)));
        EXPECT_EQ(size, readFile().size());
    }
}

TEST_F(CbrpTest, AtCapacityACellLoadedFromItsRecordKeepsThatRecordsNumber) {
    ASSERT_EQ(0, Init());
    cbrp_DeInit();
    // MCC 262 12, MNC 1 13, cells a 14 (count 1), b 15 (2), c 16 (3) and d 17 (5): with room for
    // 16 nodes, d evicts a as the file loads.
    const CbrpCellKey a = Gsm(262, 1, 10, 1), b = Gsm(262, 1, 10, 2), c = Gsm(262, 1, 10, 3),
                      d = Gsm(262, 1, 10, 4);
    const Bytes aRec = Record(kLat + 1, kLon, 1, CBRP_CELL_GSM, 262, 1, 10, 1);
    AppendToFile(file(), {Record(0, 0, 0, 0, 262, 0), Record(0, 0, 0, 0, 262, 1), aRec,
                          Record(kLat + 2, kLon, 2, CBRP_CELL_GSM, 262, 1, 10, 2),
                          Record(kLat + 3, kLon, 3, CBRP_CELL_GSM, 262, 1, 10, 3),
                          Record(kLat + 4, kLon, 5, CBRP_CELL_GSM, 262, 1, 10, 4)});
    const int32_t max = int32_t(kBuiltIn) + 5;
    const auto said = [&] {
        return std::vector<std::string>{Said(Get(CBRP_CELL_GSM, a)), Said(Get(CBRP_CELL_GSM, b)),
                                        Said(Get(CBRP_CELL_GSM, c)), Said(Get(CBRP_CELL_GSM, d))};
    };
    ASSERT_EQ(0, Init(max));
    const std::vector<std::string> loaded = {Said(1), Said(0, 77, kLat + 2, kLon, 2),
                                             Said(0, 77, kLat + 3, kLon, 3),
                                             Said(0, 77, kLat + 4, kLon, 5)};
    EXPECT_EQ(loaded, said());
    ASSERT_EQ(0, Restart(max));
    EXPECT_EQ(loaded, said()) << "a restart with no update changes nothing";

    ASSERT_EQ(0, Put(0, CBRP_CELL_GSM, d, Pos(kLat + 4, kLon)));
    EXPECT_EQ(Record(kLat + 4, kLon, 6, CBRP_CELL_GSM, 262, 1, 10, 4), recordOf(17));
    EXPECT_EQ(aRec, recordOf(14)) << "the evicted cell's record is not overwritten";
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        ASSERT_EQ(0, Restart(max));
        EXPECT_EQ(Said(0, 77, kLat + 4, kLon, 6), Said(Get(CBRP_CELL_GSM, d)));
        EXPECT_EQ(16u, g_CbrpDb.v_NumEntries);
    }
}

TEST_F(CbrpTest, ALinkInTheFilesPlaceIsLeftAloneAndTheDatabaseWorksInMemory) {
    const std::string target = m_dir + "/target";
    const Bytes held = Record(kLat, kLon, 4, CBRP_CELL_GSM, 262, 1, 10, 20);
    const struct {
        const char* what;
        bool targetExists;
    } cases[] = {{"link to a file", true}, {"dangling link", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cbrp_DeInit();
        unlink(target.c_str());
        unlink(file().c_str());
        if (c.targetExists) AppendToFile(target, {held});
        ASSERT_EQ(0, symlink(target.c_str(), file().c_str()));
        traces.clear();

        EXPECT_EQ(3, Init());
        const CbrpCellKey key = Gsm(208, 1, 10, 20);
        ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
        EXPECT_EQ(Said(0, 77, kLat, kLon, 1), Said(Get(CBRP_CELL_GSM, key))) << "kept in memory";
        EXPECT_EQ(1, Get(CBRP_CELL_GSM, Gsm(262, 1, 10, 20)).result) << "nothing read through it";
        EXPECT_EQ(3, Restart());

        char to[512] = {};
        ASSERT_GT(readlink(file().c_str(), to, sizeof to - 1), 0) << "still a link";
        EXPECT_EQ(target, std::string(to));
        struct stat st;
        if (c.targetExists) {
            FILE* f = fopen(target.c_str(), "rb");
            ASSERT_NE(nullptr, f);
            Bytes now(64, 0);
            now.resize(fread(now.data(), 1, now.size(), f));
            fclose(f);
            EXPECT_EQ(held, now);
        } else {
            EXPECT_NE(0, lstat(target.c_str(), &st)) << "nothing made at the link's target";
        }
        EXPECT_EQ(2u, count("cbrp_Init: Not opening a link: " + file()))
            << "one for each of the two starts";
        // Neither the start's writes nor the update's try to make the file aloud.
        for (const char* quiet :
             {"cbrp_Init: Creating new file.", "cbrp03_06WriteNodeInFile: Creating new file.",
              "cbrp03_06WriteNodeInFile: Create File failed."})
            EXPECT_EQ(0u, count(quiet)) << quiet;
    }
}

}  // namespace
