// LSIM's timer pool, run by the real LSIM module of the product's table row.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "LsimTraces.h"
#include "lsim12timers.h"

namespace {

std::mutex g_Mutex;
std::condition_variable g_Cv;
std::vector<std::pair<char, uint32_t>> g_Fired;

void FiredA(uint32_t source) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Fired.push_back({'A', source});
    g_Cv.notify_all();
}
void FiredB(uint32_t source) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Fired.push_back({'B', source});
    g_Cv.notify_all();
}

constexpr uint32_t k_Hour = 3600000u;

class LsimTimers : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Fired.clear();
        }
        const AgpsFsmEntry table[] = {
            {0xAE, LSIM_MODULE_ID, a_LSIMInitState, lsim0_01Init, lsim0_02DeInit, 22, {}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {}},
        };
        ASSERT_EQ(1, AgpsSpawnFsm(table));
        // The pool is LSIM's once its start routine has run.
        WaitFor([&] { return traces.lsim("-lsim1_04InitRoutine"); });
    }
    void TearDown() override { AgpsShutdownAllFsm(); }

    template <typename Pred>
    void WaitFor(Pred pred) {
        // Waits for an event, not for a time: the bound only ends a broken run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!pred() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(pred());
    }

    lsimtest::LsimTraces traces;
};

TEST_F(LsimTimers, TwentyFirstStartIsRefusedAndTracedOnTheOsModule) {
    for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(1, lsim12_01StartTimer(FiredA, i, k_Hour, 3));
    EXPECT_EQ(0, lsim12_01StartTimer(FiredA, 20, k_Hour, 3));
    bool found = false;
    for (const auto& t : traces.texts(LBS_OSA_TRACE_MOD_OSAL))
        found |= t.rfind("lsim12_01StartTimer ", 0) == 0 &&
                 t.find(" TIMS : Insufficient LSIM Timers") != std::string::npos;
    EXPECT_TRUE(found);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(1, vg_LSIM_TimerArray[i].v_Active);
}

TEST_F(LsimTimers, StoppingATimerThatDoesNotRunFails) {
    EXPECT_EQ(0, lsim12_02StopTimer(42, 3));
    EXPECT_TRUE(traces.lsim("Timer ID 0x2A not found"));
    ASSERT_EQ(1, lsim12_01StartTimer(FiredA, 42, k_Hour, 3));
    EXPECT_EQ(0, lsim12_02StopTimer(42, 1));  // another owner kind
    EXPECT_EQ(1, lsim12_02StopTimer(42, 3));
}

TEST_F(LsimTimers, RestartedForANewOwnerFiresOnceForTheNewOwner) {
    ASSERT_EQ(1, lsim12_01StartTimer(FiredA, 1, k_Hour, 3));
    ASSERT_EQ(1, lsim12_02StopTimer(1, 3));
    ASSERT_EQ(1, lsim12_01StartTimer(FiredB, 2, 10, 3));
    {
        std::unique_lock<std::mutex> lock(g_Mutex);
        ASSERT_TRUE(g_Cv.wait_for(lock, std::chrono::minutes(2), [] { return !g_Fired.empty(); }));
    }
    // Once LSIM's thread has ended, its expiry handling is complete and the pool may be read.
    AgpsShutdownAllFsm();
    EXPECT_EQ(0, vg_LSIM_TimerArray[0].v_Active);
    std::lock_guard<std::mutex> lock(g_Mutex);
    ASSERT_EQ(1u, g_Fired.size());
    EXPECT_EQ('B', g_Fired[0].first);
    EXPECT_EQ(2u, g_Fired[0].second);
}

TEST_F(LsimTimers, ExpiryOfAFreedSlotOnlyTraces) {
    AgpsFsmObject obj{0x83, LSIM_TIMER_ID(5), nullptr};
    // Run on LSIM's thread's behalf: nothing else touches the pool now.
    lsim12_05TimerExpiry(&obj);
    EXPECT_TRUE(traces.lsim("Callback Not provided!"));
    AgpsFsmObject unknown{0x83, 0x837807u, nullptr};
    lsim12_05TimerExpiry(&unknown);
    EXPECT_TRUE(traces.lsim("Handle for LsimTimer 8615943 not found"));
}

// Without a module at LSIM's id the messaging service starts no timer for the pool.
TEST(LsimTimersRefused, ATimerTheMessagingServiceRefusesLeavesItsSlotFree) {
    lsimtest::LsimTraces traces;
    lsim12_00TimersInit();
    EXPECT_EQ(0, lsim12_01StartTimer(FiredA, 7, k_Hour, 3));
    for (const LsimTimer& t : vg_LSIM_TimerArray) {
        EXPECT_EQ(0, t.v_Active);
        EXPECT_EQ(-1, t.v_SourceId);
    }
    // Nothing runs that a stop could find.
    EXPECT_EQ(0, lsim12_02StopTimer(7, 3));
}

}  // namespace
