// What the flash file system costs on the camera's command channel: selector-1 transfers
// (requests, replies and pages) and sector erases per operation, over a steady stream of each
// operation on the simulated camera. These counts are the figures to keep low; the time is that
// of the simulation and says little.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"

namespace {

struct Rig {
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install{sim};
    std::shared_ptr<qxsim::SimCameraDevice> camera = sim.AddCamera(qx::kModelK520, 2, 5, 6);
    std::shared_ptr<qxsim::SimSpiFlash> flash = qxsim::SimSpiFlash::Install(*camera);
    CQXUVC uvc;
    std::unique_ptr<CFlashAccess> access;
    std::unique_ptr<CFlashFileSystem> fs;
    uint64_t transfers = 0;
    uint64_t erases = 0;

    Rig() {
        flash->FormatWithSerial(1);
        uvc.Open(0, true);
        access = std::make_unique<CFlashAccess>(&uvc, 0, nullptr);
        fs = std::make_unique<CFlashFileSystem>(access.get());
        fs->Open(true, true);
        Collect();
        transfers = erases = 0;
    }
    // Adds what reached the camera since the last call.
    void Collect() {
        transfers += sim.Log().Count([](const qxsim::SimRequest& r) { return r.IsXU(1, 0); });
        erases += flash->Count().sectorErases;
        sim.Log().Clear();
        flash->ResetCounts();
    }
    void Report(benchmark::State& state) {
        const double n = double(state.iterations());
        state.counters["transfers_per_op"] = double(transfers) / n;
        state.counters["erases_per_op"] = double(erases) / n;
    }
};

void BM_MountReadOnly(benchmark::State& state) {
    Rig rig;
    rig.fs->Close();
    rig.Collect();
    rig.transfers = rig.erases = 0;
    for (auto _ : state) {
        rig.fs->Open(true, false);
        rig.fs->Close();
        rig.Collect();
    }
    rig.Report(state);
}
BENCHMARK(BM_MountReadOnly);

void BM_MountReadWrite(benchmark::State& state) {
    Rig rig;
    rig.fs->Close();
    rig.Collect();
    rig.transfers = rig.erases = 0;
    for (auto _ : state) {
        rig.fs->Open(true, true);
        rig.fs->Close();
        rig.Collect();
    }
    rig.Report(state);
}
BENCHMARK(BM_MountReadWrite);

// Files of the given size in words, written in turn to 32 file numbers; with flush the table
// is appended after each write.
void BM_FileWrite(benchmark::State& state) {
    Rig rig;
    const uint32_t words = uint32_t(state.range(0));
    const bool flush = state.range(1) != 0;
    std::vector<uint32_t> data(words, 0x12345678);
    uint32_t file = 0;
    for (auto _ : state) {
        data[0] = file;
        rig.fs->WriteFile(file % 32, data.data(), words, flush);
        ++file;
        rig.Collect();
    }
    rig.Report(state);
}
BENCHMARK(BM_FileWrite)->Args({1, 0})->Args({1, 1})->Args({200, 0})->Args({1023, 0});

// Replacing one file again and again with the same size: an in-place sector rewrite.
void BM_FileRewrite(benchmark::State& state) {
    Rig rig;
    std::vector<uint32_t> data(25, 1);
    rig.fs->WriteFile(11, data.data(), 25, false);
    rig.Collect();
    rig.transfers = rig.erases = 0;
    for (auto _ : state) {
        ++data[0];
        rig.fs->WriteFile(11, data.data(), 25, false);
        rig.Collect();
    }
    rig.Report(state);
}
BENCHMARK(BM_FileRewrite);

void BM_SlotAppend(benchmark::State& state) {
    Rig rig;
    uint8_t record[1024] = {};
    for (auto _ : state) {
        ++record[0];
        rig.fs->WriteSlotRecord(record);
        rig.Collect();
    }
    rig.Report(state);
}
BENCHMARK(BM_SlotAppend);

}  // namespace

BENCHMARK_MAIN();
