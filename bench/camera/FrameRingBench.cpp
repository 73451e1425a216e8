// Push/pop throughput of the frame ring at the largest frame size (YUYV 1920x1080), next to a plain
// memory copy of the same size measured in the same run: the ring should cost one copy per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "DataBuffer.h"

namespace {

constexpr uint32_t kFrameBytes = 1920 * 1080 * 2;

// Seconds for one plain copy of a frame, measured once per run as the reference for the ring.
double memcpySecondsPerFrame() {
    static const double seconds = [] {
        std::vector<uint8_t> src(kFrameBytes, 0x5A), dst(kFrameBytes);
        constexpr int kRounds = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            std::memcpy(dst.data(), src.data(), kFrameBytes);
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               kRounds;
    }();
    return seconds;
}

// Reports the time per frame as a multiple of one memory copy of the frame.
void reportAgainstMemcpy(benchmark::State& state, std::chrono::steady_clock::time_point start,
                         int framesPerIteration) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = seconds / (double(state.iterations()) * framesPerIteration);
    state.counters["copies_per_frame"] = perFrame / memcpySecondsPerFrame();
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(kFrameBytes, 0x5A), dst(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kFrameBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_MemcpyFrame);

void BM_RingPushPop(benchmark::State& state) {
    CDataBuffer ring;
    ring.Allocate(kFrameBytes);
    std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    int32_t n = 0;
    memcpySecondsPerFrame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ring.Push(n, n, frame.data(), kFrameBytes, 0.0, 0.0);
        uint8_t* out = nullptr;
        int32_t number = 0;
        double t1 = 0, t2 = 0;
        ring.Pop(&out, &number, 0, &t1, &t2);
        benchmark::DoNotOptimize(out);
        ++n;
    }
    reportAgainstMemcpy(state, start, 1);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_RingPushPop);

// Producer outruns the consumer: five pushes per pop, so the ring drops the oldest every round.
void BM_RingPushOverflow(benchmark::State& state) {
    CDataBuffer ring;
    ring.Allocate(kFrameBytes);
    std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    memcpySecondsPerFrame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) ring.Push(i, i, frame.data(), kFrameBytes, 0.0, 0.0);
        uint8_t* out = nullptr;
        int32_t number = 0;
        double t1 = 0, t2 = 0;
        ring.Pop(&out, &number, 0, &t1, &t2);
        benchmark::DoNotOptimize(out);
    }
    reportAgainstMemcpy(state, start, 5);
    state.SetBytesProcessed(int64_t(state.iterations()) * 5 * kFrameBytes);
}
BENCHMARK(BM_RingPushOverflow);

}  // namespace

BENCHMARK_MAIN();
