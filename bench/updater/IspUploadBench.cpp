// What one ISP image update costs on the camera's command channel: ISP flash page transfers per
// update next to the minimum (the image size in pages, 0x20000 / 256 = 512), and all selector-1
// transfers (requests, replies and pages). The upload reads every page back after writing it,
// so the page count is twice the minimum. Times are the simulation's and say little.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "IspFlashAccess.h"
#include "IspImage.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimIspFlash.h"
#include "SimSpiFlash.h"

namespace {

void BM_IspUpload(benchmark::State& state) {
    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install{sim};
    auto camera = sim.AddCamera(qx::kModelK520, 2, 5, 6);
    auto spi = qxsim::SimSpiFlash::Install(*camera);
    auto isp = qxsim::SimIspFlash::Install(*camera);
    CQXUVC uvc;
    uvc.Open(0, true);
    CIspImage image(&uvc, nullptr, nullptr);
    const std::vector<uint8_t> table(0x1000, 0x42);

    uint64_t pages = 0, written = 0, transfers = 0;
    bool ok = true;
    for (auto _ : state) {
        sim.Log().Clear();
        isp->ResetCounts();
        ok = image.Upload(table.data()) && ok;
        pages += isp->Count().pageReads + isp->Count().pagePrograms;
        written += isp->Count().pagePrograms;
        transfers += sim.Log().Count([](const qxsim::SimRequest& r) { return r.IsXU(1, 0); });
    }
    if (!ok) state.SkipWithError("upload failed");
    const double n = double(state.iterations());
    state.counters["page_transfers_per_update"] = double(pages) / n;
    state.counters["pages_written_per_update"] = double(written) / n;
    state.counters["minimum_pages"] = double(CIspFlashAccess::kSize / CIspFlashAccess::kPageSize);
    state.counters["selector1_transfers_per_update"] = double(transfers) / n;
}
BENCHMARK(BM_IspUpload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
