// The cell-ID database's indexes against the linear walks they stand in for: random sequences of
// updates, lookups and restarts, at a capacity that evicts often, run once with the plain walks
// and once with the indexes must leave the same tree after every step: the same cells evicted,
// the same record numbers, counts, positions and least-updated references.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CbrpFixture.h"
#include "cbrp04Index.h"

namespace {

using namespace cbrptest;

std::string Digest() {
    std::string out;
    const auto add = [&](int64_t v) { out += std::to_string(v) + ","; };
    const auto rec = [](const CbrpCellNode* c) { return c == nullptr ? 0 : c->v_RecNum; };
    for (const CbrpMccNode* mcc = g_CbrpDb.p_Mccs; mcc != nullptr; mcc = mcc->p_Next) {
        out += "\nMCC ";
        add(mcc->v_Mcc), add(mcc->v_RecNum), add(mcc->v_LeastCount), add(rec(mcc->p_Least));
        for (const CbrpMncNode* mnc = mcc->p_Mncs; mnc != nullptr; mnc = mnc->p_Next) {
            out += " MNC ";
            add(mnc->v_Mnc), add(mnc->v_RecNum), add(mnc->v_LeastCount), add(rec(mnc->p_Least));
            for (const CbrpCellNode* c = mnc->p_Cells; c != nullptr; c = c->p_Next) {
                out += " cell ";
                add(c->v_RecNum), add(c->v_CellType), add(c->v_LacOrCellId), add(c->v_CellId);
                add(c->v_PhyCellId), add(c->v_Tac), add(c->v_NumUpdates), add(c->v_Latitude);
                add(c->v_Longitude);
            }
        }
    }
    return out;
}

size_t Cells() {
    size_t n = 0;
    for (const CbrpMccNode* mcc = g_CbrpDb.p_Mccs; mcc != nullptr; mcc = mcc->p_Next)
        for (const CbrpMncNode* mnc = mcc->p_Mncs; mnc != nullptr; mnc = mnc->p_Next)
            for (const CbrpCellNode* c = mnc->p_Cells; c != nullptr; c = c->p_Next) ++n;
    return n;
}

class CbrpIndexTest : public CbrpTest {
protected:
    void TearDown() override {
        g_CbrpPlainSearch = false;
        CbrpTest::TearDown();
    }

    // The tree after every step of the sequence of the seed; the number of evictions seen.
    std::vector<std::string> Run(uint32_t seed, bool plain, size_t* p_Evictions) {
        g_CbrpPlainSearch = plain;
        cbrp_DeInit();
        remove(file().c_str());
        std::mt19937 rng(seed);
        const auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
        const int32_t max = int32_t(kBuiltIn) + 12 + int32_t(pick(20));
        std::vector<std::string> digests;
        *p_Evictions = 0;
        EXPECT_EQ(0, Init(max));
        for (int step = 0; step < 1500; ++step) {
            const uint32_t op = pick(100);
            const uint16_t mcc = uint16_t(pick(3) == 0 ? 310 : 200 + pick(3));
            const uint16_t mnc = uint16_t(pick(3));
            const uint32_t type = 1 + pick(3);
            const uint32_t id = pick(10);
            const CbrpCellKey key = type == CBRP_CELL_GSM ? Gsm(mcc, mnc, 1 + id % 2, uint16_t(id))
                                    : type == CBRP_CELL_WCDMA ? Wcdma(mcc, mnc, 1, 0x10000 + id)
                                                              : Lte(mcc, mnc, 0x123400 + id, 7, 9);
            const size_t before = Cells();
            if (op < 3) {
                EXPECT_EQ(0, Restart(max));
            } else if (op < 20) {
                Get(type, key);
            } else {
                // Mostly close to where the cell was, sometimes far: its count starts again at 1.
                const int32_t lat =
                    pick(8) == 0 ? kLat + 30000 * int32_t(pick(5)) : kLat + int32_t(pick(3000));
                Put(pick(7), type, key, Pos(lat, kLon + int32_t(pick(3000))));
                if (Cells() <= before && g_CbrpDb.v_NumEntries == uint32_t(max)) ++*p_Evictions;
            }
            EXPECT_TRUE(cbrp04_13Consistent()) << "step " << step;
            digests.push_back(Digest());
        }
        return digests;
    }
};

TEST_F(CbrpIndexTest, IndexedAndPlainSearchesEvictTheSameCellsStepByStep) {
    size_t evictions = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        size_t plainEvictions = 0, indexedEvictions = 0;
        const std::vector<std::string> plain = Run(seed, true, &plainEvictions);
        const std::vector<std::string> indexed = Run(seed, false, &indexedEvictions);
        ASSERT_EQ(plain.size(), indexed.size());
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(plain[i], indexed[i]) << "first difference after step " << i;
        EXPECT_EQ(plainEvictions, indexedEvictions);
        evictions += plainEvictions;
    }
    EXPECT_GT(evictions, 1000u) << "the sequences must evict often to show anything";
}

}  // namespace
