#pragma once
// The fixture of every test that runs the real locatord (LOCATORD_PATH names it): the harness,
// entered before anything else (the test is skipped, or fails under CI, where it cannot be), a
// simulated chip on the serial device the daemon is configured with, and the daemon killed after
// each test.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "LocatordHarness.h"
#include "NamespaceRequirement.h"

namespace gnsssim {

class LocatordFixture : public ::testing::Test {
protected:
    // mustOutliveTest: a daemon that ended before the test did fails it.
    explicit LocatordFixture(bool mustOutliveTest = false) : m_mustOutliveTest(mustOutliveTest) {}

    void SetUp() override {
        std::string why;
        if (!m_harness.ready(&why)) QX_NAMESPACE_UNAVAILABLE("locatord tests skipped: " + why);
    }
    void TearDown() override {
        if (m_mustOutliveTest) {
            if (m_started) {
                EXPECT_TRUE(m_harness.alive()) << "locatord ended";
                m_harness.stop(SIGKILL);
            }
        } else if (m_harness.alive()) {
            m_harness.stop(SIGKILL);
        }
    }

    // Leaves the model's patch file as the only firmware file.
    static void WriteFirmware(const ChipModel& model) {
        gnsstest::ClearChipFiles();
        gnsstest::WriteChipFile(model, 'P', 'o', 100);
    }
    // A simulated chip of the model, on the serial device the daemon will open.
    void AttachChip(const ChipModel& model) {
        m_chip = std::make_unique<GnssChipSim>(model);
        ASSERT_TRUE(m_chip->ok());
        ASSERT_TRUE(LocatordHarness::attachChip(m_chip->slaveName()));
    }
    // Starts the daemon; returns once it has detached.
    void Start(unsigned timeoutMs = 5000) {
        ASSERT_TRUE(m_harness.start(timeoutMs)) << m_harness.output();
        m_started = true;
    }
    // Starts the daemon and waits until its chip link has started the chip.
    void StartDaemon(unsigned startMs = 5000, unsigned chipMs = 10000) {
        ASSERT_NO_FATAL_FAILURE(Start(startMs));
        ASSERT_TRUE(LocatordHarness::waitForText(kGnmLog, "HAL-->GNM : GNM_HAL_START_CNF", chipMs))
            << LocatordHarness::readFile(kGnmLog);
    }

    static constexpr const char* kGnmLog = "/var/log/gnss/GNSS_GNM.log";

    LocatordHarness m_harness{LOCATORD_PATH};
    std::unique_ptr<GnssChipSim> m_chip;

private:
    const bool m_mustOutliveTest;
    bool m_started = false;
};

}  // namespace gnsssim
