// hubctl's hot paths against what the devices produce: log lines per second against the highest
// record rate of two hubs, and one Bayer frame conversion against the 33 ms frame period.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "FormatConverter.h"
#include "HubDeviceIo.h"
#include "HubctlMain.h"

namespace {

// Two hubs at most: accelerometer 1000 Hz, gyroscope 200 Hz, two cameras and two trigger inputs
// at 30 Hz each.
constexpr double kMaxRecordsPerSecond = 2 * (1000 + 200 + 4 * 30);
constexpr double kFramePeriodSeconds = 1.0 / 30;

// A node that always has a full read of records ready.
class FullFifoIo : public HubDeviceIo {
public:
    FullFifoIo() : records(MAX_LTR_FIFO_LEN) {
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].handle = uint32_t(i % 6);
            records[i].hw_time_stamp = 1000000 + i * 997;
            records[i].hw_frame_id = uint32_t(i);
            records[i].acc_data = {int16_t(i), int16_t(-int(i)), 1000};
        }
    }
    int Open(const char*, int) override { return 3; }
    int Close(int) override { return 0; }
    int Ioctl(int, unsigned long, void*) override { return 0; }
    ssize_t Read(int, void* buffer, size_t length) override {
        const size_t bytes = std::min(length, records.size() * sizeof(records[0]));
        std::memcpy(buffer, records.data(), bytes);
        return ssize_t(bytes);
    }

private:
    std::vector<stm32l051_sensor_data> records;
};

void BM_LogLines(benchmark::State& state) {
    FullFifoIo io;
    HubDeviceIo::Install(&io);
    FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    for (auto _ : state) benchmark::DoNotOptimize(do_log(3, 0));
    std::fclose(stdout);
    stdout = saved;
    HubDeviceIo::Install(nullptr);
    const double lines = double(state.iterations()) * MAX_LTR_FIFO_LEN;
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    // How many times over the log keeps up with two hubs at their highest rate.
    state.counters["x_max_hub_rate"] =
        benchmark::Counter(lines / kMaxRecordsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogLines);

void BM_BayerFrame(benchmark::State& state) {
    constexpr size_t kPixels = 640 * 480;
    std::vector<uint8_t> frame(kPixels * 2);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37);
    for (auto _ : state) {
        // Fresh 10-bit data each time, as the driver delivers it.
        state.PauseTiming();
        for (size_t i = 1; i < frame.size(); i += 2) frame[i] &= 0x03;
        state.ResumeTiming();
        FormatConverter::Bayer10bitsToBayer8bits(frame.data(), frame.data(), kPixels);
        benchmark::DoNotOptimize(frame.data());
    }
    // Frames that could be converted within one frame period (1 or more keeps up).
    state.counters["frames_per_period"] = benchmark::Counter(
        double(state.iterations()) * kFramePeriodSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BayerFrame);

}  // namespace

BENCHMARK_MAIN();
