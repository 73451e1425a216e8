#pragma once
// GNM and the other modules started in-process with GNS_Initialize, in the private mount
// namespace, with the chip simulator on a pty named by the HAL configuration. One start per
// process: CTest runs every case in a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AgpsFsm.h"
#include "ChipFirmware.h"
#include "GnmStateTables.h"
#include "GnssChipSim.h"
#include "GnssHswInit.h"
#include "GnssSandbox.h"
#include "NamespaceRequirement.h"
#include "TraceCapture.h"
#include "gnm03HwStatus.h"
#include "gnm06TestMode.h"
#include "gnm30HostCap.h"

namespace gnmtest {

using gnsssim::ChipFamily;
using gnsssim::ChipModel;
using gnsssim::DefaultModel;
using gnsssim::GnssChipSim;

// What the asynchronous answers of GNM brought, collected from GNM's thread.
struct Answers {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<GnmHwStatusReport> reports;
    std::vector<GnmHostCapability> caps;
    struct TmCall {
        uint32_t kind;
        std::vector<uint8_t> data;
    };
    std::vector<TmCall> tm;

    static Answers& Get() {
        static Answers a;
        return a;
    }
    static void OnReport(uint32_t, uint32_t, const GnmHwStatusReport* r) {
        Answers& a = Get();
        std::lock_guard<std::mutex> lock(a.mutex);
        a.reports.push_back(*r);
        a.cv.notify_all();
    }
    static void OnCap(uint32_t, uint32_t, const GnmHostCapability* c) {
        Answers& a = Get();
        std::lock_guard<std::mutex> lock(a.mutex);
        a.caps.push_back(*c);
        a.cv.notify_all();
    }
    static void OnTm(uint32_t kind, const uint8_t* data, uint16_t length) {
        Answers& a = Get();
        std::lock_guard<std::mutex> lock(a.mutex);
        a.tm.push_back({kind, data != nullptr ? std::vector<uint8_t>(data, data + length)
                                              : std::vector<uint8_t>()});
        a.cv.notify_all();
    }
    template <typename Pred>
    bool waitFor(Pred pred, unsigned ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
};

class GnmBringUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gnsssim::EnterGnssSandbox(&why))
            QX_NAMESPACE_UNAVAILABLE("chip bring-up tests skipped: " + why);
        if (system("rm -f /etc/gnss/*.cfg /etc/gnss/*.tmp") != 0) {
        }
        gnsstest::ClearChipFiles();
        m_trace = std::make_unique<qxtest::TraceCapture>();
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x0F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    }
    void TearDown() override {
        if (m_started) GNS_DeInitialize();
        m_sim.reset();
    }
    // The chip of the family with its files (the configuration file unless told otherwise).
    GnssChipSim& Chip(const ChipModel& model, bool withConfig = true) {
        if (withConfig) gnsstest::WriteChipFile(model, 'P', 'o', 100);
        m_sim = std::make_unique<GnssChipSim>(model);
        EXPECT_TRUE(m_sim->ok());
        EXPECT_TRUE(gnsssim::WriteHalConfig(m_sim->slaveName()));
        return *m_sim;
    }
    void Start() {
        GNS_Initialize();
        m_started = g_GnsInit != 0;
        ASSERT_TRUE(m_started);
    }
    static const AgpsFsmStateRow* State() {
        const AgpsFsmStateRow* s = nullptr;
        AgpsGetFsmState(GNM_MODULE_ID, &s);
        return s;
    }
    static bool WaitState(const AgpsFsmStateRow* want, unsigned ms) {
        const auto t0 = std::chrono::steady_clock::now();
        while (State() != want) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(ms)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The hardware status report as GNM answers it now.
    static GnmHwStatusReport Report() {
        Answers& a = Answers::Get();
        size_t before;
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            before = a.reports.size();
        }
        EXPECT_EQ(Gnm_GetHWReadyStatus(7, &Answers::OnReport), 0u);
        EXPECT_TRUE(a.waitFor([&] { return a.reports.size() > before; }, 3000));
        std::lock_guard<std::mutex> lock(a.mutex);
        return a.reports.empty() ? GnmHwStatusReport{} : a.reports.back();
    }
    static GnmHostCapability Capability() {
        Answers& a = Answers::Get();
        size_t before;
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            before = a.caps.size();
        }
        EXPECT_EQ(Gnm_RequestCapabilities(9, &Answers::OnCap), 0u);
        EXPECT_TRUE(a.waitFor([&] { return a.caps.size() > before; }, 3000));
        std::lock_guard<std::mutex> lock(a.mutex);
        return a.caps.empty() ? GnmHostCapability{} : a.caps.back();
    }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : m_trace->texts(LBS_OSA_TRACE_MOD_GNM)) n += t == text;
        return n;
    }
    bool WaitTrace(const std::string& text, size_t n, unsigned ms) const {
        const auto t0 = std::chrono::steady_clock::now();
        while (Count(text) < n) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(ms)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::unique_ptr<qxtest::TraceCapture> m_trace;
    std::unique_ptr<GnssChipSim> m_sim;
    bool m_started = false;
};

}  // namespace gnmtest
