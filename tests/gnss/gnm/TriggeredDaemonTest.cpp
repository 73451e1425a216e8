// Triggered services with the real locatord, its real LSIM and the simulated chip, in a private
// mount namespace: a configuration that asks for the network's triggered services (SUPL 2, a
// minimum reporting interval of 1 s, the MO triggered service) makes the daemon ask LSIM, which
// refuses every triggered start, so the client is served locally all the same.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "LocatordFixture.h"
#include "TestClient.h"
#include "gnm31UserCfg.h"
#include "gnm36CfgFile.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::Frame;
using gnsstest::Le;
using gnsstest::TestClient;

constexpr uint32_t kServiceStart = 0, kPeriodicFix = 3, kNavData = 8, kAddFence = 12;
constexpr uint32_t kRegisterClient = 61;
constexpr const char* kUserCfg = "/etc/gnss/GNSSUser.cfg";

// The default user configuration with the triggered services asked for.
bool WriteUserConfig() {
    GnmUsrConfig cfg;
    Gnm31_01SetDefaultUserCfg(&cfg);
    cfg.u32_SuplMask |= GNM_USR_SUPL_V2 | GNM_USR_SUPL_MO_TRIGGERED;
    cfg.u32_SuplMinReportInterval = 1;
    cfg.u32_SuplMaxReportInterval = 3600;
    cfg.u32_Checksum = Gnm36_01CalcChecksum(reinterpret_cast<const uint8_t*>(&cfg), sizeof cfg);
    {
        std::ofstream out(kUserCfg, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&cfg), sizeof cfg);
        if (!out) return false;
    }
    return LocatordHarness::handToDaemon(kUserCfg);
}

class TriggeredDaemonTest : public gnsssim::LocatordFixture {
protected:
    TriggeredDaemonTest() : LocatordFixture(/*mustOutliveTest=*/true) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::SetUp());
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(AttachFenrix31());
        ASSERT_TRUE(WriteUserConfig());
        ASSERT_NO_FATAL_FAILURE(StartDaemon());
    }
    void TearDown() override {
        LocatordFixture::TearDown();
        std::remove(kUserCfg);
    }
    // The start went to LSIM and LSIM's refusal came back.
    static void ExpectRefusedStart() {
        EXPECT_TRUE(LocatordHarness::waitForText(
            kGnmLog, "GNM-->LSIM :TRGS GNM_LSIM_TRIGGERED_START_REQ", 10000))
            << LocatordHarness::readFile(kGnmLog);
        EXPECT_TRUE(LocatordHarness::waitForText(
            kGnmLog, "v_Result=3,v_MoType=0, AreaInfoMapping =0", 10000))
            << LocatordHarness::readFile(kGnmLog);
    }
};

TEST_F(TriggeredDaemonTest, RefusedPeriodicTriggeredStartStillDeliversFixes) {
    auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
    ASSERT_TRUE(c->ok());
    ASSERT_EQ(Ask(*c, kRegisterClient, 1, Le({{0x4000, 4}, {0xF, 4}}, 112)), 0u);
    ASSERT_EQ(Ask(*c, kServiceStart, 9), 0u);
    // Navigation records every 1000 ms: the configured minimum reporting interval.
    const Bytes periodic = Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8);
    ASSERT_EQ(AskOnceStarted(*c, kPeriodicFix, 9, periodic), 0u);
    ExpectRefusedStart();
    EXPECT_TRUE(ChipGot('N', 's', 10000)) << "the chip positions after the refusal";
    const std::optional<Frame> nav = m_others.next(*c, kNavData, 15000);
    ASSERT_TRUE(nav) << "no GNSS_SOCKET_NAVDATA";
    EXPECT_EQ(nav->requestId, 9u);
}

TEST_F(TriggeredDaemonTest, RefusedAreaEventStartPutsTheGeofenceOnTheChip) {
    auto c = std::make_unique<TestClient>(LocatordHarness::connectClient());
    ASSERT_TRUE(c->ok());
    ASSERT_EQ(Ask(*c, kServiceStart, 7), 0u);
    // A circle, event type 1, latency 100, fix interval 1000 ms: the network route.
    Bytes fence(204, 0);
    memcpy(fence.data(), Le({{100, 4}}, 4).data(), 4);
    memcpy(fence.data() + 20, Le({{1000, 4}}, 4).data(), 4);
    memcpy(fence.data() + 64, Le({{4000000, 4}}, 4).data(), 4);
    memcpy(fence.data() + 124, Le({{uint32_t(-1000000), 4}}, 4).data(), 4);
    memcpy(fence.data() + 184, Le({{1000, 4}}, 4).data(), 4);  // radius
    fence[200] = 1;
    ASSERT_EQ(AskOnceStarted(*c, kAddFence, 7, fence), 0u);
    ExpectRefusedStart();
    EXPECT_TRUE(ChipGot('F', 'a', 10000)) << "no add geofence at the chip";
}

}  // namespace
