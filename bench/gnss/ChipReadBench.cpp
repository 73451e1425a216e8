// Chip link reader figures: the Zx reassembly rate in bytes per second against the 400,000 bytes/s
// of a 4,000,000-baud line, and the time from a frame written on the pseudo-terminal by the
// simulated chip to its ring-0 callback, p50 and p99, against the time the frame takes on a line
// at 115200 and at 4,000,000 baud (needs root for the private mount namespace).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ChipFirmware.h"
#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "Hal02_ChipRead.h"
#include "HalModule.h"
#include "tmBufMgt.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

uint8_t g_Drain[TMBUF_RING_SIZE];

void DrainRings() {
    for (uint8_t ring : {uint8_t(TMBUF_CHIP_TO_GNM), uint8_t(TMBUF_CHIP_TO_DBG)}) {
        uint16_t room = 0;
        tmBufMgt_GetBufAvSpace(ring, &room);
        const uint16_t fill = uint16_t(TMBUF_RING_SIZE - room);
        if (fill != 0) tmBufMgt_ReadAndUpdate(ring, g_Drain, fill);
    }
}

// Navigation-like traffic: frames of 40 to 1200 payload bytes, padded as the chip pads them.
Bytes Stream(size_t bytes) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<size_t> len(40, 1200);
    Bytes s;
    while (s.size() < bytes) {
        const Bytes f = gnsssim::GnssChipSim::buildFrame('N', 'N', 1, Bytes(len(rng), 0x5A), true);
        s.insert(s.end(), f.begin(), f.end());
    }
    return s;
}

size_t g_Routed = 0;
void CountCb(uint8_t, uint16_t, uint16_t, tmBufMgtStruct*) {
    ++g_Routed;
}

void BM_ZxReassembly(benchmark::State& state) {
    tmBufMgt_Init();
    tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, CountCb);
    g_Routed = 0;
    Hal02_DeInitParser();
    const Bytes stream = Stream(1 << 20);
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += HAL_READ_BUF_LEN) {
            const size_t n = std::min<size_t>(HAL_READ_BUF_LEN, stream.size() - pos);
            Hal02_FeedBytes(stream.data() + pos, uint32_t(n));
            DrainRings();
        }
    }
    const double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["frames_per_pass"] = double(g_Routed) / double(state.iterations());
    tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, nullptr);
    state.counters["x_400kBps_line"] =
        benchmark::Counter(bytes / 400000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZxReassembly)->Unit(benchmark::kMillisecond);

std::mutex g_Mutex;
std::condition_variable g_Cv;
size_t g_Arrived = 0;
uint32_t g_StartResult = 0;
bool g_Started = false;

void Ring0Cb(uint8_t, uint16_t, uint16_t, tmBufMgtStruct*) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    ++g_Arrived;
    g_Cv.notify_all();
}

void StartCb(uint32_t type, void* record) {
    if (type != HAL_CB_START_RESULT) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_StartResult = *static_cast<uint32_t*>(record);
    g_Started = true;
    g_Cv.notify_all();
}

void BM_PtyToRing0Latency(benchmark::State& state) {
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) {
        state.SkipWithError(("skipped: " + why).c_str());
        for (auto _ : state) {
        }
        return;
    }
    const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Vanta88);
    // The configuration file is the one file a Vanta88 chip cannot start without.
    gnsstest::ClearChipFiles();
    gnsstest::WriteChipFile(model, 'P', 'o', 100);
    gnsssim::GnssChipSim chip(model);
    gnsssim::WriteHalConfig(chip.slaveName());
    tmBufMgt_Init();
    static const AgpsFsmEntry table[] = {
        {0xAE, HAL_MODULE_ID, aHalState, Hal_ModuleInit, Hal_DeInit, 22, {nullptr, nullptr}},
        {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
    };
    AgpsSpawnFsm(table);
    tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, Ring0Cb);
    Hal_StartConn(StartCb);
    {
        std::unique_lock<std::mutex> lock(g_Mutex);
        g_Cv.wait_for(lock, std::chrono::seconds(5), [] { return g_Started; });
    }
    if (!g_Started || g_StartResult != HAL_START_OK) {
        state.SkipWithError("link did not start");
        for (auto _ : state) {
        }
        AgpsShutdownAllFsm();
        return;
    }
    const Bytes payload(200, 0x11);
    const double frameBytes =
        double(gnsssim::GnssChipSim::buildFrame('N', 'N', 1, payload, true).size());
    std::vector<double> seconds;
    for (auto _ : state) {
        size_t want;
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            want = g_Arrived + 1;
        }
        const auto t0 = Clock::now();
        chip.sendFrame('N', 'N', 1, payload);
        {
            std::unique_lock<std::mutex> lock(g_Mutex);
            g_Cv.wait_for(lock, std::chrono::seconds(1), [&] { return g_Arrived >= want; });
        }
        const auto t1 = Clock::now();
        seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
        state.SetIterationTime(seconds.back());
        DrainRings();
    }
    AgpsShutdownAllFsm();
    tmBufMgt_RegCb(TMBUF_CHIP_TO_GNM, nullptr);
    std::sort(seconds.begin(), seconds.end());
    const double p50 = seconds[(seconds.size() - 1) * 50 / 100];
    const double p99 = seconds[(seconds.size() - 1) * 99 / 100];
    // Ten bits a byte on the line.
    const double line115k2 = frameBytes * 10 / 115200, line4M = frameBytes * 10 / 4000000;
    state.counters["p50_us"] = p50 * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["p50_x_line_115k2"] = p50 / line115k2;
    state.counters["p99_x_line_115k2"] = p99 / line115k2;
    state.counters["p50_x_line_4M"] = p50 / line4M;
    state.counters["p99_x_line_4M"] = p99 / line4M;
}
BENCHMARK(BM_PtyToRing0Latency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    // The namespace must be entered before any thread exists.
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why))
        std::fprintf(stderr, "latency figure skipped: %s\n", why.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
