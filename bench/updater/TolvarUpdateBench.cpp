// What one depth-chip update costs on the camera's SPI flash: page programs, page reads and
// sector erases per update, next to the minimum the image needs (its non-blank pages outside
// the kept sectors, the saved sector's 16 pages, and one erase per sector that is not kept).
// The update reads back every run it wrote and stores the rectification routines, device
// record and file table on top. Times are the simulation's and say little.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "QXCalibRectParameters.h"
#include "QXDeviceMgr.h"
#include "QXUVCImpl.h"
#include "Sha256.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"
#include "TolvarImage.h"

namespace {

constexpr uint32_t kSerial = 777;
constexpr uint32_t kImageAddress = 0xA0000;

QXCalibRectParameters Calibration() {
    QXCalibRectParameters c{};
    c.versionNumber = 2;
    c.numIntrinsicsRight = 1;
    c.numRectifiedModesLR = 1;
    c.intrinsicsLeft = {600, 600, 640, 400, {0.01f, -0.02f, 0.001f, -0.001f, 0.003f}, 1280, 800};
    c.intrinsicsRight[0] = {602, 601, 641, 399, {0.02f, -0.01f, 0, 0, 0}, 1280, 800};
    c.modesLR[0][0] = {600, 600, 320, 240, 640, 480};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(c.Rleft[0], identity, sizeof identity);
    std::memcpy(c.Rright[0], identity, sizeof identity);
    c.B[0] = -58.8f;
    return c;
}

void BM_TolvarUpdate(benchmark::State& state) {
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install{sim};
    auto camera = sim.AddCamera(qx::kModelK520, 2, 5, 6);
    auto flash = qxsim::SimSpiFlash::Install(*camera);
    sim.Log().SetRecording(false);
    CQXUVC uvc;
    uvc.Open(0, true);
    CFlashAccess access(&uvc, 0, nullptr);
    auto savedMgr = g_deviceMgr;
    g_deviceMgr = nullptr;

    // The image: a file system holding 40 full files, and data beside it.
    flash->FormatWithSerial(1);
    {
        CFlashFileSystem fs(&access);
        fs.Open(true, true);
        std::vector<uint32_t> words(1023);
        for (uint32_t f = 1; f <= 40; ++f) {
            for (size_t i = 0; i < words.size(); ++i) words[i] = f << 16 | uint32_t(i);
            fs.WriteFile(f, words.data(), uint32_t(words.size()), false);
        }
        fs.Close();
    }
    std::vector<uint8_t> image(flash->Image().begin() + kImageAddress, flash->Image().end());
    uint32_t minimumPrograms = 16, minimumErases = 0;
    for (uint32_t address = kImageAddress; address < 0x100000; address += 0x1000) {
        if (CTolvarImage::IsKeptSector(address)) continue;
        ++minimumErases;
        if (address == CTolvarImage::kSavedSectorAddress) continue;
        for (uint32_t page = address; page < address + 0x1000; page += 256) {
            const uint8_t* p = image.data() + (page - kImageAddress);
            bool blank = true;
            for (uint32_t i = 0; i < 256 && blank; ++i) blank = p[i] == 0xFF;
            minimumPrograms += !blank;
        }
    }

    // The camera: formatted with its serial and calibration.
    flash->FormatWithSerial(kSerial);
    {
        CFlashFileSystem fs(&access);
        fs.Open(true, true);
        std::vector<uint8_t> region(4096);
        fs.ReadCalibrationA(region.data());
        serializeCalibRectParametersToRegion(Calibration(), region.data(), region.size());
        fs.WriteCalibrationA(region.data());
        fs.Close();
    }
    const std::vector<uint8_t> cameraImage = flash->Image();

    char directory[] = "/tmp/tolvar_bench_XXXXXX";
    if (!mkdtemp(directory)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string ibin = std::string(directory) + "/image.ibin";
    {
        // Written by hand so that the benchmark needs no test fixtures.
        std::vector<uint8_t> file = {0, 0, 0, 0};
        std::vector<uint8_t> digest(32);
        Sha256(image.data(), uint32_t(image.size()), digest.data());
        file.insert(file.end(), digest.begin(), digest.end());
        file.insert(file.end(), image.begin(), image.end());
        FILE* f = fopen(ibin.c_str(), "wb");
        if (f) {
            fwrite(file.data(), 1, file.size(), f);
            fclose(f);
        }
    }
    CTolvarImage tolvar(&access, nullptr, kSerial, nullptr);
    tolvar.SetBackupDirectory(directory);
    bool ok = tolvar.LoadFromFile(ibin.c_str());

    uint64_t programs = 0, reads = 0, erases = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flash->Poke(0, cameraImage.data(), cameraImage.size());
        flash->ResetCounts();
        state.ResumeTiming();
        ok = tolvar.Update(true, false) && ok;
        programs += flash->Count().pagePrograms;
        reads += flash->Count().pageReads;
        erases += flash->Count().sectorErases;
    }
    if (!ok) state.SkipWithError("update failed");
    const double n = double(state.iterations());
    state.counters["pages_programmed_per_update"] = double(programs) / n;
    state.counters["pages_read_per_update"] = double(reads) / n;
    state.counters["minimum_pages_programmed"] = minimumPrograms;
    state.counters["sector_erases_per_update"] = double(erases) / n;
    state.counters["minimum_sector_erases"] = minimumErases;
    std::filesystem::remove_all(directory);
    g_deviceMgr = savedMgr;
}
BENCHMARK(BM_TolvarUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
