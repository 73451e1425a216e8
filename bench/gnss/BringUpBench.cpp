// A whole Vanta88 bring-up (power-on, identification, baud change, configuration, patch and
// settings downloads, resets, calibration) against the simulated chip, which takes the host's
// bytes no faster than the line rate: the start time against the serial line time of every byte
// exchanged, at 115200 and 3,000,000 baud (needs root for the private mount namespace).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "HalModule.h"
#include "tmBufMgt.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_Mutex;
std::condition_variable g_Cv;
bool g_Done = false;
uint32_t g_Result = 0;

void StartCb(uint32_t type, void* record) {
    if (type != HAL_CB_START_RESULT) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Result = *static_cast<uint32_t*>(record);
    g_Done = true;
    g_Cv.notify_all();
}

bool SpawnHalOnce() {
    static bool spawned = [] {
        tmBufMgt_Init();
        static const AgpsFsmEntry table[] = {
            {0xAE, HAL_MODULE_ID, aHalState, Hal_ModuleInit, Hal_DeInit, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        return AgpsSpawnFsm(table) == 1;
    }();
    return spawned;
}

void Skip(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
}

void BM_VantaBringUp(benchmark::State& state) {
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) return Skip(state, "skipped: " + why);
    if (!SpawnHalOnce()) return Skip(state, "HAL module did not start");
    const uint32_t baud = uint32_t(state.range(0));
    const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Vanta88);
    gnsstest::ClearChipFiles();
    size_t fileBytes = 0;
    for (auto k : {std::make_pair('P', 'o'), std::make_pair('P', 'p'), std::make_pair('P', 'f'),
                   std::make_pair('M', 'f'), std::make_pair('M', 'p'), std::make_pair('M', 'e')})
        fileBytes +=
            gnsstest::WriteChipFile(model, uint8_t(k.first), uint8_t(k.second), 4000).size();
    auto chip = std::make_unique<gnsssim::GnssChipSim>(model);
    gnsssim::WriteHalConfig(chip->slaveName());
    // A window must cross the line within the 500 ms reply wait: at 115200 baud the chip offers
    // one block at a time.
    chip->setBuffers(baud < 1000000 ? 3 : 9);
    chip->setThrottle(true);
    HalPltHWSettings settings{};
    settings.u8_CommPresent = 1;
    settings.commConfig.u32_BaudRate = baud;
    Hal_SetConfigurations(&settings);
    double seconds = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Done = false;
        }
        chip->resetLineTime();
        const auto t0 = Clock::now();
        Hal_StartConn(StartCb);
        std::unique_lock<std::mutex> lock(g_Mutex);
        g_Cv.wait_for(lock, std::chrono::seconds(30), [] { return g_Done; });
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
    }
    const double line = chip->lineSeconds();
    Hal_StopConn([](uint32_t, void*) {});
    chip->setThrottle(false);
    if (!g_Done || g_Result != HAL_START_OK) return state.SkipWithError("bring-up failed");
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["line_s"] = line;
    state.counters["x_line_time"] = seconds / line;
}
BENCHMARK(BM_VantaBringUp)
    ->Arg(115200)
    ->Arg(3000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The namespace must be entered before any thread exists.
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why))
        std::fprintf(stderr, "bring-up figures skipped: %s\n", why.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    AgpsShutdownAllFsm();
    benchmark::Shutdown();
    return 0;
}
