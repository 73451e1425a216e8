// Fix delivery from the simulated chip to the client, in one run (needs root for the private
// mount namespace): the latency from the chip's write of an epoch's last report ('N' 'A') to the
// record callback, against the time the epoch's three reports take on the serial line, at
// 115200 and 4,000,000 baud; and the heap allocations of the host side per fix of a session with
// record and NMEA output (type 2), the chip simulator's own threads left out.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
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
#include "LbsOsaTrace.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm32PltfmCfg.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {

std::atomic<bool> g_Counting{false};
std::atomic<uint64_t> g_Allocs{0};

// 1 for a thread whose allocations count: not the chip simulator's, not the benchmark's own.
thread_local int t_Counts = -1;
pthread_t g_MainThread;

bool Counts() {
    if (t_Counts < 0) {
        char name[16] = {0};
        pthread_getname_np(pthread_self(), name, sizeof name);
        t_Counts = strncmp(name, "chipsim", 7) != 0 && !pthread_equal(pthread_self(), g_MainThread);
    }
    return t_Counts == 1;
}

void Count() {
    if (g_Counting.load(std::memory_order_relaxed) && Counts())
        g_Allocs.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t k, size_t n) {
    Count();
    return __libc_calloc(k, n);
}
extern "C" void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<gnsssim::GnssChipSim> g_Chip;
bool g_Ready = false;

std::mutex g_Mutex;
std::condition_variable g_Cv;
// When each record reached the client, steady-clock ns (no allocation in the callback).
int64_t g_RecordAt[64];
size_t g_Records = 0;
size_t g_Texts = 0;

void FixCb(uint32_t status, uint32_t, GnmFixData d) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    if (status != 0) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (d.u32_DataKind == 1) {
        if (g_Records < sizeof g_RecordAt / sizeof g_RecordAt[0]) g_RecordAt[g_Records++] = now;
    } else
        ++g_Texts;
    g_Cv.notify_all();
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

// Restarts the chip link at the rate (a fatal chip status makes GNM start it again).
bool Restart(uint32_t baud) {
    g_PltfmConfig.cfg.u32_Mask |= 0x040u;
    g_PltfmConfig.cfg.u32_BaudRate = baud;
    strncpy(g_PltfmConfig.cfg.a_DeviceName, g_Chip->slaveName().c_str(),
            sizeof g_PltfmConfig.cfg.a_DeviceName - 1);
    g_Chip->sendStatus('G');
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return WaitIdle(30000) && g_Chip->baud() == baud;
}

constexpr uint32_t kHandle = 77;
constexpr size_t kEpochs = 20;
constexpr uint32_t kIntervalMs = 100;

void BM_EpochToRecordCallback(benchmark::State& state) {
    if (!g_Ready) return state.SkipWithError("GNM did not reach Idle");
    const uint32_t baud = uint32_t(state.range(0));
    double median = 0, worst = 0, line = 0, perFix = 0;
    for (auto _ : state) {
        if (!Restart(baud)) return state.SkipWithError("no restart at the rate");
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Records = 0;
            g_Texts = 0;
        }
        const size_t before = g_Chip->epochs().size();
        if (Gnm_ServiceStartReq(kHandle, nullptr) != 0 ||
            Gnm_RegisterPeriodicFix(kHandle, FixCb, 2, 511, kIntervalMs) != 0)
            return state.SkipWithError("registration refused");
        // The first fix warms up; allocations count from the second to the last.
        {
            std::unique_lock<std::mutex> lock(g_Mutex);
            g_Cv.wait_for(lock, std::chrono::seconds(5), [] { return g_Texts >= 1; });
        }
        g_Allocs.store(0);
        g_Counting.store(true);
        bool done = false;
        {
            std::unique_lock<std::mutex> lock(g_Mutex);
            done = g_Cv.wait_for(lock, std::chrono::seconds(10), [] { return g_Texts >= kEpochs; });
        }
        g_Counting.store(false);
        const uint64_t allocs = g_Allocs.load();
        Gnm_ServiceStopReq(kHandle);
        if (!done) return state.SkipWithError("fixes missing");
        const auto epochs = g_Chip->epochs();
        std::vector<double> lat;
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            for (size_t i = 0; i < kEpochs && i < g_Records && before + i < epochs.size(); ++i)
                lat.push_back(
                    double(g_RecordAt[i] - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               epochs[before + i].lastWrite.time_since_epoch())
                                               .count()) /
                    1e9);
        }
        std::sort(lat.begin(), lat.end());
        median = lat[lat.size() / 2];
        worst = lat.back();
        line = epochs[before].lineSeconds;
        perFix = double(allocs) / double(kEpochs - 1);
        state.SetIterationTime(median);
    }
    state.counters["latency_median_us"] = median * 1e6;
    state.counters["latency_max_us"] = worst * 1e6;
    state.counters["epoch_line_time_us"] = line * 1e6;
    state.counters["latency_over_line_time"] = line > 0 ? median / line : 0;
    state.counters["heap_allocs_per_fix"] = perFix;
}
BENCHMARK(BM_EpochToRecordCallback)
    ->Arg(115200)
    ->Arg(4000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    g_MainThread = pthread_self();
    // The namespace must be entered before any thread exists.
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) {
        std::fprintf(stderr, "fix delivery figures skipped: %s\n", why.c_str());
    } else {
        const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Vanta88);
        gnsstest::ClearChipFiles();
        gnsstest::WriteChipFile(model, 'P', 'o', 100);
        g_Chip = std::make_unique<gnsssim::GnssChipSim>(model);
        gnsssim::WriteHalConfig(g_Chip->slaveName());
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
