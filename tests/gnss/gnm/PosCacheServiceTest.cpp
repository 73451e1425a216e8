// Position cache service: the checks on the caller's thread, registration, removal and record
// requests with GNM in its real states, and the notifications' rule. The record delivery runs
// with the cache files in the test's private mount namespace.
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "GnmSessionFixture.h"
#include "GnssSandbox.h"
#include "NamespaceRequirement.h"
#include "gnm00ApiHandler.h"
#include "gnm03HwStatus.h"
#include "gnm43PosCache.h"
#include "gnm48PosCUtils.h"

namespace gnmtest {
namespace {

struct Note {
    uint32_t handle, notification;
};
struct Delivery {
    uint32_t handle;
    std::vector<uint32_t> times;
    uint32_t result;
};
std::mutex g_Mutex;
std::vector<Note> g_Notes;
std::vector<Delivery> g_Deliveries;

void RegCb(uint32_t, uint32_t handle, uint32_t notification) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Notes.push_back({handle, notification});
}
void RecordsCb(uint32_t, uint32_t handle, const GnmPosCacheAppRecord* p, uint16_t count,
               uint32_t result) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    Delivery d{handle, {}, result};
    for (uint16_t i = 0; i < count; ++i) d.times.push_back(p[i].v_UtcTime);
    g_Deliveries.push_back(d);
}

GnmPosCacheType Periodic(uint16_t seconds, uint32_t tolerance) {
    return GnmPosCacheType{GNM_POS_CACHE_PERIODIC, seconds, 0, tolerance, 50, 60};
}

class GnmPosCacheTest : public GnmSessionTest {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Notes.clear();
            g_Deliveries.clear();
        }
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
        GnmSessionTest::SetUp();
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
    }
    // The class P frames GNM sent; starts and stops are acknowledged as the chip would.
    static std::vector<SentFrame> PFrames() {
        Settle();
        std::vector<SentFrame> out;
        for (const SentFrame& f : Take()) {
            if (f.mc != 'P') continue;
            out.push_back(f);
            if (f.mid == 's' || f.mid == 't')
                FromChip(ChipFrame('P', uint8_t(f.mid - 'a' + 'A'), f.seq, {0, 0, 0, 0}));
        }
        Settle();
        return out;
    }
};

TEST_F(GnmPosCacheTest, RegistrationSettingsAreCheckedOnTheCallersThread) {
    struct Case {
        const char* what;
        GnmPosCacheEvent ev;
        GnmPosCacheType type;
        uint32_t status;
    };
    const Case cases[] = {
        {"10 s, tolerance 10000", {0, 0}, Periodic(10, 10000), 0},
        {"10 s, tolerance 0", {0, 0}, Periodic(10, 0), 0},
        {"10 s, tolerance 10001", {0, 0}, Periodic(10, 10001), 1},
        {"10 s, tolerance 50", {0, 0}, Periodic(10, 50), 1},
        {"interval 0", {0, 0}, Periodic(0, 0), 1},
        {"interval 3601", {0, 0}, Periodic(3601, 0), 1},
        {"interval 3600, tolerance 100000", {0, 0}, Periodic(3600, 100000), 0},
        {"interval 3600, tolerance 100001", {0, 0}, Periodic(3600, 100001), 1},
        {"bits 4", {4, 0}, Periodic(10, 0), 1},
        {"bits 1, threshold 100", {1, 100}, Periodic(10, 0), 1},
        {"bits 1, threshold 99", {1, 99}, Periodic(10, 0), 0},
        {"bits 3, threshold 100", {3, 100}, Periodic(10, 0), 0},
        {"change, speed 0", {0, 0}, {GNM_POS_CACHE_POS_CHANGE, 0, 10, 0, 0, 0}, 1},
        {"change, speed 5", {0, 0}, {GNM_POS_CACHE_POS_CHANGE, 5, 10, 0, 0, 0}, 0},
        {"change, interval 0", {0, 0}, {GNM_POS_CACHE_POS_CHANGE, 5, 0, 0, 0, 0}, 1},
        {"type 2", {0, 0}, {2, 10, 10, 0, 0, 0}, 1},
    };
    uint32_t handle = 100;
    for (const Case& c : cases) {
        ++handle;
        ASSERT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        EXPECT_EQ(Gnm_RegisterPosCache(handle, RegCb, &c.ev, &c.type), c.status) << c.what;
        const auto f = PFrames();
        ASSERT_EQ(f.size(), c.status == 0 ? 1u : 0u) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(f[0].mid, 's') << c.what;
        }
    }
    const GnmPosCacheEvent ev{0, 0};
    const GnmPosCacheType t = Periodic(10, 0);
    EXPECT_EQ(Gnm_RegisterPosCache(1, nullptr, &ev, &t), 1u) << "no callback";
    EXPECT_EQ(Gnm_RegisterPosCache(1, RegCb, nullptr, &t), 1u) << "no event settings";
}

TEST_F(GnmPosCacheTest, RegistrationStartsTheChipsCacheAndRemovalStopsIt) {
    const GnmPosCacheEvent ev{3, 80};
    const GnmPosCacheType change{GNM_POS_CACHE_POS_CHANGE, 7, 30, 2000, 25, 35};
    EXPECT_EQ(Gnm_RegisterPosCache(5, RegCb, &ev, &change), 3u) << "no session";
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPosCache(5, RegCb, &ev, &change), 0u);
    EXPECT_EQ(State(), a_GnmActiveState);
    auto f = PFrames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].mid, 's');
    EXPECT_EQ(f[0].record[0], 1u);
    EXPECT_EQ(f[0].u16(2), 7u) << "speed threshold";
    EXPECT_EQ(f[0].u16(4), 30u) << "interval";
    EXPECT_EQ(f[0].u32(8) & 0xFFFFFFu, 2000u) << "tolerance";
    EXPECT_EQ(f[0].u16(12), 25u);
    EXPECT_EQ(f[0].u16(14), 35u);
    EXPECT_EQ(Gnm_RegisterPosCache(5, RegCb, &ev, &change), 3u) << "already the cache session";

    const GnmPosCacheRecordReq bad{3, 10, 0};
    EXPECT_EQ(Gnm_GetCachedRecords(5, RecordsCb, &bad), 1u);
    EXPECT_EQ(Gnm_GetCachedRecords(5, RecordsCb, nullptr), 1u);
    EXPECT_TRUE(PFrames().empty());
    const GnmPosCacheRecordReq req{GNM_POS_CACHE_RANGE_RECENT, 0, 0};
    EXPECT_EQ(Gnm_GetCachedRecords(77, RecordsCb, &req), 3u);
    EXPECT_EQ(Gnm_GetCachedRecords(5, RecordsCb, &req), 0u);
    f = PFrames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].mid, 'r');
    EXPECT_EQ(f[0].record[0], 1u);

    EXPECT_EQ(Gnm_DeregisterPosCache(77), 3u);
    EXPECT_EQ(Gnm_DeregisterPosCache(5), 0u);
    f = PFrames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].mid, 't');
    EXPECT_EQ(State(), a_GnmIdleState) << "the last instance is gone";
    EXPECT_EQ(Gnm02_41GetInstnCount(), 0u);
}

TEST_F(GnmPosCacheTest, Fenrix30HasNoPositionCacheAndGnssDisabledAnswersEight) {
    const GnmPosCacheEvent ev{0, 0};
    const GnmPosCacheType t = Periodic(10, 0);
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    RunOnGnm([] {
        g_HWStatus.u8_RevisionKnown = 1;
        g_HWStatus.revision.u32_ProductId = 5;
        g_HWStatus.revision.u32_SubId = 1;
    });
    EXPECT_EQ(Gnm_RegisterPosCache(5, RegCb, &ev, &t), 2u);
    RunOnGnm([] {
        g_HWStatus.revision.u32_SubId = 0;
        g_UsrConfig.u32_ConfigMask &= ~uint32_t(GNM_USR_CFG_GNSS_ENABLED);
    });
    EXPECT_EQ(Gnm_RegisterPosCache(5, RegCb, &ev, &t), 8u);
    EXPECT_TRUE(PFrames().empty());
}

TEST(GnmPosCacheNotification, RuleOfBitsThresholdAndPagesInUse) {
    struct Case {
        uint8_t bits, threshold;
        uint16_t inUse, max;
        uint32_t note;
    };
    const Case cases[] = {
        {0, 50, 200, 200, 0},  {2, 0, 199, 200, 0},   {2, 0, 200, 200, 2},  {1, 50, 99, 200, 0},
        {1, 50, 100, 200, 1},  {1, 50, 200, 200, 1},  {3, 50, 200, 200, 1}, {3, 50, 150, 200, 1},
        {3, 150, 200, 200, 2}, {3, 100, 200, 200, 1}, {3, 99, 197, 200, 0}, {1, 0, 0, 200, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gnm15_30PosCacheNotification(c.bits, c.threshold, c.inUse, c.max), c.note)
            << int(c.bits) << " " << int(c.threshold) << " " << c.inUse;
}

class GnmPosCacheInitTest : public GnmPosCacheTest {
protected:
    void SetUp() override { Spawn(a_GnmInitState); }
};

TEST_F(GnmPosCacheInitTest, CacheRequestsAnswerFourBeforeTheChipStarts) {
    const GnmPosCacheEvent ev{0, 0};
    const GnmPosCacheType t = Periodic(10, 0);
    EXPECT_EQ(Gnm_RegisterPosCache(5, RegCb, &ev, &t), 4u);
    EXPECT_EQ(Gnm_DeregisterPosCache(5), 4u);
    const GnmPosCacheRecordReq req{GNM_POS_CACHE_RANGE_RECENT, 0, 0};
    EXPECT_EQ(Gnm_GetCachedRecords(5, RecordsCb, &req), 4u);
}

// With the cache files: the chip's records reach the files and the client.
class GnmPosCacheFilesTest : public GnmPosCacheTest {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE("position cache service tests skipped: " + why);
        Gnm15_00PosCacheinit();
        GnmPosCacheTest::SetUp();
    }
    // A record message of the chip with records first..first+n-1 (UTC 1000000000 + 10 i).
    static Bytes RecordMessage(uint32_t first, uint32_t n, uint8_t final) {
        Bytes r(2216, 0);
        r[3] = final;
        r[7] = uint8_t(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t utc = 1000000000 + 10 * (first + i);
            memcpy(&r[8 + 32 * i], &utc, 4);
        }
        return r;
    }
    static std::vector<Delivery> Deliveries() {
        Settle();
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Deliveries;
    }
    static std::vector<Note> Notes() {
        Settle();
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Notes;
    }
};

TEST_F(GnmPosCacheFilesTest, FinalRecordMessageDeliversWhatWasAskedForOnce) {
    ASSERT_EQ(Gnm_ServiceStartReq(9, nullptr), 0u);
    const GnmPosCacheEvent ev{0, 0};
    const GnmPosCacheType t = Periodic(10, 0);
    ASSERT_EQ(Gnm_RegisterPosCache(9, RegCb, &ev, &t), 0u);
    const GnmPosCacheRecordReq req{GNM_POS_CACHE_RANGE_RECENT, 0, 0};
    ASSERT_EQ(Gnm_GetCachedRecords(9, RecordsCb, &req), 0u);
    FromChip(ChipFrame('P', 'R', 1, RecordMessage(0, 69, 0)));
    FromChip(ChipFrame('P', 'R', 2, RecordMessage(69, 69, 0)));
    EXPECT_TRUE(Deliveries().empty()) << "not final yet";
    FromChip(ChipFrame('P', 'R', 3, RecordMessage(138, 12, 1)));
    auto d = Deliveries();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].handle, 9u);
    EXPECT_EQ(d[0].result, 0u);
    ASSERT_EQ(d[0].times.size(), 150u);
    for (uint32_t i = 0; i < 150; ++i) EXPECT_EQ(d[0].times[i], 1000000000 + 10 * i) << i;
    uint16_t count = 0;
    EXPECT_EQ(Gnm_GetPosCacheSize(&count), 0u);
    EXPECT_EQ(count, 150u);
    // No retrieval pending: records are stored but not delivered.
    FromChip(ChipFrame('P', 'R', 4, RecordMessage(150, 1, 1)));
    EXPECT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Gnm_ClearPosCache(), 0u);
    EXPECT_EQ(Gnm_GetPosCacheSize(&count), 0u);
    EXPECT_EQ(count, 0u);
    auto f = PFrames();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back().mid, 'l');
}

TEST_F(GnmPosCacheFilesTest, ChipCacheFullPullsTheRecordsAndTheThresholdIsNotified) {
    ASSERT_EQ(Gnm_ServiceStartReq(4, nullptr), 0u);
    // 1 % of the ring: the second page in use reaches it.
    const GnmPosCacheEvent ev{1, 1};
    const GnmPosCacheType t = Periodic(10, 0);
    ASSERT_EQ(Gnm_RegisterPosCache(4, RegCb, &ev, &t), 0u);
    PFrames();
    FromChip(ChipFrame('P', 'N', 1, {90, 0, 0, 0}));
    auto f = PFrames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].mid, 'r');
    const uint32_t pagesForOnePercent = (uint32_t(g_MaxNumPage) + 99) / 100;
    FromChip(ChipFrame('P', 'R', 1, RecordMessage(0, 31, 1)));
    const size_t afterOnePage = Notes().size();
    FromChip(ChipFrame('P', 'R', 2, RecordMessage(31, 31 * pagesForOnePercent, 1)));
    const auto notes = Notes();
    ASSERT_GT(notes.size(), afterOnePage);
    for (const Note& n : notes) {
        EXPECT_EQ(n.handle, 4u);
        EXPECT_EQ(n.notification, 1u);
    }
}

// A client counts and clears on its own thread while GNM stores the chip's records: each count
// is one the files held at some point, never more than was written.
TEST_F(GnmPosCacheFilesTest, CountAndClearOnAClientThreadAgainstIncomingRecords) {
    constexpr uint32_t kMessages = 40, kPerMessage = 31;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> badCounts{0};
    std::thread client([&] {
        for (unsigned i = 0; !done.load(); ++i) {
            uint16_t count = 0;
            Gnm_GetPosCacheSize(&count);
            if (count > kMessages * kPerMessage || count % kPerMessage != 0) ++badCounts;
            if (i % 7 == 0) Gnm_ClearPosCache();
        }
    });
    for (uint32_t m = 0; m < kMessages; ++m)
        FromChip(ChipFrame('P', 'R', uint8_t(1 + m % 100),
                           RecordMessage(m * kPerMessage, kPerMessage, 0)));
    Settle();
    done = true;
    client.join();
    EXPECT_EQ(badCounts.load(), 0u);
    uint16_t count = 0;
    Gnm_GetPosCacheSize(&count);
    EXPECT_LE(count, kMessages * kPerMessage);
}

}  // namespace
}  // namespace gnmtest
