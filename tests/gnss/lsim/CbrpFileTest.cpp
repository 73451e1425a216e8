// The file of the cell-ID database: the built-in countries of a first start, the records that
// loading takes, skips or refuses, what a restart keeps, and where records are written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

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

TEST_F(CbrpTest, EveryWriteTriesAgainToCreateTheFile) {
    // A directory in the file's place: neither "rb+" nor "wb+" opens it.
    ASSERT_EQ(0, mkdir(file().c_str(), 0700));
    EXPECT_EQ(3, Init());
    const CbrpCellKey key = Gsm(262, 1, 10, 20);
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_INFO, "cbrp03_06WriteNodeInFile: Create File failed."));
    EXPECT_EQ(0, Get(CBRP_CELL_GSM, key).result) << "kept in memory";

    ASSERT_EQ(0, rmdir(file().c_str()));
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_INFO, "cbrp03_06WriteNodeInFile: Creating new file."));
    // Countries 1-11, MCC 262 12, MNC 1 13, the cell 14.
    EXPECT_EQ(Record(kLat, kLon, 2, CBRP_CELL_GSM, 262, 1, 10, 20), recordOf(14));
    EXPECT_EQ(14u * kRec, readFile().size());
}

}  // namespace
