// A full flashkit update (ISP image, recovery and application firmware) on the simulated camera:
// command-channel transfers (extension-unit selector 1: requests, replies and data pages) next
// to the minimum, which is one page transfer per 256 bytes of every written image plus the
// reads that verify it, and the wall time of the run. The depth-chip image joins the count when
// the build has its update.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Crc32.h"
#include "FirmwareFixtures.h"
#include "QXFirmwareUpdate.h"
#include "SimCamera.h"
#include "SimFirmwareBoot.h"
#include "SimIspFlash.h"
#include "SimSpiFlash.h"

namespace {

constexpr uint32_t kSerial = 1234567890;

void PlacePartition(qxsim::SimSpiFlash& spi, uint32_t address, const fixtures::HexImage& image) {
    const fixtures::Bytes partition = fixtures::CommittedPartition(image, 3);
    spi.Poke(address, partition.data(), partition.size());
}

uint32_t Pages(size_t bytes) {
    return uint32_t((bytes + 255) / 256);
}

void BM_FlashkitFullUpdate(benchmark::State& state) {
    char name[] = "/tmp/flashkit_bench_XXXXXX";
    if (!mkdtemp(name)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string dir = name;
    const std::string backupDirectory = dir + "/tolvar-backup";
    const fixtures::TestKey key = fixtures::TestKey::Generate();

    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install{sim};
    auto camera = sim.AddCamera(qx::kModelK520, 0, 1, 2);
    auto spi = qxsim::SimSpiFlash::Install(*camera);
    auto isp = qxsim::SimIspFlash::Install(*camera);
    auto boot = qxsim::SimFirmwareBoot::Install(*camera, spi);
    camera->XU().Find(24)->value[0] = 1;
    camera->ThirdRegisters()[0x000C] = 1;

    const fixtures::HexImage oldApp = fixtures::SampleHexImage(0x400, 0x2000, 11);
    const fixtures::HexImage app = fixtures::SampleHexImage(0x800, 0x6000, 1);
    const fixtures::HexImage recovery = fixtures::SampleHexImage(0x400, 0x3000, 2);
    boot->AddKnownFirmware(fixtures::CodeDigest(oldApp), "1.0.70.20");
    spi->FormatWithSerial(kSerial);
    const fixtures::Bytes region = fixtures::CalibrationRegion(kSerial);
    spi->Poke(0xA1000, region.data(), region.size());
    PlacePartition(*spi, 0, oldApp);
    spi->PokeWord(0xA0000 + 24, 0x0000460A);
    const std::vector<uint8_t> pristineSpi = spi->Image();
    fixtures::Bytes ispImage = fixtures::IspImage(5, 5, 21);
    fixtures::Bytes lsc = fixtures::SampleBytes(4096, 7);
    const uint32_t crc = Crc32(lsc.data(), 156);
    for (int i = 0; i < 4; ++i) lsc[156 + i] = uint8_t(crc >> (8 * i));
    std::memcpy(ispImage.data() + 0x1E000, lsc.data(), lsc.size());

    const fixtures::Bytes tolvar = fixtures::TolvarImageFile(
        "0.0.70.10", fixtures::Bytes(pristineSpi.begin() + 0xA0000, pristineSpi.end()));
    const std::string appText = fixtures::SignedHexImage("1.0.70.30", app, key);
    const std::string recoveryText = fixtures::UnsignedHexImage("2.0.70.30", recovery);
    fixtures::WriteFile(
        dir + "/QX7_1_Firmware.bin",
        fixtures::Package({1, 0, 70, 30}, {{16, {1, 0, 70, 30}, fixtures::ToBytes(appText)},
                                           {17, {0, 0, 70, 10}, tolvar},
                                           {18, {0, 0, 0, 0}, fixtures::IspImage(5, 6, 4)},
                                           {19, {2, 0, 70, 30}, fixtures::ToBytes(recoveryText)}}));
    const KeyBlock block = key.keyBlock();
    const char* argv[] = {"flashkit", "-p", dir.c_str(), "-confirmed", nullptr};

    // The run's own output would drown the report.
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    uint64_t transfers = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        spi->Poke(0, pristineSpi.data(), pristineSpi.size());
        isp->Poke(0, ispImage.data(), ispImage.size());
        camera->SetVersions("", 0x505);
        boot->Boot(*camera);
        sim.Log().Clear();
        std::fflush(stdout);
        dup2(null, STDOUT_FILENO);
        state.ResumeTiming();
        ok = RunFirmwareUpdate(4, argv, block, backupDirectory.c_str()) == 0 && ok;
        state.PauseTiming();
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        transfers += sim.Log().Count([](const qxsim::SimRequest& r) { return r.IsXU(1, 0); });
        state.ResumeTiming();
    }
    close(null);
    close(savedOut);
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the update failed");

    // Written images: the ISP image, both partitions (header, data, code) and the depth-chip
    // image; each is read back once to verify it (the partitions in full, 0x500 pages each).
    const uint32_t ispPages = 0x20000 / 256;
    const uint32_t recoveryPages = Pages(104 + recovery.data.size() + recovery.code.size());
    const uint32_t appPages = Pages(104 + app.data.size() + app.code.size());
    uint32_t minimum = 2 * ispPages + recoveryPages + appPages + 2 * 0x500;
    // The depth-chip range read and written once; its blank pages are skipped, so this part is an
    // upper bound.
    minimum += 2 * (0x60000 / 256);
    const double n = double(state.iterations());
    state.counters["transfers_per_update"] = double(transfers) / n;
    state.counters["minimum_transfers"] = double(minimum);
    state.counters["transfers_over_minimum"] = double(transfers) / n / double(minimum);
}
BENCHMARK(BM_FlashkitFullUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
