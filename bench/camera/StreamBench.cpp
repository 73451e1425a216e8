// Frames through a simulated video node at the largest mode of each stream: frames per second
// with one frame in flight, and the latency from the moment a frame is readable in the driver's
// buffer to the return of GetFrame, also as a multiple of one plain copy of the frame (the reader
// copies each frame once into the ring; everything else should be small beside it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "QXUVCImpl.h"
#include "SimCamera.h"

namespace {

struct Mode {
    int32_t stream;
    int32_t width, height, fps, format;
    uint32_t frameBytes;
};

// Left-Right Y12I 640x481, Z 628x469, Third YUYV 1920x1080.
const Mode kModes[] = {
    {kStreamLeftRight, 640, 481, 90, 4, 640 * 481 * 3},
    {kStreamZ, 628, 469, 90, 10, 628 * 469 * 2},
    {kStreamThird, 1920, 1080, 30, 20, 1920 * 1080 * 2},
};

double copySeconds(uint32_t bytes) {
    std::vector<uint8_t> src(bytes, 0x5A), dst(bytes);
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           kRounds;
}

void BM_FrameToGetFrame(benchmark::State& state) {
    const Mode& mode = kModes[state.range(0)];
    qxsim::SimCamera sim;
    sim.Log().SetRecording(false);
    qxsim::ScopedDeviceIo install(sim);
    sim.AddCamera(qx::kModelK412, 0, 1, 2);
    qxsim::SimStream& node = sim.Stream(mode.stream);
    const uint32_t line = mode.frameBytes / uint32_t(mode.height);
    {
        CQXUVC uvc;
        if (!uvc.OpenStream(mode.stream, -1, mode.width, mode.height, mode.fps, mode.format,
                            false)) {
            state.SkipWithError("open failed");
            return;
        }
        const int32_t record = int32_t(mode.frameBytes - line);
        switch (mode.stream) {
            case kStreamZ:
                uvc.SetUpFrameChecks(0, record / 2, 0, -1, false, 1, int32_t(mode.frameBytes) - 16);
                break;
            case kStreamLeftRight:
                uvc.SetUpFrameChecks(record, 0, 0, -1, false, 1, 0);
                break;
            default:
                uvc.SetUpFrameChecks(0, 0, int32_t(mode.frameBytes) - 64, mode.format, false, 1, 0);
                break;
        }
        node.Deliver(1);
        uint8_t* data = nullptr;
        int32_t number = 0;
        double t1 = 0, t2 = 0;
        if (!uvc.StartStreaming(1 << mode.stream) ||
            !uvc.GetFrame(mode.stream, &data, &number, &t1, &t2, 1000)) {
            state.SkipWithError("start failed");
            return;
        }
        double latency = 0;
        int64_t frames = 0;
        for (auto _ : state) {
            node.Deliver(1);
            if (!uvc.GetFrame(mode.stream, &data, &number, &t1, &t2, 1000)) {
                state.SkipWithError("frame lost");
                break;
            }
            latency += std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                     node.LastWritten())
                           .count();
            ++frames;
        }
        uvc.StopStreaming();
        if (frames == 0) return;
        const double perFrame = latency / double(frames);
        state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
        state.counters["latency_us"] = perFrame * 1e6;
        state.counters["latency_in_copies"] = perFrame / copySeconds(mode.frameBytes);
        state.SetBytesProcessed(frames * int64_t(mode.frameBytes));
    }
}
BENCHMARK(BM_FrameToGetFrame)
    ->ArgName("mode")
    ->DenseRange(0, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
