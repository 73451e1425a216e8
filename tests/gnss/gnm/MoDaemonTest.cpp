// The real locatord on the simulated chip, with GNM tracing every severity to its file: a
// periodic session on a configuration asking for the network's triggered service falls back to
// the chip; once the chip says it lacks assistance, the session's MO request goes to LSIM, which
// refuses it, and the client keeps getting its fixes from the chip.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::Le;
using gnsstest::TestClient;

// Bounds that only keep a broken daemon from hanging the test.
constexpr unsigned kLongWaitMs = 60000;
constexpr uint32_t kServiceStart = 0, kServiceStop = 2, kPeriodicFix = 3, kSingleShotFix = 5,
                   kNavData = 8, kSetUserConfig = 24, kRegisterClient = 61, kStoreXoCalib = 72;
constexpr uint32_t kCapConfig = 0x4000, kCapTestMode = 0x1;

// The chip's assistance status ('A' 'A' host record): reference time needed, no constellation.
std::vector<uint8_t> TimeNeeded() {
    std::vector<uint8_t> r(1872, 0);
    r[4] = 1;
    return r;
}

void Put32(Bytes* b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) (*b)[at + i] = uint8_t(v >> (8 * i));
}

// A user configuration that changes the SUPL group only: version 2 and the MO triggered service
// on, reporting intervals of 1 to 3600 s.
Bytes TriggeredServiceConfig() {
    Bytes b(2748, 0);
    Put32(&b, 8, 0x020);  // section: SUPL (configuration-mask change mask 0)
    Put32(&b, 64, 0x90);  // SUPL mask: version 2, MO triggered service
    Put32(&b, 68, 0x90);  // its change mask
    Put32(&b, 72, 0x02);  // SUPL set: reporting intervals
    Put32(&b, 80, 1);     // minimum, s
    Put32(&b, 84, 3600);  // maximum, s
    return b;
}

// A user configuration that changes the configuration mask only: user plane allowed and
// preferred, MO sessions allowed (what the assistance refresh needs).
Bytes RefreshConfig() {
    Bytes b(2748, 0);
    Put32(&b, 0, 0x0D);  // configuration-mask change mask
    Put32(&b, 4, 0x0D);  // configuration mask
    return b;
}

class MoDaemonTest : public gnsssim::LocatordFixture {
protected:
    MoDaemonTest() : LocatordFixture(/*mustOutliveTest=*/false, /*answerMs=*/kLongWaitMs) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        // The logs of an earlier daemon of this process would answer the waits below at once.
        if (system("rm -f /etc/gnss/*.cfg /var/log/gnss/GNSS_GNM.log*") != 0) {
        }
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        m_chip->setAssistStatus(TimeNeeded());
        ASSERT_TRUE(LocatordHarness::writeTraceConfig({13}));
        ASSERT_NO_FATAL_FAILURE(StartDaemon(kLongWaitMs, kLongWaitMs));
    }
    // Polls the manager's log until one of the texts is in it; the index of the first one found,
    // -1 when none came within the bound.
    static bool WaitForText(const std::string& text) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
        while (std::chrono::steady_clock::now() < until) {
            if (LocatordHarness::readFile(kGnmLog).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(MoDaemonTest, RefusedMoRequestLeavesThePeriodicSessionWithTheChip) {
    auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
    ASSERT_TRUE(c->ok());
    ASSERT_EQ(Ask(*c, kRegisterClient, 1, Le({{kCapConfig, 4}, {0, 4}}, 112)), 0u);
    ASSERT_EQ(Ask(*c, kSetUserConfig, 2, TriggeredServiceConfig()), 0u);
    ASSERT_EQ(Ask(*c, kServiceStart, 5), 0u);
    // Navigation records every 1000 ms: at least the minimum reporting interval.
    ASSERT_EQ(Ask(*c, kPeriodicFix, 5, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)), 0u);

    ASSERT_TRUE(WaitForText(" Result=1 MoType=0")) << LocatordHarness::readFile(kGnmLog);
    const std::string log = LocatordHarness::readFile(kGnmLog);
    const size_t request = log.find("GNM-->LSIM : GNM_LSIM_MO_START_REQ");
    const size_t refusal = log.find("GNM_LSIM_MO_START_CNF: SessionID=");
    ASSERT_NE(request, std::string::npos) << log;
    ASSERT_NE(refusal, std::string::npos) << log;
    EXPECT_LT(request, refusal);
    EXPECT_EQ(log.find("MO assist never requested"), std::string::npos) << log;

    // Fixes keep coming from the chip after the refusal.
    m_others.clear();
    while (c->read(0)) {
    }
    int nav = 0;
    for (int i = 0; i < 20 && nav < 3; ++i) {
        std::optional<Frame> f = c->read(kLongWaitMs / 20);
        if (!f || f->command != kNavData) continue;
        EXPECT_EQ(f->requestId, 5u);
        EXPECT_EQ(f->payload.size(), 968u);
        ++nav;
    }
    EXPECT_EQ(nav, 3);
    EXPECT_FALSE(c->garbage());
}

// The assistance refresh lives only while a periodic session runs: replacing the client's
// periodic request by a single shot destroys it, and once the service stops GNM is Idle again,
// where it takes the test client's calibration.
TEST_F(MoDaemonTest, SingleShotReplacingThePeriodicRequestEndsTheRefresh) {
    auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
    ASSERT_TRUE(c->ok());
    ASSERT_EQ(Ask(*c, kRegisterClient, 1, Le({{kCapConfig, 4}, {0, 4}}, 112)), 0u);
    ASSERT_EQ(Ask(*c, kSetUserConfig, 2, RefreshConfig()), 0u);
    ASSERT_EQ(Ask(*c, kServiceStart, 5), 0u);
    ASSERT_EQ(Ask(*c, kPeriodicFix, 5, Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)), 0u);
    ASSERT_TRUE(WaitForText("NAR: Instantiated")) << LocatordHarness::readFile(kGnmLog);

    ASSERT_EQ(Ask(*c, kSingleShotFix, 5, Le({{1, 1}, {0, 1}, {0, 2}, {30000, 4}}, 16)), 0u);
    ASSERT_TRUE(WaitForText("NAR: Destroyed")) << LocatordHarness::readFile(kGnmLog);
    ASSERT_EQ(Ask(*c, kServiceStop, 5), 0u);

    // The test client's calibration, kind 1: the ME part only.
    auto t = std::make_unique<TestClient>(LocatordHarness::connectClient());
    ASSERT_TRUE(t->ok());
    ASSERT_EQ(Ask(*t, kRegisterClient, 1, Le({{kCapTestMode, 4}, {0, 4}}, 112)), 0u);
    Bytes calib(44, 0);
    Put32(&calib, 0, 1);
    for (size_t i = 24; i < 44; ++i) calib[i] = uint8_t(i);
    ASSERT_EQ(Ask(*t, kStoreXoCalib, 6, calib), 0u);
    EXPECT_TRUE(WaitForText("Gnm12_82 : Store Calibration Data Requested!!!"))
        << "GNM is Idle after the stop\n"
        << LocatordHarness::readFile(kGnmLog);
    EXPECT_FALSE(c->garbage());
}

}  // namespace
