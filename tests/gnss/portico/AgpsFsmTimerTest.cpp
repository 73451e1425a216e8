// Timers of the module messaging: routing by the id's module byte, replacement, cancellation
// (also of an expiry already queued behind a busy handler).
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "FsmToyModules.h"

using namespace toyfsm;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

class AgpsFsmTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Rec = &m_rec;
        AgpsFsmEntry table[3] = {};
        table[0].moduleId = kModA;
        table[0].p_InitState = a_ToyStateA;
        table[1].moduleId = kModB;
        table[1].p_InitState = a_ToyStateA;
        ASSERT_EQ(1, AgpsSpawnFsm(table));
    }
    void TearDown() override {
        AgpsShutdownAllFsm();
        g_Rec = nullptr;
    }
    // Holds module A inside a handler, so that what is posted meanwhile stays queued.
    void HoldModuleA() {
        ASSERT_EQ(1, Post(kModA, kModA, kHold));
        ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.holding; }));
    }
    // Releases the hold and waits until everything queued so far has been handled.
    void ReleaseAndDrain() {
        m_rec.ReleaseHold();
        ASSERT_EQ(1, Post(kModA, kModA, kData, 0, 4242));
        ASSERT_TRUE(m_rec.WaitUntil([&] {
            for (const Seen& s : m_rec.seen)
                if (s.seq == 4242) return true;
            return false;
        }));
    }
    Recorder m_rec;
};

TEST_F(AgpsFsmTimerTest, ExpiryGoesToTheModuleOfTheIdsModuleByte) {
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerB, 2));
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 0));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 2; }));
    for (const Seen& s : m_rec.seen) {
        uint8_t owner = s.holderId == kTimerA ? kModA : kModB;
        EXPECT_EQ('T', s.table);
        EXPECT_EQ(owner, s.module);
        EXPECT_EQ(owner, s.hdr.dstModule);
        EXPECT_EQ(s.holderId, s.hdr.msgId);
    }
    EXPECT_EQ(0, AgpsFsmStopTimer(kTimerA));  // a handled expiry leaves nothing to stop
}

TEST_F(AgpsFsmTimerTest, RefusesATimerForAModuleThatIsNotRunning) {
    EXPECT_EQ(0, AgpsFsmStartTimer(0x920106, 1));
    EXPECT_EQ(0, AgpsFsmStartTimer(0x000106, 1));
}

TEST_F(AgpsFsmTimerTest, StartingARunningIdReplacesIt) {
    steady_clock::time_point start = steady_clock::now();
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 300));
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 3));
    ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 1; }));
    EXPECT_LT(m_rec.seen[0].at - start, milliseconds(250));
    EXPECT_GE(m_rec.seen[0].at - start, milliseconds(3));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(1u, m_rec.Count('T', kTimerA));
}

TEST_F(AgpsFsmTimerTest, AStoppedTimerNeverFires) {
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 5));
    EXPECT_EQ(1, AgpsFsmStopTimer(kTimerA));
    EXPECT_EQ(0, AgpsFsmStopTimer(kTimerA));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(0u, m_rec.Count('T', kTimerA));
}

TEST_F(AgpsFsmTimerTest, StopDropsAnExpiryAlreadyQueued) {
    HoldModuleA();
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 1));
    std::this_thread::sleep_for(milliseconds(15));  // expired and queued behind the hold
    EXPECT_EQ(1, AgpsFsmStopTimer(kTimerA));
    ReleaseAndDrain();
    EXPECT_EQ(0u, m_rec.Count('T', kTimerA));
}

TEST_F(AgpsFsmTimerTest, StopOnTheModuleThreadDropsAnExpiryQueuedBehindIt) {
    HoldModuleA();
    ASSERT_EQ(1, Post(kModA, kModA, kStopTimer));  // queued first, stops the timer when handled
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 1));
    std::this_thread::sleep_for(milliseconds(15));
    ReleaseAndDrain();
    EXPECT_EQ(1u, m_rec.Count('A', kStopTimer));
    EXPECT_EQ(0u, m_rec.Count('T', kTimerA));
}

TEST_F(AgpsFsmTimerTest, RestartDropsTheQueuedExpiryOfTheEarlierStart) {
    HoldModuleA();
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 1));
    std::this_thread::sleep_for(milliseconds(15));
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 2));
    ReleaseAndDrain();
    ASSERT_TRUE(m_rec.WaitUntil([&] {
        size_t n = 0;
        for (const Seen& s : m_rec.seen) n += s.table == 'T';
        return n >= 1;
    }));
    std::this_thread::sleep_for(milliseconds(15));
    EXPECT_EQ(1u, m_rec.Count('T', kTimerA));
}

// Started earliest last (each start moves the next due time forward), earliest first (later
// starts find the service asleep until an earlier time), and mixed.
TEST_F(AgpsFsmTimerTest, SeveralTimersFireInOrderOfTheirDueTimes) {
    const AgpsMsgId ids[] = {0x900706, 0x900806, 0x900906};  // unlisted: default row
    const struct {
        uint32_t durations[3];
        int order[3];  // indexes of ids, by expiry
    } cases[] = {
        {{40, 20, 2}, {2, 1, 0}},
        {{2, 20, 40}, {0, 1, 2}},
        {{20, 40, 2}, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.durations[0]);
        {
            std::lock_guard<std::mutex> lock(m_rec.mu);
            m_rec.seen.clear();
        }
        for (int i = 0; i < 3; ++i) ASSERT_EQ(1, AgpsFsmStartTimer(ids[i], c.durations[i]));
        ASSERT_TRUE(m_rec.WaitUntil([&] { return m_rec.seen.size() == 3; }));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ids[c.order[k]], m_rec.seen[size_t(k)].holderId);
    }
}

TEST_F(AgpsFsmTimerTest, ShutdownCancelsRunningTimers) {
    // Due well after the shutdown, however slowly a loaded machine runs it; the modules are
    // spawned again, so that a timer the shutdown left running would have somewhere to fire.
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerA, 1000));
    ASSERT_EQ(1, AgpsFsmStartTimer(kTimerB, 1000));
    AgpsShutdownAllFsm();
    EXPECT_EQ(0u, m_rec.Count('T', kTimerA));
    EXPECT_EQ(0u, m_rec.Count('T', kTimerB));
    SetUp();
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_EQ(0u, m_rec.Count('T', kTimerA));
    EXPECT_EQ(0u, m_rec.Count('T', kTimerB));
    EXPECT_EQ(0, AgpsFsmStopTimer(kTimerA));
    EXPECT_EQ(0, AgpsFsmStopTimer(kTimerB));
}

}  // namespace
