// Fast patch download of a 64 KB file to the simulated chip, which takes the host's bytes no
// faster than the line rate, at 115200, 3,000,000 and 4,000,000 baud: the time against the line
// time of the bytes sent (needs root for the private mount namespace). Only the host-to-chip
// direction is throttled.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "HalChipCommands.h"
#include "HalModule.h"
#include "HalPatch.h"
#include "tmBufMgt.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_Mutex;
std::condition_variable g_Cv;
bool g_Started = false;
uint32_t g_Result = 0;

void StartCb(uint32_t type, void* record) {
    if (type != HAL_CB_START_RESULT) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Result = *static_cast<uint32_t*>(record);
    g_Started = true;
    g_Cv.notify_all();
}

struct Link {
    gnsssim::GnssChipSim chip{gnsssim::DefaultModel(gnsssim::ChipFamily::Vanta88)};
    bool up = false;
    Link() {
        gnsssim::WriteHalConfig(chip.slaveName());
        tmBufMgt_Init();
        static const AgpsFsmEntry table[] = {
            {0xAE, HAL_MODULE_ID, aHalState, Hal_ModuleInit, Hal_DeInit, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        AgpsSpawnFsm(table);
        Hal_StartConn(StartCb);
        std::unique_lock<std::mutex> lock(g_Mutex);
        g_Cv.wait_for(lock, std::chrono::seconds(5), [] { return g_Started; });
        up = g_Started && g_Result == HAL_START_OK && Hal19_GetChiBuffers() == 0;
    }
    ~Link() { AgpsShutdownAllFsm(); }
};

void BM_FastPatchDownload64K(benchmark::State& state) {
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) {
        state.SkipWithError(("skipped: " + why).c_str());
        for (auto _ : state) {
        }
        return;
    }
    static Link* link = new Link();  // one link for every rate
    const uint32_t baud = uint32_t(state.range(0));
    if (!link->up || Hal18_BaudConfig(baud) != 0) {
        state.SkipWithError("link did not start");
        for (auto _ : state) {
        }
        return;
    }
    const char* path = "/tmp/gnss-bench-64k.ptc";
    {
        std::vector<char> data(65536);
        for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 13);
        std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    }
    // A window must cross the line within the 500 ms reply wait: at 115200 baud four blocks take
    // 0.7 s, so the chip offers one block at a time there.
    link->chip.setBuffers(baud < 1000000 ? 3 : 9);
    if (Hal19_GetChiBuffers() != 0) {
        state.SkipWithError("buffer query failed");
        for (auto _ : state) {
        }
        return;
    }
    state.counters["window"] = g_FastPatchContext.u8_WindowSize;
    link->chip.setThrottle(true);
    const double blocks = (65536.0 + 2033) / 2034;
    const double wireBytes = 65536.0 + blocks * 14;
    const double lineSeconds = wireBytes * 10 / baud;
    double seconds = 0;
    int32_t rc = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rc = Hal08_FastPatchDnld(path, 'P', 'p');
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
    }
    link->chip.setThrottle(false);
    std::remove(path);
    if (rc != 0) state.SkipWithError("download failed");
    state.counters["line_s"] = lineSeconds;
    state.counters["x_line_time"] = seconds / lineSeconds;
}
BENCHMARK(BM_FastPatchDownload64K)
    ->Arg(115200)
    ->Arg(3000000)
    ->Arg(4000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The namespace must be entered before any thread exists.
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why))
        std::fprintf(stderr, "download figures skipped: %s\n", why.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
