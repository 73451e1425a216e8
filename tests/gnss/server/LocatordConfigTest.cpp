// The real locatord on the simulated chip: a client that has not registered for configuration
// may set the SLP address, which the daemon, running as its own user, stores; every other
// configuration command is refused.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <memory>
#include <string>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "LocatordHarness.h"
#include "NamespaceRequirement.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::TestClient;

class LocatordConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!m_harness.ready(&why)) QX_NAMESPACE_UNAVAILABLE("locatord tests skipped: " + why);
    }
    void TearDown() override {
        if (m_harness.alive()) m_harness.stop(SIGKILL);
    }
    LocatordHarness m_harness{LOCATORD_PATH};
};

uint32_t Ask(TestClient& c, uint32_t command, const Bytes& payload) {
    EXPECT_TRUE(c.send(command, 4, payload));
    auto f = c.readStatus(3000);
    return f ? f->status() : ~0u;
}

TEST_F(LocatordConfigTest, WithoutRegistrationOnlyTheSlpAddressIsTakenAndStored) {
    const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Brindle);
    gnsstest::ClearChipFiles();
    gnsstest::WriteChipFile(model, 'P', 'o', 100);
    gnsssim::GnssChipSim chip(model);
    ASSERT_TRUE(chip.ok());
    ASSERT_TRUE(gnsssim::WriteHalConfig(chip.slaveName()));
    ASSERT_TRUE(LocatordHarness::handToDaemon(chip.slaveName()));
    ASSERT_TRUE(m_harness.start()) << m_harness.output();
    // The user record exists once the chip is known.
    ASSERT_TRUE(LocatordHarness::waitForText("/var/log/gnss/GNSS_GNM.log",
                                             "HAL-->GNM : GNM_HAL_START_CNF", 10000));
    TestClient c(LocatordHarness::connectClient());
    ASSERT_TRUE(c.ok());
    const struct {
        uint32_t command;
        size_t size;
    } refused[] = {{24, 2748}, {25, 1016}, {26, 12}, {27, 8},
                   {28, 272},  {29, 56},   {30, 34}, {32, 4}};
    for (const auto& r : refused) {
        Bytes payload(r.size, 0);
        if (r.command == 32) payload[0] = 1;
        EXPECT_EQ(Ask(c, r.command, payload), 2u) << r.command;
    }
    Bytes slp(268, 0);
    slp[0] = 0xFF;  // the WLAN entry
    memcpy(slp.data() + 1, "wlan-slp.example", 16);
    slp[260] = 1;
    slp[264] = 16;
    slp[266] = 0x1C;  // 7196
    slp[267] = 0x1C;
    EXPECT_EQ(Ask(c, 31, slp), 0u);
    ASSERT_TRUE(LocatordHarness::waitForText("/etc/gnss/GNSSUser.cfg", "wlan-slp.example", 3000));
    const std::string file = LocatordHarness::readFile("/etc/gnss/GNSSUser.cfg");
    ASSERT_EQ(file.size(), 14292u);
    EXPECT_EQ(file.substr(11428 + 4, 17), std::string("wlan-slp.example\0", 17));
    EXPECT_EQ(uint8_t(file[11428 + 266]) | uint8_t(file[11428 + 267]) << 8, 7196);
    uint32_t sum = 0;
    for (size_t i = 0; i < 14288; ++i) sum += uint8_t(file[i]);
    uint32_t word;
    memcpy(&word, file.data() + 14288, 4);
    EXPECT_EQ(word, ~sum);
}

}  // namespace
