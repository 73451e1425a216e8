// GNM's start of the chip up to Idle against the chip link's own bring-up inside it, in one run:
// a fatal chip status makes GNM stop and start the link again; the chip link's part ends with its
// start report, GNM's with the state Idle. At 115200 and 3,000,000 baud on a Vanta88 chip (needs
// root for the private mount namespace).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "AgpsFsm.h"
#include "ChipFirmware.h"
#include "GnmStateTables.h"
#include "GnssChipSim.h"
#include "GnssHswInit.h"
#include "GnssSandbox.h"
#include "LbsOsaTrace.h"
#include "gnm32PltfmCfg.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_Mutex;
Clock::time_point g_Restart, g_LinkUp;
bool g_SawRestart = false, g_SawLinkUp = false;
std::unique_ptr<gnsssim::GnssChipSim> g_Chip;
bool g_Ready = false;

void Hook(void*, uint8_t, uint8_t, const char* text, uint32_t length) {
    const std::string t(text, length);
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (t == "Gnm08_02 : Connection closed, now starting again") {
        g_Restart = Clock::now();
        g_SawRestart = true;
    } else if (t == " HAL Start SUCCESS" && g_SawRestart) {
        g_LinkUp = Clock::now();
        g_SawLinkUp = true;
    }
}

const AgpsFsmStateRow* State() {
    const AgpsFsmStateRow* s = nullptr;
    AgpsGetFsmState(0x80, &s);
    return s;
}

bool WaitIdle(unsigned ms) {
    const auto t0 = Clock::now();
    while (State() != a_GnmIdleState) {
        if (Clock::now() - t0 > std::chrono::milliseconds(ms)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void BM_GnmStartToIdleAgainstLinkBringUp(benchmark::State& state) {
    if (!g_Ready) {
        state.SkipWithError("GNM did not reach Idle");
        for (auto _ : state) {
        }
        return;
    }
    // The link settings of the platform configuration name the baud rate of the next start.
    g_PltfmConfig.cfg.u32_Mask |= 0x040u;
    g_PltfmConfig.cfg.u32_BaudRate = uint32_t(state.range(0));
    strncpy(g_PltfmConfig.cfg.a_DeviceName, g_Chip->slaveName().c_str(),
            sizeof g_PltfmConfig.cfg.a_DeviceName - 1);
    double gnm = 0, link = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_SawRestart = g_SawLinkUp = false;
        }
        g_Chip->sendStatus('G');
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!WaitIdle(30000)) return state.SkipWithError("no restart to Idle");
        const auto idle = Clock::now();
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (!g_SawRestart || !g_SawLinkUp) return state.SkipWithError("restart not seen");
        gnm = std::chrono::duration<double>(idle - g_Restart).count();
        link = std::chrono::duration<double>(g_LinkUp - g_Restart).count();
        state.SetIterationTime(gnm);
    }
    state.counters["gnm_start_to_idle_s"] = gnm;
    state.counters["link_bringup_s"] = link;
    state.counters["ratio"] = link > 0 ? gnm / link : 0;
}
BENCHMARK(BM_GnmStartToIdleAgainstLinkBringUp)
    ->Arg(115200)
    ->Arg(3000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The namespace must be entered before any thread exists.
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) {
        std::fprintf(stderr, "bring-up figures skipped: %s\n", why.c_str());
    } else {
        const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Vanta88);
        gnsstest::ClearChipFiles();
        gnsstest::WriteChipFile(model, 'P', 'o', 100);
        g_Chip = std::make_unique<gnsssim::GnssChipSim>(model);
        gnsssim::WriteHalConfig(g_Chip->slaveName());
        LbsOsaTrace_SetHook(&Hook, nullptr);
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x0F};
        LbsOsaTrace_UpdateModuleConfig(13, &cfg);
        GNS_Initialize();
        g_Ready = WaitIdle(15000);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_GnsInit != 0) GNS_DeInitialize();
    g_Chip.reset();
    benchmark::Shutdown();
    return 0;
}
