// Synchronised grabs through the device API from the simulated camera at 90 frames per second
// (Z and Left-Right at 90, Third YUYV at 30): grabs per second with the camera sending each set
// as soon as the last was taken, and heap allocations made by the grab itself (the goal is none:
// frames reach the caller as pointers into the rings).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "QXDevice.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"

namespace {
// Allocations counted only on the grabbing thread, only inside the grab.
thread_local bool t_counting = false;
std::atomic<uint64_t> g_allocations{0};

void* Allocate(std::size_t size) {
    if (t_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kRate = 90;
constexpr int kThirdRate = 30;
constexpr uint32_t kRatio = kRate / kThirdRate;

void BM_SynchronisedGrab(benchmark::State& state) {
    qxsim::SimCamera bus;
    bus.Log().SetRecording(false);
    bus.Clock().SetScale(100);
    qxsim::ScopedDeviceIo install(bus);
    auto camera = bus.AddCamera(qx::kModelK520, 0, 1, 2);
    qxsim::SimSpiFlash::Install(*camera)->FormatWithSerial(1);
    qxsim::SimStream& z = bus.Stream(0);
    qxsim::SimStream& lr = bus.Stream(1);
    qxsim::SimStream& third = bus.Stream(2);
    uint32_t number = 0;
    // One set as the camera sends it: Z and Left-Right, and the Third frame that belongs to them.
    auto send = [&] {
        ++number;
        z.Deliver(1);
        lr.Deliver(1);
        if (number % kRatio == kRatio - 1) {
            qxsim::SimFrame f;
            f.number = number;
            third.Script(f);
        }
    };

    QXDevice device(nullptr, false, false);
    device.enableZ(true);
    device.enableLR(true);
    device.enableThird(true);
    device.setLRZResolutionMode(628, 468, kRate);
    device.setThirdPixelFormat(20);
    device.setThirdResolutionMode(640, 480, kThirdRate);
    for (uint32_t i = 0; i < kRatio; ++i) send();
    try {
        device.startCapture();
        // The first grab aligns the streams on the Third frame.
        for (uint32_t i = 0; i < kRatio; ++i) {
            device.grabFrames();
            send();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }

    g_allocations = 0;
    int64_t grabs = 0;
    for (auto _ : state) {
        send();
        t_counting = true;
        try {
            device.grabFrames();
        } catch (const std::exception& e) {
            t_counting = false;
            state.SkipWithError(e.what());
            break;
        }
        t_counting = false;
        benchmark::DoNotOptimize(device.getZImage());
        ++grabs;
    }
    device.stopCapture();
    if (grabs == 0) return;
    state.counters["grabs_per_second"] =
        benchmark::Counter(double(grabs), benchmark::Counter::kIsRate);
    state.counters["allocations_per_grab"] = double(g_allocations.load()) / double(grabs);
}
BENCHMARK(BM_SynchronisedGrab)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
