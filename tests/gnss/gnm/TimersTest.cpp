// GNM's general timers and the recovery timer, on GNM's thread with the messaging service's real
// timers and an injected tick clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GnmHandlers.h"
#include "GnmTestModule.h"
#include "PorticoClock.h"
#include "TraceCapture.h"
#include "gnm04Timers.h"
#include "gnm05TimeUtils.h"

namespace {

using gnmtest::GnmTestModule;
using Clock = std::chrono::steady_clock;

// Tick clock of the tests: a base the test sets (and may jump) plus the real milliseconds since;
// while held, the base alone.
std::atomic<uint32_t> g_Base{0};
std::atomic<bool> g_Held{false};
Clock::time_point g_Start;

uint32_t TestClock() {
    if (g_Held.load()) return g_Base.load();
    return g_Base.load() +
           uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_Start)
                        .count());
}

class GnmTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        memset(&g_RecoveryTimer, 0, sizeof g_RecoveryTimer);
        g_GnmClockTicks.store(TestClock);
        m_gnm = std::make_unique<GnmTestModule>(a_GnmActiveState);
        ASSERT_TRUE(m_gnm->spawned());
        m_gnm->run([] { Gnm04_01InitTimers(); });
    }
    void TearDown() override {
        m_gnm.reset();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }
    qxtest::TraceCapture m_trace;
    std::unique_ptr<GnmTestModule> m_gnm;
};

// Instances reported by the recovery timer, with the real milliseconds since start, as they
// appear on the trace (looked at every few milliseconds).
struct Expiry {
    int instance;
    long ms;
};

std::vector<Expiry> WatchExpiries(const qxtest::TraceCapture& trace, Clock::time_point start,
                                  size_t want, long forMs) {
    const std::string prefix = "Gnm04_34: Recovery Timer Expired InsntId=";
    std::vector<Expiry> seen;
    size_t lines = 0;
    while (seen.size() < want && Clock::now() - start < std::chrono::milliseconds(forMs)) {
        const auto texts = trace.texts(LBS_OSA_TRACE_MOD_GNM);
        const long now = long(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        for (; lines < texts.size(); ++lines)
            if (texts[lines].rfind(prefix, 0) == 0)
                seen.push_back({std::stoi(texts[lines].substr(prefix.size())), now});
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return seen;
}

TEST_F(GnmTimersTest, RecoveryDeadlinesExpireInTheirOrderAlsoAcrossTheClockWrap) {
    enum Op { Start, Stop, Jump };
    struct Step {
        Op op;
        int instance;
        uint32_t ms;
    };
    struct Case {
        const char* what;
        uint32_t base;
        std::vector<Step> steps;
        std::vector<Expiry> expect;  // instance and real milliseconds after the steps
    };
    const Case cases[] = {
        {"three deadlines far from the wrap",
         1000,
         {{Start, 1, 300}, {Start, 2, 100}, {Start, 3, 200}},
         {{2, 100}, {3, 200}, {1, 300}}},
        {"deadlines on both sides of 0xFFFFFFFF",
         0xFFFFFF00u,
         {{Start, 1, 100}, {Start, 2, 300}, {Start, 3, 200}},
         {{1, 100}, {3, 200}, {2, 300}}},
        {"the later deadline added first, across the wrap",
         0xFFFFFF80u,
         {{Start, 2, 300}, {Start, 1, 100}},
         {{1, 100}, {2, 300}}},
        {"a deadline due exactly at tick 0",
         0xFFFFFF9Cu,
         {{Start, 1, 100}, {Start, 2, 150}},
         {{1, 100}, {2, 150}}},
        {"a moved deadline across the wrap",
         0xFFFFFF00u,
         {{Start, 1, 100}, {Start, 2, 200}, {Start, 1, 300}},
         {{2, 200}, {1, 300}}},
        {"a stopped deadline",
         0xFFFFFFF0u,
         {{Start, 1, 100}, {Start, 2, 200}, {Stop, 1, 0}},
         {{2, 200}}},
        {"an overdue deadline re-armed after the earliest is stopped",
         0xFFFFFE00u,
         {{Start, 1, 100}, {Start, 2, 600}, {Jump, 0, 700}, {Stop, 1, 0}, {Start, 3, 200}},
         {{2, 0}, {3, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_gnm->run([&] {
            memset(&g_RecoveryTimer, 0, sizeof g_RecoveryTimer);
            AgpsFsmStopTimer(GNM_RECOVERY_TIMER_EXPIRY);
        });
        m_trace.clear();
        const Clock::time_point start = Clock::now();
        // The steps see one tick (plus their jumps): a loaded machine that holds the thread
        // between two steps does not reorder their deadlines. The clock runs on from there.
        m_gnm->run([&] {
            g_Held.store(true);
            g_Base.store(c.base);
            for (const Step& s : c.steps) {
                if (s.op == Start) Gnm04_22StartRecoveryTimer(uint16_t(s.instance), s.ms);
                if (s.op == Stop) Gnm04_33StopRecoveryTimer(uint16_t(s.instance));
                if (s.op == Jump) g_Base.fetch_add(s.ms);
            }
            g_Start = Clock::now();
            g_Held.store(false);
        });
        // Expiries come in their order and never early; how late a loaded machine lets them be
        // seen is not the timers' doing. Once all are in, a further 250 ms shows no extra one.
        const long last = c.expect.back().ms;
        const auto seen = WatchExpiries(m_trace, start, c.expect.size(), last + 10000);
        ASSERT_EQ(seen.size(), c.expect.size());
        const long waited = long(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        const auto all =
            WatchExpiries(m_trace, start, c.expect.size() + 1, std::max(waited, last) + 250);
        ASSERT_EQ(all.size(), c.expect.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].instance, c.expect[i].instance) << "expiry " << i;
            EXPECT_GE(seen[i].ms, c.expect[i].ms - 5) << "expiry " << i;
        }
    }
}

TEST_F(GnmTimersTest, RecoveryTimerHoldsSixtyFourDeadlinesAndDropsTheNext) {
    m_gnm->run([] {
        for (uint16_t i = 1; i <= 65; ++i) Gnm04_22StartRecoveryTimer(i, 60000);
    });
    const auto texts = m_trace.texts(LBS_OSA_TRACE_MOD_GNM);
    size_t added = 0, dropped = 0;
    for (const std::string& t : texts) {
        added += t.rfind("Gnm04_32: Recovery timer added InstnId=", 0) == 0;
        dropped += t == " Gnm04_21: All recovery timers used, unable to add new one";
    }
    EXPECT_EQ(added, 64u);
    EXPECT_EQ(dropped, 1u);
    // Moving an existing deadline still works with the pool full.
    m_trace.clear();
    m_gnm->run([] { Gnm04_22StartRecoveryTimer(64, 100); });
    const auto seen = WatchExpiries(m_trace, Clock::now(), 2, 400);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].instance, 64);
}

TEST_F(GnmTimersTest, TwentyGeneralTimersThenTheTwentyFirstGetsNone) {
    std::vector<uint8_t> handles;
    m_gnm->run([&] {
        for (int i = 0; i < 21; ++i) handles.push_back(Gnm04_12StartGeneralTimer(60000, nullptr));
    });
    ASSERT_EQ(handles.size(), 21u);
    for (uint8_t i = 0; i < 20; ++i) EXPECT_EQ(handles[i], i);
    EXPECT_EQ(handles[20], GNM_TIMER_NONE);
    const auto osal = m_trace.texts(LBS_OSA_TRACE_MOD_OSAL);
    ASSERT_EQ(osal.size(), 1u);
    EXPECT_EQ(osal[0].rfind("Gnm04_12StartGeneralTimer ", 0), 0u) << osal[0];
    const std::string tail = " TIMS : Insufficient GNM Timers";
    EXPECT_EQ(osal[0].substr(osal[0].size() - tail.size()), tail);
    // A stopped slot is the next one handed out.
    uint8_t again = 0;
    m_gnm->run([&] {
        uint8_t h = 7;
        Gnm04_13StopGeneralTimer(&h);
        EXPECT_EQ(h, GNM_TIMER_NONE);
        again = Gnm04_12StartGeneralTimer(60000, nullptr);
    });
    EXPECT_EQ(again, 7);
}

std::vector<uint8_t> g_Fired;
uint8_t g_Restarted = GNM_TIMER_NONE;

void RestartOnce(uint8_t slot) {
    g_Fired.push_back(slot);
    if (g_Fired.size() == 1) g_Restarted = Gnm04_12StartGeneralTimer(20, RestartOnce);
}

TEST_F(GnmTimersTest, ExpiredSlotIsFreeBeforeItsCallbackRuns) {
    g_Fired.clear();
    g_Restarted = GNM_TIMER_NONE;
    uint8_t first = GNM_TIMER_NONE;
    m_gnm->run([&] { first = Gnm04_12StartGeneralTimer(20, RestartOnce); });
    ASSERT_EQ(first, 0);
    for (int i = 0; i < 100; ++i) {
        bool done = false;
        m_gnm->run([&] { done = g_Fired.size() == 2; });
        if (done) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_gnm->run([&] {
        EXPECT_EQ(g_Fired, (std::vector<uint8_t>{0, 0}));
        EXPECT_EQ(g_Restarted, 0);
    });
    const auto texts = m_trace.texts(LBS_OSA_TRACE_MOD_GNM);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Gnm10: GNM_GENERAL_TIMER1 for duration:20 ms started"),
              texts.end());
}

TEST_F(GnmTimersTest, ZeroMillisecondsNoneHandleAndIdleSlotChangeNothing) {
    uint8_t zero = 0;
    m_gnm->run([&] {
        zero = Gnm04_12StartGeneralTimer(0, RestartOnce);
        uint8_t none = GNM_TIMER_NONE;
        Gnm04_13StopGeneralTimer(&none);
        EXPECT_EQ(none, GNM_TIMER_NONE);
        uint8_t idle = 3;
        Gnm04_13StopGeneralTimer(&idle);
        EXPECT_EQ(idle, 3);
        Gnm04_22StartRecoveryTimer(5, 0);
    });
    EXPECT_EQ(zero, GNM_TIMER_NONE);
    EXPECT_EQ(m_trace.texts(LBS_OSA_TRACE_MOD_GNM),
              (std::vector<std::string>{"Gnm04_12: Timer requested with 0ms expiry",
                                        "Gnm04_13: GNM_GENERAL_TIMER4 Not running",
                                        "Gnm04_32: Timer requested with 0ms expiry"}));
}

TEST_F(GnmTimersTest, ExpiryOfAnIdleGeneralTimerIsReported) {
    // The clock stands at 1234 ms, however long the machine takes to get there.
    g_GnmClockTicks.store([]() -> uint32_t { return 1234; });
    m_gnm->run([] {
        void* payload = PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr));
        AgpsFsmObject obj{GNM_MODULE_ID, GNM_GENERAL_TIMER_ID(2), payload};
        Gnm04_11GeneralTimerExpiry(&obj);
        free(payload);
    });
    const auto texts = m_trace.texts(LBS_OSA_TRACE_MOD_GNM);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "OSAL-->GNM : GNM_GENERAL_TIMER_EXPIRY");
    EXPECT_EQ(texts[1],
              "Gnm04_04: Expired Timer ID[-8394502] @       1234 but no matching session ID");
}

TEST(GnmElapsedTimeTest, DifferencesHoldAcrossTheWrap) {
    EXPECT_EQ(Gnm05_02GetTimeDiffMs(0xFFFFFFF0u, 0x10u), 32u);
    EXPECT_EQ(Gnm05_02GetTimeDiffMs(100u, 250u), 150u);
    g_Base.store(0x10u);
    g_Start = Clock::now();
    g_GnmClockTicks.store([] { return g_Base.load(); });
    uint32_t elapsed = 0;
    EXPECT_EQ(Gnm05_01GetElapsedTime(0xFFFFFFF0u, &elapsed), 1);
    EXPECT_EQ(elapsed, 32u);
    EXPECT_EQ(Gnm05_01GetElapsedTime(0, nullptr), 0);
    g_GnmClockTicks.store([]() -> uint32_t { return 0; });
    elapsed = 7;
    EXPECT_EQ(Gnm05_01GetElapsedTime(0, &elapsed), 0);
    EXPECT_EQ(elapsed, 7u);
    g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
}

}  // namespace
