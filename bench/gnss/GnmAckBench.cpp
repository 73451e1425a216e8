// One acknowledged round trip of GNM over the real chip link: 'N' 's' encoded and written to
// ring 1, sent by the chip link, answered by the simulated chip with 'N' 'S', read back through
// ring 0, decoded and released from the ack queue. The time against the serial line time of the
// two frames (the chip takes the host's bytes no faster than the line), at 115200 and 4,000,000
// baud (needs root for the private mount namespace).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "ChipFirmware.h"
#include "GnmTestModule.h"
#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "HalModule.h"
#include "LbsOsaTrace.h"
#include "tmBufMgt.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_Mutex;
std::condition_variable g_Cv;
bool g_Started = false;
uint32_t g_StartResult = 0;
uint32_t g_Released = 0;

void StartCb(uint32_t type, void* record) {
    if (type != HAL_CB_START_RESULT) return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_StartResult = *static_cast<uint32_t*>(record);
    g_Started = true;
    g_Cv.notify_all();
}

// Runs inside the trace lock: it only counts and wakes the benchmark.
void OnTrace(void*, uint8_t module, uint8_t, const char* text, uint32_t length) {
    static const char k_Released[] = "Gnm07_09 : Ack Timer stopped";
    if (module != LBS_OSA_TRACE_MOD_GNM || length != sizeof k_Released - 1 ||
        memcmp(text, k_Released, length) != 0)
        return;
    std::lock_guard<std::mutex> lock(g_Mutex);
    ++g_Released;
    g_Cv.notify_all();
}

void Skip(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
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

// GNM beside the chip link for the whole run.
gnmtest::GnmTestModule* g_Gnm = nullptr;

void BM_AckedRoundTrip(benchmark::State& state) {
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why)) return Skip(state, "skipped: " + why);
    if (!SpawnHalOnce()) return Skip(state, "HAL module did not start");
    const uint32_t baud = uint32_t(state.range(0));
    const gnsssim::ChipModel model = gnsssim::DefaultModel(gnsssim::ChipFamily::Vanta88);
    gnsstest::ClearChipFiles();
    gnsstest::WriteChipFile(model, 'P', 'o', 100);
    auto chip = std::make_unique<gnsssim::GnssChipSim>(model);
    gnsssim::WriteHalConfig(chip->slaveName());
    HalPltHWSettings settings{};
    settings.u8_CommPresent = 1;
    settings.commConfig.u32_BaudRate = baud;
    Hal_SetConfigurations(&settings);
    {
        std::unique_lock<std::mutex> lock(g_Mutex);
        g_Started = false;
        lock.unlock();
        Hal_StartConn(StartCb);
        lock.lock();
        g_Cv.wait_for(lock, std::chrono::seconds(10), [] { return g_Started; });
        if (!g_Started || g_StartResult != HAL_START_OK) {
            lock.unlock();
            return Skip(state, "chip start failed");
        }
    }
    if (g_Gnm == nullptr) {
        g_Gnm = new gnmtest::GnmTestModule(a_GnmIdleState);
        g_Gnm->initTraffic();
    }
    if (!g_Gnm->spawned()) return Skip(state, "GNM module did not start");
    gnmtest::GnmTestModule* gnm = g_Gnm;
    chip->setThrottle(true);

    double seconds = 0, line = 0;
    uint16_t session = 1;
    for (auto _ : state) {
        uint32_t before;
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            before = g_Released;
        }
        chip->resetLineTime();
        const auto t0 = Clock::now();
        gnm->run([&] {
            uint8_t hdr[3] = {'N', 's', 0};
            hdr[2] = Gnm07_07GetSequenceNum(hdr);
            uint8_t rec[36] = {uint8_t(session), uint8_t(session >> 8)};
            rec[32] = 1;
            Gnm07_06EncodeNSend(hdr, rec, "Nav Start");
        });
        std::unique_lock<std::mutex> lock(g_Mutex);
        const bool done =
            g_Cv.wait_for(lock, std::chrono::seconds(2), [&] { return g_Released != before; });
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        lock.unlock();
        if (!done) {
            state.SkipWithError("no acknowledgement");
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        line += chip->lineSeconds();
        session = uint16_t(session % 65535 + 1);
    }
    chip->setThrottle(false);
    Hal_StopConn([](uint32_t, void*) {});
    const double n = double(state.iterations());
    if (n > 0 && line > 0) {
        state.counters["round_trip_us"] = seconds / n * 1e6;
        state.counters["line_us"] = line / n * 1e6;
        state.counters["x_line_time"] = seconds / line;
    }
}
BENCHMARK(BM_AckedRoundTrip)
    ->Arg(115200)
    ->Arg(4000000)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The namespace must be entered before any thread exists.
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why))
        std::fprintf(stderr, "round-trip figures skipped: %s\n", why.c_str());
    LbsOsaTrace_SetHook(OnTrace, nullptr);
    LbsOsaTrace_Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_Gnm;  // stops the chip link's module too
    AgpsShutdownAllFsm();
    LbsOsaTrace_SetHook(nullptr, nullptr);
    LbsOsaTrace_DeInit();
    benchmark::Shutdown();
    return 0;
}
