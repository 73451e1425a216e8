// The real locatord stopped by the init system, after its switch to its own user: SIGTERM ends
// every session the chip still runs, stops the modules and exits 0; a restart brings the chip
// up as before; a second SIGTERM during the stop ends the daemon at once. SIGINT, SIGHUP and
// SIGQUIT stop it the same way, and so does a stop signal that comes while it is still starting,
// or even before it has forked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "GnssSandbox.h"
#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Le;
using gnsstest::TestClient;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kRegisterClient = 61, kServiceStart = 0, kPeriodicFix = 3, kAddFence = 12,
                   kRegPosCache = 17;
const char* const kHalLog = "/var/log/gnss/GNSS_HAL.log";
const char* const kServerLog = "/var/log/gnss/GNSS_SERVER.log";

// A triangle around the simulated fix, event type 1 (entering), latency 100 ms.
Bytes Triangle() {
    Bytes b(204, 0);
    auto put = [&b](size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); };
    put(0, 100);
    put(20, 1000);  // fix interval
    put(40, 2);     // polygon
    b[44] = 3;
    const int32_t lat[3] = {4000000, 4100000, 4050000}, lon[3] = {500000, 500000, 600000};
    for (size_t i = 0; i < 3; ++i) {
        put(64 + 4 * i, uint32_t(lat[i]));
        put(124 + 4 * i, uint32_t(lon[i]));
    }
    b[200] = 1;
    return b;
}

// The GPIO value as the board has it: root's, which the daemon may no longer write once it runs
// as its own user, or the daemon's own.
void GpioOwnedBy(uid_t uid) {
    ASSERT_EQ(chown(GNSS_SANDBOX_GPIO, uid, uid), 0);
    ASSERT_EQ(chmod(GNSS_SANDBOX_GPIO, 0644), 0);
}

class LocatordStopTest : public gnsssim::LocatordFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        // A chip that watches geofences itself.
        ASSERT_NO_FATAL_FAILURE(AttachFenrix31());
    }
    void TearDown() override {
        LocatordFixture::TearDown();
        unlink(GNSS_SANDBOX_GPIO);
        std::ofstream(GNSS_SANDBOX_GPIO) << "";
        LocatordHarness::handToDaemon(GNSS_SANDBOX_GPIO);
    }
    // A client with three periodic fixes (requests 5, 8, 9), two geofences (6, 10) and a
    // position-cache session (7) running on the chip: more stops than the chip link has frames
    // awaiting the chip's acknowledgement.
    std::unique_ptr<TestClient> OpenSessions() {
        auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
        EXPECT_TRUE(c->ok());
        EXPECT_EQ(Ask(*c, kRegisterClient, 1, Le({{0x4000, 4}, {0xF, 4}}, 112)), 0u);
        for (uint32_t id : {5u, 6u, 7u, 8u, 9u, 10u}) EXPECT_EQ(Ask(*c, kServiceStart, id), 0u);
        for (uint32_t id : {5u, 8u, 9u}) {
            EXPECT_EQ(
                AskOnceStarted(*c, kPeriodicFix, id, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)),
                0u);
        }
        for (uint32_t id : {6u, 10u}) EXPECT_EQ(AskOnceStarted(*c, kAddFence, id, Triangle()), 0u);
        EXPECT_EQ(
            AskOnceStarted(*c, kRegPosCache, 7, Le({{1, 1}, {0, 1}, {0, 2}, {0, 4}, {10, 2}}, 20)),
            0u);
        EXPECT_TRUE(ChipGot('N', 's', 5000));
        EXPECT_TRUE(ChipGot('F', 'a', 5000));
        EXPECT_TRUE(ChipGot('P', 's', 5000));
        return c;
    }
    // Host frames of (mc, mid) the chip has received.
    size_t ChipCount(uint8_t mc, uint8_t mid) const {
        size_t n = 0;
        for (const auto& f : m_chip->received()) n += f.mc == mc && f.mid == mid ? 1 : 0;
        return n;
    }
    // Waits up to ms for count frames of (mc, mid); the count reached.
    size_t ChipCountReaches(uint8_t mc, uint8_t mid, size_t count, unsigned ms) const {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (ChipCount(mc, mid) < count && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ChipCount(mc, mid);
    }
};

TEST_F(LocatordStopTest, SigtermStopsEverySessionOnTheChipAndExitsZeroAndARestartStartsTheChip) {
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    auto c = OpenSessions();
    ASSERT_FALSE(HasFailure());
    // Powering the chip off needs root, which the daemon has given up: that step fails, traced.
    ASSERT_NO_FATAL_FAILURE(GpioOwnedBy(0));

    const auto t0 = Clock::now();
    const int st = m_harness.stop(SIGTERM, 10000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    ASSERT_NE(st, -1) << "locatord did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // About a second on a board; generous here, for a loaded machine, and checked only where
    // the daemon runs at its own speed.
#ifndef QX_SANITIZED
    EXPECT_LT(took.count(), 5000);
#else
    (void)took;
#endif
    // Every session the chip started is stopped.
    const struct {
        uint8_t mc, start, stop;
    } kinds[] = {{'N', 's', 't'}, {'F', 'a', 'r'}, {'P', 's', 't'}};
    for (const auto& k : kinds) {
        const size_t started = ChipCount(k.mc, k.start);
        EXPECT_GT(started, 0u);
        EXPECT_EQ(ChipCountReaches(k.mc, k.stop, started, 2000), started)
            << "stops of " << k.mc << k.stop;
    }
    EXPECT_NE(LocatordHarness::readFile(kHalLog).find("power off chip failed"), std::string::npos)
        << LocatordHarness::readFile(kHalLog);

    // Started again as at boot, the daemon brings the chip up as usual.
    ASSERT_NO_FATAL_FAILURE(GpioOwnedBy(gnsssim::kLocatordUid));
    unlink(kGnmLog);
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    const int again = m_harness.stop(SIGTERM, 10000);
    ASSERT_NE(again, -1);
    EXPECT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 0) << again;
}

TEST_F(LocatordStopTest, ASecondSigtermDuringTheStopEndsTheDaemonAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    auto c = OpenSessions();
    ASSERT_FALSE(HasFailure());
    // The stop's last step, the chip's power-off, waits for a reader of the GPIO value: a FIFO
    // holds the stop there for as long as the test needs.
    ASSERT_EQ(unlink(GNSS_SANDBOX_GPIO), 0);
    ASSERT_EQ(mkfifo(GNSS_SANDBOX_GPIO, 0666), 0);
    ASSERT_TRUE(LocatordHarness::handToDaemon(GNSS_SANDBOX_GPIO));

    ASSERT_EQ(kill(m_harness.pid(), SIGTERM), 0);
    ASSERT_TRUE(ChipGot('N', 't', 5000)) << "the stop did not begin";
    const int st = m_harness.stop(SIGTERM, 5000);
    ASSERT_NE(st, -1) << "locatord did not end on the second SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << st;
}

// Each signal that may reach a daemon (from init, a terminal, a log-rotation hook) stops it in
// order: one stop on the chip for each session of its two clients, exit 0.
class LocatordStopSignalTest : public LocatordStopTest,
                               public ::testing::WithParamInterface<int> {};

TEST_P(LocatordStopSignalTest, StopsEverySessionOnTheChipAndExitsZero) {
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    TestClient fixes(LocatordHarness::connectClient());
    TestClient fences(LocatordHarness::connectClient());
    ASSERT_TRUE(fixes.ok() && fences.ok());
    ASSERT_EQ(Ask(fixes, kRegisterClient, 1, Le({{0x4000, 4}, {0x1, 4}}, 112)), 0u);
    ASSERT_EQ(Ask(fences, kRegisterClient, 1, Le({{0x4000, 4}, {0x2, 4}}, 112)), 0u);
    ASSERT_EQ(Ask(fixes, kServiceStart, 5), 0u);
    ASSERT_EQ(Ask(fences, kServiceStart, 6), 0u);
    ASSERT_EQ(AskOnceStarted(fixes, kPeriodicFix, 5, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)),
              0u);
    ASSERT_EQ(AskOnceStarted(fences, kAddFence, 6, Triangle()), 0u);
    ASSERT_TRUE(ChipGot('N', 's', 5000));
    ASSERT_TRUE(ChipGot('F', 'a', 5000));
    ASSERT_EQ(ChipCount('N', 't'), 0u);
    ASSERT_EQ(ChipCount('F', 'r'), 0u);

    const int st = m_harness.stop(GetParam(), 10000);
    ASSERT_NE(st, -1) << "locatord did not end";
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(ChipCountReaches('N', 't', 1, 2000), 1u) << "the periodic fix's stop";
    EXPECT_EQ(ChipCountReaches('F', 'r', 1, 2000), 1u) << "the geofence's removal";
}

INSTANTIATE_TEST_SUITE_P(Signals, LocatordStopSignalTest,
                         ::testing::Values(SIGHUP, SIGQUIT, SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The daemon is taken as soon as it runs: a stop signal sent right after it has detached, while
// it is still setting itself up, waits for the stop in order.
TEST_F(LocatordStopTest, AStopSignalWhileStartingStopsInOrder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const int st = m_harness.stop(SIGTERM, 10000);
    ASSERT_NE(st, -1) << "locatord did not end";
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

// A stop signal that reaches locatord before its fork, while it is held writing its opening
// lines into a full pipe (a log reader that has stalled), still stops the daemon it forks, in
// order, and the started process's exit status says the start was stopped: 128 + the signal.
// The daemon then runs as its own user, as on a board.
class LocatordSignalledBeforeForkTest : public LocatordStopTest,
                                        public ::testing::WithParamInterface<int> {};

TEST_P(LocatordSignalledBeforeForkTest, TheDaemonItForksStopsInOrder) {
    const int sig = GetParam();
    ASSERT_TRUE(m_harness.startHeld());
    ASSERT_TRUE(m_harness.heldBeforeFork(10000)) << "not held in a write before its fork";
    ASSERT_EQ(kill(m_harness.firstPid(), sig), 0);
    ASSERT_TRUE(m_harness.drain(10000)) << "no daemon forked: " << m_harness.output();

    const int first = m_harness.firstExitStatus();
    EXPECT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 128 + sig)
        << "started process: "
        << (WIFEXITED(first) ? "exit " + std::to_string(WEXITSTATUS(first))
                             : std::string("signal ") + sigabbrev_np(WTERMSIG(first)));
    EXPECT_NE(m_harness.output().find("Lbs_LinuxDaemon: Child created, exiting\n"),
              std::string::npos)
        << m_harness.output();

    const int st = m_harness.waitForEnd(10000);
    ASSERT_NE(st, -1) << "daemon left running";
    ASSERT_TRUE(WIFEXITED(st)) << "daemon ended by signal " << sigabbrev_np(WTERMSIG(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // Taken by its socket server, the way every stop in order begins.
    const std::string taken = "FdHandler: signal " + std::to_string(sig) + " received, stopping";
    EXPECT_NE(LocatordHarness::readFile(kServerLog).find(taken), std::string::npos)
        << LocatordHarness::readFile(kServerLog);
    EXPECT_EQ(LocatordHarness::connectClient(0), -1) << "something still serves /tmp/gnss";
}

INSTANTIATE_TEST_SUITE_P(Signals, LocatordSignalledBeforeForkTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
