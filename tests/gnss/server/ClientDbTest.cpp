// Client table: request-id mapping, handles, capability lookups, connection counts and the one
// lock that guards it (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "FakeGnm.h"
#include "TraceCapture.h"
#include "gnssServer03ClientDB.h"

namespace {

using gnsstest::FakeGnm;

class ClientDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeGnm::Get().reset();
        GnssServer03_00InitClientDB();
    }
    void TearDown() override { GnssServer03_00InitClientDB(); }

    // Puts a (pretend) socket into the first free entry.
    uint32_t Add(int32_t fd) {
        uint8_t index = 0;
        EXPECT_TRUE(GnssServer03_10FindFreeClientIndex(&index));
        return GnssServer03_17AddClient(index, fd);
    }
    bool Traced(const std::string& text) const {
        const auto v = m_trace.texts(LBS_OSA_TRACE_MOD_SERVER);
        return std::find(v.begin(), v.end(), text) != v.end();
    }

    qxtest::TraceCapture m_trace;
};

TEST_F(ClientDbTest, RequestIdZeroAndRepeatedIdsAreRefusedPerSocket) {
    Add(100);
    Add(101);
    uint32_t h = 0;
    EXPECT_FALSE(GnssServer03_03MapRequestHandle(100, 0, &h));
    EXPECT_TRUE(
        Traced("GnssServer03_03MapRequestHandle: ReqId(0) Already Exists on this Fd(100)."));

    uint32_t first = 0, again = 0, other = 0;
    EXPECT_TRUE(GnssServer03_03MapRequestHandle(100, 7, &first));
    EXPECT_FALSE(GnssServer03_03MapRequestHandle(100, 7, &again));
    EXPECT_TRUE(
        Traced("GnssServer03_03MapRequestHandle: ReqId(7) Already Exists on this Fd(100)."));
    EXPECT_TRUE(GnssServer03_03MapRequestHandle(101, 7, &other));
    EXPECT_NE(first, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(first, other);
    EXPECT_EQ(GnssServer03_05FindRequestHandle(100, 7), first);
    EXPECT_EQ(GnssServer03_05FindRequestHandle(101, 7), other);
}

TEST_F(ClientDbTest, AClientHas256SlotsAndAStoppedIdGetsItsSlotBack) {
    Add(100);
    std::set<uint32_t> handles;
    uint32_t h = 0;
    for (uint32_t id = 1; id <= 256; ++id) {
        ASSERT_TRUE(GnssServer03_03MapRequestHandle(100, id, &h)) << id;
        handles.insert(h);
    }
    EXPECT_EQ(handles.size(), 256u);
    EXPECT_FALSE(GnssServer03_03MapRequestHandle(100, 257, &h));

    const uint32_t handleOf10 = GnssServer03_05FindRequestHandle(100, 10);
    EXPECT_TRUE(GnssServer03_04UnMapRequestHandle(100, 10));
    EXPECT_EQ(GnssServer03_05FindRequestHandle(100, 10), 0u);
    ASSERT_TRUE(GnssServer03_03MapRequestHandle(100, 10, &h));
    EXPECT_EQ(h, handleOf10);
    // The freed slot goes to whatever id comes next, with the same handle.
    EXPECT_TRUE(GnssServer03_04UnMapRequestHandle(100, 10));
    ASSERT_TRUE(GnssServer03_03MapRequestHandle(100, 999, &h));
    EXPECT_EQ(h, handleOf10);

    EXPECT_FALSE(GnssServer03_04UnMapRequestHandle(100, 4242));
    EXPECT_TRUE(
        Traced("GnssServer03_04UnMapRequestHandle: Request not found in DB - ReqId(4242) + "
               "Fd(100)."));
}

TEST_F(ClientDbTest, EverySlotOfEveryEntryHasItsOwnHandle) {
    for (int32_t fd = 200; fd < 211; ++fd) Add(fd);
    std::set<uint32_t> handles;
    for (int32_t fd = 200; fd < 211; ++fd) {
        for (uint32_t id = 1; id <= 256; ++id) {
            uint32_t h = 0;
            ASSERT_TRUE(GnssServer03_03MapRequestHandle(fd, id * 3, &h));
            handles.insert(h);
        }
    }
    EXPECT_EQ(handles.size(), 2816u);
    EXPECT_EQ(handles.count(0u), 0u);
    for (int32_t fd = 200; fd < 211; ++fd) {
        for (const uint32_t id : {3u, 384u, 768u}) {
            int32_t gotFd = -1;
            uint32_t gotId = 0, connection = 0;
            ASSERT_TRUE(GnssServer03_06FindClientFdReqId(GnssServer03_05FindRequestHandle(fd, id),
                                                         &gotFd, &gotId, &connection));
            EXPECT_EQ(gotFd, fd);
            EXPECT_EQ(gotId, id);
            EXPECT_EQ(connection, GnssServer03_18FindClientConnection(fd));
        }
    }
}

TEST_F(ClientDbTest, AFreedHandleIsNoLongerFound) {
    Add(100);
    uint32_t h = 0;
    ASSERT_TRUE(GnssServer03_03MapRequestHandle(100, 5, &h));
    GnssServer03_04UnMapRequestHandle(100, 5);
    int32_t fd = -1;
    uint32_t id = 0;
    EXPECT_FALSE(GnssServer03_06FindClientFdReqId(h, &fd, &id, nullptr));
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(Traced("GnssServer03_06: Information not in Database!"));
    EXPECT_FALSE(GnssServer03_06FindClientFdReqId(0, &fd, &id, nullptr));
}

TEST_F(ClientDbTest, UnknownSocketsAreTraced) {
    uint32_t h = 0;
    EXPECT_FALSE(GnssServer03_03MapRequestHandle(55, 1, &h));
    EXPECT_TRUE(Traced("GnssServer03_03: Client Information not in Database!"));
    EXPECT_EQ(GnssServer03_05FindRequestHandle(55, 1), 0u);
    EXPECT_TRUE(Traced("GnssServer03_05: Client Information not in Database!"));
    EXPECT_EQ(GnssServer03_07FindClientIndex(55), -1);
    EXPECT_TRUE(Traced("GnssServer03_07: Client Information not in Database!"));
    EXPECT_FALSE(GnssServer03_02RemoveClientFromDB(55));
    EXPECT_FALSE(GnssServer03_12ClientCapCheck(55, ~0u));
    EXPECT_FALSE(GnssServer03_13ClientServiceCheck(55, ~0u));
    EXPECT_EQ(GnssServer03_18FindClientConnection(55), 0u);
}

TEST_F(ClientDbTest, ElevenClientsFillTheTableAndAFreedEntryIsReused) {
    for (int32_t fd = 10; fd < 21; ++fd) Add(fd);
    uint8_t index = 99;
    EXPECT_FALSE(GnssServer03_10FindFreeClientIndex(&index));
    EXPECT_TRUE(Traced("GnssServer03_10: No Free Client Slot available!"));
    const int32_t freed = GnssServer03_07FindClientIndex(15);
    uint32_t h = 0;
    ASSERT_TRUE(GnssServer03_03MapRequestHandle(15, 3, &h));
    EXPECT_TRUE(GnssServer03_02RemoveClientFromDB(15));
    ASSERT_TRUE(GnssServer03_10FindFreeClientIndex(&index));
    EXPECT_EQ(index, freed);
    // A free entry is all zero but its descriptor.
    const ClientDbEntry& e = sClientDB[index];
    EXPECT_EQ(e.fd, -1);
    EXPECT_EQ(e.capabilityMask | e.serviceMask | e.connection, 0u);
    EXPECT_TRUE(
        std::all_of(std::begin(e.requests), std::end(e.requests), [](const ClientRequestSlot& s) {
            return s.requestId == 0 && s.inUse == 0 && s.handle == 0;
        }));
    EXPECT_NE(GnssServer03_17AddClient(index, 15), 0u);
    EXPECT_EQ(GnssServer03_17AddClient(index, 16), 0u);  // no longer free
}

TEST_F(ClientDbTest, LeavingStopsEveryServiceOutsideTheLock) {
    Add(100);
    Add(101);
    std::set<uint32_t> mine;
    uint32_t h = 0;
    for (const uint32_t id : {4u, 9u, 1000u}) {
        ASSERT_TRUE(GnssServer03_03MapRequestHandle(100, id, &h));
        mine.insert(h);
    }
    ASSERT_TRUE(GnssServer03_03MapRequestHandle(101, 4, &h));
    GnssServer03_09RemoveAllRequest(100);

    const auto stopped = FakeGnm::Get().stoppedHandles();
    EXPECT_EQ(std::set<uint32_t>(stopped.begin(), stopped.end()), mine);
    EXPECT_EQ(stopped.size(), 3u);
    EXPECT_FALSE(FakeGnm::Get().tableLockedDuringCall());
    for (const uint32_t id : {4u, 9u, 1000u})
        EXPECT_EQ(GnssServer03_05FindRequestHandle(100, id), 0u);
    EXPECT_EQ(GnssServer03_05FindRequestHandle(101, 4), h);
}

TEST_F(ClientDbTest, CapabilityLookupsFollowTableOrder) {
    Add(100);
    Add(101);
    Add(102);
    sClientDB[GnssServer03_07FindClientIndex(101)].capabilityMask = 0x4 | 0x4000;
    sClientDB[GnssServer03_07FindClientIndex(102)].capabilityMask = 0x4000;
    sClientDB[GnssServer03_07FindClientIndex(102)].serviceMask = 0x4;

    EXPECT_EQ(GnssServer03_08FindClientCapability(0x4000), GnssServer03_07FindClientIndex(101));
    EXPECT_EQ(GnssServer03_08FindClientCapability(0x100), -1);
    EXPECT_TRUE(Traced("GnssServer03_08: Client Information not in Database!"));
    EXPECT_TRUE(GnssServer03_11FindClientCapDuplicate(102, 0x4));
    EXPECT_FALSE(GnssServer03_11FindClientCapDuplicate(101, 0x4));
    EXPECT_TRUE(GnssServer03_12ClientCapCheck(101, 0x4));
    EXPECT_FALSE(GnssServer03_12ClientCapCheck(100, 0x4));
    EXPECT_TRUE(GnssServer03_13ClientServiceCheck(102, 0x4));
    EXPECT_FALSE(GnssServer03_13ClientServiceCheck(101, 0x4));
}

TEST_F(ClientDbTest, AReusedSocketNumberIsANewConnection) {
    const uint32_t first = Add(100);
    EXPECT_NE(first, 0u);
    const uint32_t handle = GnssServer03_19GetSocketHandle(100);
    int32_t fd = -1;
    uint32_t connection = 0;
    ASSERT_TRUE(GnssServer03_20FindSocketHandle(handle, &fd, &connection));
    EXPECT_EQ(fd, 100);
    EXPECT_EQ(connection, first);

    GnssServer03_02RemoveClientFromDB(100);
    const uint32_t second = Add(100);
    EXPECT_NE(second, first);
    EXPECT_FALSE(GnssServer03_20FindSocketHandle(handle, &fd, &connection));
    EXPECT_EQ(connection, 0u);
    GnssServer03_21LockDB();
    EXPECT_FALSE(GnssServer03_23IsClientCurrentLocked(100, first));
    EXPECT_TRUE(GnssServer03_23IsClientCurrentLocked(100, second));
    GnssServer03_22UnlockDB();
    EXPECT_EQ(GnssServer03_19GetSocketHandle(0x10000), 0u);
}

// The server thread fills and empties the table while a transmitter and a callback thread read
// it; the readers must only ever see whole, consistent entries.
TEST_F(ClientDbTest, ConcurrentWritersAndReadersSeeConsistentEntries) {
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    std::thread transmitter([&] {
        while (!stop.load()) {
            for (int32_t fd = 300; fd < 304; ++fd) {
                const uint32_t connection = GnssServer03_18FindClientConnection(fd);
                GnssServer03_21LockDB();
                if (connection != 0 && GnssServer03_23IsClientCurrentLocked(fd, connection + 1))
                    inconsistent.fetch_add(1);
                GnssServer03_22UnlockDB();
            }
        }
    });
    std::thread callbacks([&] {
        while (!stop.load()) {
            for (uint32_t h = 1; h <= 3 * GNSS_SERVER_MAX_REQUESTS; h += 37) {
                int32_t fd = -1;
                uint32_t id = 0;
                if (GnssServer03_06FindClientFdReqId(h, &fd, &id, nullptr) &&
                    (fd < 300 || fd >= 304 || id == 0)) {
                    inconsistent.fetch_add(1);
                }
            }
            GnssServer03_08FindClientCapability(0x1);
            GnssServer03_12ClientCapCheck(301, 0x1);
        }
    });
    for (int round = 0; round < 60; ++round) {
        for (int32_t fd = 300; fd < 304; ++fd) {
            uint8_t index = 0;
            if (GnssServer03_10FindFreeClientIndex(&index)) GnssServer03_17AddClient(index, fd);
            uint32_t h = 0;
            for (uint32_t id = 1; id <= 8; ++id) GnssServer03_03MapRequestHandle(fd, id, &h);
        }
        for (int32_t fd = 300; fd < 304; ++fd) {
            GnssServer03_04UnMapRequestHandle(fd, 3);
            GnssServer03_09RemoveAllRequest(fd);
            GnssServer03_02RemoveClientFromDB(fd);
        }
    }
    stop.store(true);
    transmitter.join();
    callbacks.join();
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_FALSE(FakeGnm::Get().tableLockedDuringCall());
}

}  // namespace
