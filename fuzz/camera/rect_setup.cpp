// Rectification set-up of arbitrary calibration blocks on the simulated camera's flash. The
// input patches a plausible stored block (so that many runs pass validation with odd values)
// or, with its first byte odd, is the whole block. Whatever the block holds: a refused set-up
// leaves the flash as it was, and a completed one stores routines of 78 words with their
// pinned first and last words.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "CalibParamTolvar.h"
#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "QXCalibRectParameters.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimSpiFlash.h"

namespace {

constexpr size_t kBlockBytes = 2048;

std::vector<uint8_t> plausibleBlock() {
    QXCalibRectParameters c{};
    c.versionNumber = 2;
    c.numIntrinsicsRight = 1;
    c.numRectifiedModesLR = 3;
    c.intrinsicsLeft = {600, 600, 640, 400, {0.01f, -0.02f, 0.001f, -0.001f, 0.003f}, 1280, 800};
    c.intrinsicsRight[0] = {602, 601, 641, 399, {0.02f, -0.01f, 0, 0, 0}, 1280, 800};
    c.modesLR[0][0] = {512, 512, 320, 240, 640, 480};
    c.modesLR[0][1] = {600, 600, 320.5f, 180, 640, 360};
    c.modesLR[0][2] = {600, 600, 319.5f, 239.5f, 640, 480};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(c.Rleft[0], identity, sizeof identity);
    std::memcpy(c.Rright[0], identity, sizeof identity);
    c.B[0] = -58.8f;
    std::vector<uint8_t> block(kBlockBytes, 0xFF);
    int32_t length = 0;
    serializeCalibRectParameters(c, block.data(), length);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const std::vector<uint8_t> base = plausibleBlock();
    std::vector<uint8_t> block = base;
    if (in.ConsumeIntegral<uint8_t>() & 1) {
        std::vector<uint8_t> whole = in.ConsumeBytes<uint8_t>(kBlockBytes);
        std::copy(whole.begin(), whole.end(), block.begin());
    } else {
        const int patches = in.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
            const size_t offset = in.ConsumeIntegralInRange<size_t>(0, 1663);
            const std::vector<uint8_t> bytes =
                in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(1, 8));
            for (size_t j = 0; j < bytes.size() && offset + j < kBlockBytes; ++j) {
                block[offset + j] = bytes[j];
            }
        }
    }
    QXCalibRectParameters cal{};
    if (!loadCalibRectParametersMem(cal, block.data(), block.size())) return 0;

    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    auto camera = sim.AddCamera(qx::kModelK520, 2, 5, 6);
    auto flash = qxsim::SimSpiFlash::Install(*camera);
    flash->FormatWithSerial(1);
    CQXUVC uvc;
    if (!uvc.Open(0, true)) abort();
    CFlashAccess access(&uvc, 0, nullptr);
    CFlashFileSystem fs(&access);
    if (!fs.Open(true, true)) abort();
    const std::vector<uint8_t> before = flash->Image();

    bool completed = true;
    try {
        CalibParamTolvar tolvar(&fs, nullptr);
        tolvar.setUpRectification(cal, 3);
    } catch (const std::exception&) {
        completed = false;
    }
    if (!completed) {
        if (flash->Image() != before) abort();
        return 0;
    }
    if (flash->Count().programErrors != 0) abort();
    uint32_t words[CFlashFileSystem::kMaxFileWords];
    int routines = 0;
    for (uint32_t id = 11; id <= 13; ++id) {
        const int32_t n = fs.ReadFile(id, words, CFlashFileSystem::kMaxFileWords);
        if (n < 0) continue;
        ++routines;
        if (n != 80 || words[0] >> 24 != id || words[1] != 0xC0100004u ||
            words[73] != 0xC0100148u || words[75] != 0xC010014Cu || words[77] != 0x28000000u) {
            abort();
        }
    }
    uint8_t record[CFlashFileSystem::kSlotRecordBytes];
    if (routines == 0 || !fs.ReadSlotRecord(record)) abort();
    if (record[4] != 0xE8 || record[5] != 0x03) abort();  // word 1 = 1000
    fs.Close();
    return 0;
}
