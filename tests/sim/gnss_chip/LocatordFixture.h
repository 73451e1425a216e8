#pragma once
// The fixture of every test that runs the real locatord (LOCATORD_PATH names it): the harness,
// entered before anything else (the test is skipped, or fails under CI, where it cannot be), a
// simulated chip on the serial device the daemon is configured with, commands of test clients
// answered with the frames that come before their statuses kept, and the daemon killed after
// each test.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "LocatordHarness.h"
#include "NamespaceRequirement.h"
#include "TestClient.h"

namespace gnsssim {

class LocatordFixture : public ::testing::Test {
protected:
    // mustOutliveTest: a daemon that ended before the test did fails it. answerMs: how long Ask
    // and Next wait for what the daemon sends.
    explicit LocatordFixture(bool mustOutliveTest = false, unsigned answerMs = 5000)
        : m_mustOutliveTest(mustOutliveTest), m_answerMs(answerMs) {}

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
    // A Brindle chip, its patch file the only firmware file.
    void AttachBrindle() {
        const ChipModel model = DefaultModel(ChipFamily::Brindle);
        WriteFirmware(model);
        AttachChip(model);
    }
    // A Fenrix31: a Tessel PG2 with extended product bit 0 clear, which watches geofences itself.
    void AttachFenrix31() {
        ChipModel model = DefaultModel(ChipFamily::TesselPG2);
        model.extProductId = 0;
        AttachChip(model);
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

    // The status of the command (~0u when none came in time); other frames that come first are
    // kept in m_others.
    uint32_t Ask(gnsstest::TestClient& c, uint32_t command, uint32_t id,
                 const gnsstest::Bytes& payload = {}) {
        EXPECT_TRUE(c.send(command, id, payload));
        return m_others.statusOf(c, id, m_answerMs);
    }
    // Asks again while the chip is still starting (4).
    uint32_t AskOnceStarted(gnsstest::TestClient& c, uint32_t command, uint32_t id,
                            const gnsstest::Bytes& payload = {}) {
        return RetryWhileStarting([&] { return Ask(c, command, id, payload); });
    }
    // The status ask() gives once it is not "chip still starting" (4): asked again every 100 ms,
    // 100 times at most.
    template <typename AskFn>
    static uint32_t RetryWhileStarting(AskFn ask) {
        uint32_t s = 4;
        for (int i = 0; i < 100 && s == 4; ++i) {
            s = ask();
            if (s == 4) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return s;
    }
    // The next frame of that command, from m_others or still to come.
    std::optional<gnsstest::Frame> Next(gnsstest::TestClient& c, uint32_t command) {
        return Next(c, command, m_answerMs);
    }
    std::optional<gnsstest::Frame> Next(gnsstest::TestClient& c, uint32_t command, unsigned ms) {
        return m_others.next(c, command, ms);
    }
    // Whether the chip has received a host frame of (mc, mid), waiting at most ms for one.
    bool ChipGot(uint8_t mc, uint8_t mid, unsigned ms) const {
        const auto t0 = std::chrono::steady_clock::now();
        do {
            for (const auto& f : m_chip->received())
                if (f.mc == mc && f.mid == mid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(ms));
        return false;
    }

    static constexpr const char* kGnmLog = "/var/log/gnss/GNSS_GNM.log";

    LocatordHarness m_harness{LOCATORD_PATH};
    std::unique_ptr<GnssChipSim> m_chip;
    // Frames the clients got while Ask or Next waited for another.
    gnsstest::FrameBacklog m_others;

private:
    const bool m_mustOutliveTest;
    const unsigned m_answerMs;
    bool m_started = false;
};

}  // namespace gnsssim
