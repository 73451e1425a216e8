#pragma once
// Fixture of the chip link tests: a private mount namespace, the simulated chip on a pty named
// by the HAL configuration, the HAL module alone in the messaging service and the toy manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "Hal15_Revision.h"
#include "HalModule.h"
#include "NamespaceRequirement.h"
#include "RingDrain.h"
#include "ToyGnm.h"
#include "TraceCapture.h"
#include "tmBufMgt.h"

namespace gnsssim {
// Chip families print by name in test output.
inline std::string FamilyName(ChipFamily family) {
    switch (family) {
        case ChipFamily::TesselPG1:
            return "TesselPG1";
        case ChipFamily::TesselPG2:
            return "TesselPG2";
        case ChipFamily::Brindle:
            return "Brindle";
        case ChipFamily::Cobblerun:
            return "Cobblerun";
        case ChipFamily::BrindleES2:
            return "BrindleES2";
        case ChipFamily::Vanta88:
            return "Vanta88";
    }
    return "Family" + std::to_string(int(family));
}

inline void PrintTo(ChipFamily family, std::ostream* os) {
    *os << FamilyName(family);
}
}  // namespace gnsssim

namespace gnsstest {

using gnsssim::ChipFamily;
using gnsssim::ChipModel;
using gnsssim::DefaultModel;
using gnsssim::FamilyName;
using gnsssim::GnssChipSim;
using gnsssim::Reply;
using Bytes = std::vector<uint8_t>;

const ChipFamily kAllFamilies[] = {ChipFamily::TesselPG1,  ChipFamily::TesselPG2,
                                   ChipFamily::Brindle,    ChipFamily::Cobblerun,
                                   ChipFamily::BrindleES2, ChipFamily::Vanta88};

// Cases of a test over the chip families are named by the family.
inline std::string FamilyParamName(const ::testing::TestParamInfo<ChipFamily>& info) {
    return FamilyName(info.param);
}

constexpr uint32_t kStartMs = 4000;  // a start takes about 1 s (power sleeps, settle time, baud)

inline std::string Cmds(const std::vector<gnsssim::HostFrame>& frames) {
    std::string s;
    for (const auto& f : frames)
        if (f.mc == 'B') s += std::string{char(f.mid), char(f.midex), ' '};
    return s;
}

class HalLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why)) {
            QX_NAMESPACE_UNAVAILABLE("chip link tests skipped: " + why);
        }
        m_trace = std::make_unique<qxtest::TraceCapture>();
        RingDrain::Install();
        ToyGnm::Get().reset();
        memset(&g_RevisionCntxt, 0, sizeof g_RevisionCntxt);
        HalPltHWSettings none{};
        Hal_SetConfigurations(&none);
        ClearChipFiles();
        m_gpio = std::make_unique<gnsssim::GpioRecorder>();
        ASSERT_TRUE(ToyGnm::SpawnHal());
        m_spawned = true;
    }
    void TearDown() override {
        if (!m_spawned) return;
        AgpsShutdownAllFsm();
        m_sim.reset();
        RingDrain::Uninstall();
    }
    // The configuration file is the one file without which a Brindle, Cobblerun or Vanta88 chip
    // does not start; withConfig false leaves the firmware directory empty.
    GnssChipSim& Chip(const ChipModel& model, bool withConfig = true) {
        if (withConfig) WriteChipFile(model, 'P', 'o', 100);
        m_sim = std::make_unique<GnssChipSim>(model);
        EXPECT_TRUE(m_sim->ok());
        EXPECT_TRUE(gnsssim::WriteHalConfig(m_sim->slaveName()));
        return *m_sim;
    }
    std::vector<StartCall> Start(size_t reports, uint32_t ms = kStartMs) {
        const size_t before = ToyGnm::Get().waitStarts(0, 0).size();
        Hal_StartConn(ToyGnm::StartCb);
        return ToyGnm::Get().waitStarts(before + reports, ms);
    }
    void Stop() {
        const size_t before = ToyGnm::Get().waitStops(0, 0).size();
        Hal_StopConn(ToyGnm::StopCb);
        ASSERT_EQ(before + 1, ToyGnm::Get().waitStops(before + 1, 3000).size());
    }
    // The recorder sees a write shortly after it was closed.
    std::string LastGpio(const std::string& expect) {
        std::string last;
        for (int i = 0; i < 100; ++i) {
            const auto v = m_gpio->values();
            last = v.empty() ? "" : v.back();
            if (last == expect) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return last;
    }
    bool Traced(const std::string& t) const {
        const auto v = m_trace->texts(LBS_OSA_TRACE_MOD_HAL);
        return std::find(v.begin(), v.end(), t) != v.end();
    }
    std::unique_ptr<qxtest::TraceCapture> m_trace;
    std::unique_ptr<gnsssim::GpioRecorder> m_gpio;
    std::unique_ptr<GnssChipSim> m_sim;
    bool m_spawned = false;
};

}  // namespace gnsstest
