// The cell-ID database in memory: how positions of a cell are averaged or replaced, the accuracy
// gate, the lookups that fall back to the network and the country, eviction at capacity, and
// its log sink.
#include <gtest/gtest.h>

#include <string>

#include "CbrpFixture.h"

namespace {

using namespace cbrptest;

// About 5 km and 25 km north (one latitude code is 1.194 m on the database's sphere).
constexpr int32_t k5Km = 4187;
constexpr int32_t k25Km = 20933;

int32_t Avg(int64_t weight, int32_t old, int32_t now) {
    return int32_t((weight * old + now) / (weight + 1));
}

TEST_F(CbrpTest, SecondFixOfACellIsAveragedOrReplaced) {
    struct Case {
        const char* what;
        uint32_t source;
        int32_t lat2, lon2;
        int32_t wantLat, wantLon;
        uint16_t wantCount;
    } cases[] = {
        {"5 km from source 4: (2a + b) / 3", 4, kLat + k5Km, kLon - 500, Avg(2, kLat, kLat + k5Km),
         Avg(2, kLon, kLon - 500), 2},
        {"5 km from source 3: (2a + b) / 3", 3, kLat + k5Km, kLon - 500, Avg(2, kLat, kLat + k5Km),
         Avg(2, kLon, kLon - 500), 2},
        {"5 km from source 0: (a + b) / 2", 0, kLat + k5Km, kLon - 500, Avg(1, kLat, kLat + k5Km),
         Avg(1, kLon, kLon - 500), 2},
        {"5 km from source 1: (a + b) / 2", 1, kLat + k5Km, kLon - 501, Avg(1, kLat, kLat + k5Km),
         Avg(1, kLon, kLon - 501), 2},
        {"25 km: replaced, count 1", 4, kLat + k25Km, kLon, kLat + k25Km, kLon, 1},
        {"45 N then 45 S: replaced, count 1", 0, -kLat, kLon, -kLat, kLon, 1},
    };
    ASSERT_EQ(0, Init());
    uint16_t cid = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CbrpCellKey key = Gsm(262, 1, 100, cid++);
        ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, kLon)));
        Answer first = Get(CBRP_CELL_GSM, key);
        ASSERT_EQ(0, first.result);
        EXPECT_EQ(kLat, first.pos.v_Latitude);
        EXPECT_EQ(kLon, first.pos.v_Longitude);
        EXPECT_EQ(1, first.pos.v_NumUpdates);

        ASSERT_EQ(0, Put(c.source, CBRP_CELL_GSM, key, Pos(c.lat2, c.lon2)));
        const Answer a = Get(CBRP_CELL_GSM, key);
        ASSERT_EQ(0, a.result);
        EXPECT_EQ(c.wantLat, a.pos.v_Latitude);
        EXPECT_EQ(c.wantLon, a.pos.v_Longitude);
        EXPECT_EQ(c.wantCount, a.pos.v_NumUpdates);
        EXPECT_EQ(CBRP_CELL_UNCERTAINTY, a.pos.v_UncertaintyCode);
        EXPECT_EQ(CBRP_ANSWER_CONFIDENCE, a.pos.v_Confidence);
    }
}

TEST_F(CbrpTest, LongitudesAreAveragedTheShortWayRoundAcrossThe180thMeridian) {
    // 179.99 E and 179.99 W as GAD codes (floor(2^24 x longitude / 360)): 1.6 km apart at 45 N.
    constexpr int32_t kEast = 8388141, kWest = -8388142;
    struct Case {
        const char* what;
        uint32_t source;
        int32_t lon1, lon2;
        int32_t wantLon;
    } cases[] = {
        {"179.99 E then 179.99 W, source 0", 0, kEast, kWest, 8388607},
        {"179.99 E then 179.99 W, source 4", 4, kEast, kWest, 8388452},
        {"179.99 W then 179.99 E, source 0", 0, kWest, kEast, -8388608},
        {"179.99 W then 179.99 E, source 4", 4, kWest, kEast, -8388453},
        {"a mean past 180 E comes back west, source 0", 0, 8388600, -8388000, -8388308},
        {"a mean past 180 E comes back west, source 4", 4, 8388600, -8388000, -8388411},
        {"across 0, source 0", 0, 100, -100, 0},
        {"across 0, source 4, truncated towards zero", 4, -50, 30, -23},
        {"90 E, far from both", 4, 4194304, 4195304, 4194637},
    };
    ASSERT_EQ(0, Init());
    uint16_t cid = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CbrpCellKey key = Gsm(262, 9, 100, cid++);
        ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, key, Pos(kLat, c.lon1)));
        ASSERT_EQ(0, Put(c.source, CBRP_CELL_GSM, key, Pos(kLat, c.lon2)));
        const Answer a = Get(CBRP_CELL_GSM, key);
        ASSERT_EQ(0, a.result);
        EXPECT_EQ(c.wantLon, a.pos.v_Longitude);
        EXPECT_EQ(kLat, a.pos.v_Latitude);
        EXPECT_EQ(2, a.pos.v_NumUpdates) << "close together: averaged, not replaced";
    }
}

TEST_F(CbrpTest, ThirdFixFromSource4WeighsTheCount) {
    ASSERT_EQ(0, Init());
    const CbrpCellKey key = Lte(262, 2, 0x1234567, 17, 0x4455);
    const int32_t lats[] = {kLat, kLat + k5Km, kLat - k5Km};
    for (int32_t lat : lats) ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, key, Pos(lat, kLon)));
    const int32_t two = Avg(2, kLat, kLat + k5Km);
    const Answer a = Get(CBRP_CELL_LTE, key);
    EXPECT_EQ(Avg(3, two, kLat - k5Km), a.pos.v_Latitude);
    EXPECT_EQ(kLon, a.pos.v_Longitude);
    EXPECT_EQ(3, a.pos.v_NumUpdates);
}

TEST_F(CbrpTest, AccuracyGateRefusesAndLeavesTreeAndFileAsTheyWere) {
    struct Case {
        const char* what;
        uint8_t conf, unc;
        int32_t result;
    } cases[] = {
        {"confidence 29", 29, 20, 2},
        {"confidence 255", 255, 20, 2},
        {"uncertainty 61", 68, 61, 2},
        {"confidence 30, uncertainty 60", 30, 60, 0},
    };
    ASSERT_EQ(0, Init());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t nodes = g_CbrpDb.v_NumEntries;
        const Bytes before = readFile();
        const CbrpCellKey key = Wcdma(262, 3, 7, 0x10000 + c.conf + c.unc);
        EXPECT_EQ(c.result, Put(4, CBRP_CELL_WCDMA, key, Pos(kLat, kLon, c.unc, c.conf)));
        if (c.result == 0) {
            EXPECT_EQ(0, Get(CBRP_CELL_WCDMA, key).result);
            continue;
        }
        EXPECT_EQ(nodes, g_CbrpDb.v_NumEntries);
        EXPECT_EQ(before, readFile());
        EXPECT_EQ(1, Get(CBRP_CELL_WCDMA, key).result);
        EXPECT_TRUE(loggedAt(LBS_OSA_SEV_INFO,
                             "cbrp03_10CheckValOfRefPosInput: Position does not meet required "
                             "accuracy.Confidence " +
                                 std::to_string(c.conf) + ", UncertMaj " + std::to_string(c.unc)));
    }
}

TEST_F(CbrpTest, LookupFallsBackToTheCountryAndCreatesNothing) {
    ASSERT_EQ(0, Init());
    const uint32_t nodes = g_CbrpDb.v_NumEntries;
    const Bytes file = readFile();

    Answer a = Get(CBRP_CELL_GSM, Gsm(310, 410, 1, 2), 0x1234);
    ASSERT_EQ(0, a.result);
    EXPECT_EQ(4157202, a.pos.v_Latitude);
    EXPECT_EQ(-4853438, a.pos.v_Longitude);
    EXPECT_EQ(127, a.pos.v_UncertaintyCode);
    EXPECT_EQ(67, a.pos.v_Confidence);
    EXPECT_EQ(0x1234, a.pos.v_NumUpdates) << "only a cell answers with a count";
    EXPECT_TRUE(logged("cbrp_GetRefPos: NOT available MCC(310), MNC(410), CId(2), Lac(1)"));

    EXPECT_EQ(1, Get(CBRP_CELL_LTE, Lte(1, 1, 5, 6, 7)).result) << "an MCC never seen";
    EXPECT_TRUE(
        loggedAt(LBS_OSA_SEV_WARNING, "cbrp02_26GetLTECIdNode: Matching MCC(1) node not found."));
    EXPECT_EQ(1, Get(CBRP_CELL_GSM, Gsm(2, 1, 5, 6)).result);
    EXPECT_TRUE(
        loggedAt(LBS_OSA_SEV_INFO, "cbrp02_24GetGSMCIdNode: Matching MCC(2) node not found."));
    EXPECT_EQ(2, Get(4, Gsm(310, 1, 5, 6)).result);
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_WARNING, "cbrp_GetRefPos: Unknown CellType received (4)"));
    EXPECT_EQ(2, Put(4, 0, Gsm(310, 1, 5, 6), Pos(kLat, kLon)));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_WARNING, "cbrp_UpdateRefPos: Unknown CellType received (0)"));

    EXPECT_EQ(nodes, g_CbrpDb.v_NumEntries);
    EXPECT_EQ(file, readFile());
}

TEST_F(CbrpTest, CellsOfOneNetworkAreToldApartByTypeAndEveryField) {
    ASSERT_EQ(0, Init());
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, Gsm(262, 1, 100, 200), Pos(kLat, kLon)));
    ASSERT_EQ(0, Put(4, CBRP_CELL_LTE, Lte(262, 1, 100, 7, 9), Pos(kLat, kLon)));
    const struct {
        const char* what;
        uint32_t type;
        CbrpCellKey key;
    } others[] = {
        {"WCDMA of the GSM numbers", CBRP_CELL_WCDMA, Wcdma(262, 1, 100, 200)},
        {"GSM of another LAC", CBRP_CELL_GSM, Gsm(262, 1, 101, 200)},
        {"GSM of another network", CBRP_CELL_GSM, Gsm(262, 2, 100, 200)},
        {"LTE of another TAC", CBRP_CELL_LTE, Lte(262, 1, 100, 7, 8)},
        {"LTE of another physical id", CBRP_CELL_LTE, Lte(262, 1, 100, 6, 9)},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(1, Get(o.type, o.key).result);
    }
    EXPECT_EQ(0, Get(CBRP_CELL_GSM, Gsm(262, 1, 100, 200)).result);
    EXPECT_EQ(0, Get(CBRP_CELL_LTE, Lte(262, 1, 100, 7, 9)).result);
}

TEST_F(CbrpTest, AtCapacityTheFirstCellWithFewestUpdatesGivesWayAndItsRecordNumber) {
    // The built-in countries, MCC 262, MNC 1 and three cells fill 16 nodes.
    ASSERT_EQ(0, Init(int32_t(kBuiltIn) + 5));
    const CbrpCellKey a = Gsm(262, 1, 1, 1), b = Gsm(262, 1, 1, 2), c = Gsm(262, 1, 1, 3);
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, a, Pos(kLat, kLon)));
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, a, Pos(kLat, kLon)));
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, b, Pos(kLat, kLon)));
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, c, Pos(kLat, kLon)));
    // Records: countries 1-11, MCC 262 12, MNC 1 13, a 14, b 15, c 16.
    ASSERT_EQ(16u * kRec, readFile().size());
    ASSERT_EQ(16u, g_CbrpDb.v_NumEntries);

    const CbrpCellKey d = Gsm(262, 1, 1, 4);
    ASSERT_EQ(0, Put(4, CBRP_CELL_GSM, d, Pos(kLat + 1000, kLon)));
    EXPECT_EQ(16u, g_CbrpDb.v_NumEntries);
    EXPECT_EQ(1, Get(CBRP_CELL_GSM, b).result) << "b had one update and came first";
    EXPECT_EQ(0, Get(CBRP_CELL_GSM, a).result);
    EXPECT_EQ(0, Get(CBRP_CELL_GSM, c).result);
    EXPECT_EQ(0, Get(CBRP_CELL_GSM, d).result);
    EXPECT_EQ(16u * kRec, readFile().size());
    EXPECT_EQ(Record(kLat + 1000, kLon, 1, CBRP_CELL_GSM, 262, 1, 1, 4), recordOf(15));

    // Nothing to evict: a new country cannot be made.
    cbrp_DeInit();
    ASSERT_EQ(0, Init(int32_t(kBuiltIn)));
    EXPECT_EQ(2, Put(4, CBRP_CELL_GSM, Gsm(262, 1, 1, 1), Pos(kLat, kLon)));
    EXPECT_TRUE(
        loggedAt(LBS_OSA_SEV_WARNING, "cbrp02_06DeleteNodeWtLeastUpdts: Node found is NULL"));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_WARNING, "cbrp02_09CreateNewMccNode: Error in deleting node"));
    EXPECT_TRUE(loggedAt(LBS_OSA_SEV_INFO,
                         "cbrp_UpdateRefPos: NOT storing MCC(262), MNC(1), CId(1), Lac(1)"));
}

TEST_F(CbrpTest, CapacitySetting) {
    const struct { int32_t given, taken; } cases[] = {{0, 20000}, {-1, -2}, {5, 5}, {20001, 20001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        cbrp02_00SetMaxEntriesInDb(c.given);
        EXPECT_EQ(c.taken, g_CbrpMaxEntriesInDb);
    }
    // -2 bounds nothing in practice: the built-in countries are made.
    ASSERT_EQ(0, Init(-1));
    EXPECT_EQ(kBuiltIn, g_CbrpDb.v_NumEntries);
}

TEST_F(CbrpTest, LogSinkLevelsAndLength) {
    cbrp_WriteLog(CBRP_LOG_WARNING, "%s", std::string(1200, 'x').c_str());
    cbrp_WriteLog(3, "never shown");
    const auto lines = traces.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("CBRP:" + std::string(979, 'x'), lines[0].text);
    EXPECT_EQ(LBS_OSA_SEV_WARNING, lines[0].severity);
    EXPECT_EQ("CBRP:Unknown CBRP Trace 3", lines[1].text);
    EXPECT_EQ(LBS_OSA_SEV_WARNING, lines[1].severity);
}

}  // namespace
