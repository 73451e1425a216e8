// A power cut after a write of a full update, then a plain run: on both firmware roads the
// plain run brings the camera to what the update leaves when it is not cut (both flashes, byte
// for byte), no cut run reports success, and no run that reports success leaves other data. A
// forced update that rewrites the camera's own images can be cut where it has changed nothing;
// the plain run then has nothing to do.
//
// The cut points come from the writes of the uncut update: around the start and the end of each
// step (lens-shading backup, key block, each partition's erases and pages, signatures, the
// depth-chip step's erases and writes). FLASHKIT_SWEEP_EVERY_WRITE=1 cuts after every write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FirmwareFixtures.h"
#include "FlashkitProcess.h"
#include "SimFirmwareBoot.h"
#include "SimSpiFlash.h"

namespace flashkit_test {
namespace {

using Bytes = std::vector<uint8_t>;
using Writes = std::vector<std::pair<std::string, uint32_t>>;
namespace fs = std::filesystem;

// Each road's cut points are shared among this many cases, so that they can run side by side.
constexpr int kParts = 4;
#ifdef QX_SANITIZED
// A run takes some twenty times as long under the sanitizers: only the cuts between phases.
constexpr bool kBoundariesOnly = true;
#else
constexpr bool kBoundariesOnly = false;
#endif

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    Bytes bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// The value of one line of run.txt.
std::string RunInfo(const std::string& state, const std::string& key) {
    std::ifstream in(state + "/run.txt");
    std::string k, v;
    while (in >> k >> v) {
        if (k == key) return v;
    }
    return "";
}

Writes ReadWrites(const std::string& state) {
    Writes writes;
    std::ifstream in(state + "/writes.txt");
    std::string kind;
    uint32_t address = 0;
    while (in >> kind >> std::hex >> address) writes.emplace_back(kind, address);
    return writes;
}

// What a write belongs to: the kind (erases of any sort, or page programs) and the part of the
// flash, so that a change of either marks the start of a step or of a phase in one.
std::pair<bool, int> Phase(const std::pair<std::string, uint32_t>& write) {
    const uint32_t a = write.second;
    const uint32_t sector = a & ~0xFFFu;
    int area;
    if (a < 0x50000) {
        area = 0;  // application partition
    } else if (a < 0xA0000) {
        area = 1;  // recovery partition
    } else if (sector == 0xA7000 || sector == 0xA8000 || sector == 0xA9000 || sector == 0xAB000) {
        area = int(sector);  // signatures, key block, saved sector, lens-shading backup
    } else {
        area = 2;  // depth-chip image and file system
    }
    return {write.first == "program", area};
}

// After how many writes to cut: the first two and the last write of each phase, and the first
// four of each run of erases (the depth-chip step erases the file system's sectors first); or
// only the last. A cut after the last write of one phase is a cut before the first of the next:
// the boundary.
std::vector<size_t> CutPoints(const Writes& writes, bool boundariesOnly) {
    std::set<size_t> cuts;
    if (const char* every = std::getenv("FLASHKIT_SWEEP_EVERY_WRITE"); every && every[0] == '1') {
        for (size_t n = 1; n < writes.size(); ++n) cuts.insert(n);
        return {cuts.begin(), cuts.end()};
    }
    size_t start = 0;
    for (size_t i = 1; i <= writes.size(); ++i) {
        if (i < writes.size() && Phase(writes[i]) == Phase(writes[start])) continue;
        // The phase holds writes start..i-1; cutting after write k leaves k writes done.
        const size_t first = boundariesOnly ? 0 : Phase(writes[start]).first ? 2 : 4;
        for (size_t k = start + 1; k <= start + first && k <= i; ++k) cuts.insert(k);
        cuts.insert(i);
        start = i;
    }
    cuts.erase(writes.size());  // no cut: the uncut run itself
    return {cuts.begin(), cuts.end()};
}

struct Road {
    const char* name;
    // The run that is cut; the plain run after it is always "-p <dir>/ -confirmed".
    std::vector<std::string> extraArgs;
    bool safeCamera;
    // The safe camera already runs exactly the file's images. Only the boundaries are cut, to
    // keep the suite quick: a cut inside a partition phase breaks a sector as on the road before,
    // and the cuts inside the signature sector have their own test.
    bool sameImages;
};

const Road kRoads[] = {
    // The demo camera: pre-safe firmware, a signed image, package mode.
    {"MigrationRoad", {}, false, false},
    // A safe camera with a recovery partition whose application is newer than the file's.
    {"SignedRoad", {"-force"}, true, false},
    // A safe camera that runs the file's images (the demo camera after its update): "-force"
    // writes them again, byte for byte.
    {"SignedRoadSameImages", {"-force"}, true, true},
};

class PowerCutSweepTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        base = scratch.path() + "/base";
        fw = base + "/fw/";
        ASSERT_EQ(RunProcess(FLASHKIT_DEMO_SETUP, {base}, "", "", "").exitStatus, 0);
        if (road().safeCamera) MakeSafeCamera();
    }

    const Road& road() const { return kRoads[std::get<0>(GetParam())]; }

    // The demo camera after a completed update (recovery partition, key block, signatures),
    // then running safe firmware; unless it keeps the file's images, an older image in the
    // application partition, reported as a newer version, so that the update needs "-force";
    // and an older depth chip.
    void MakeSafeCamera() {
        const std::string state = base + "/state";
        const ProcessResult prepared = Sim(state, {"-p", fw, "-confirmed"});
        ASSERT_EQ(prepared.exitStatus, 0) << prepared.output;
        for (const char* leftover : {"run.txt", "writes.txt"}) fs::remove(state + "/" + leftover);
        if (road().sameImages) {
            WriteText(state + "/device.txt", ReadText(state + "/device.txt") + "safe 1\n");
            return;
        }
        qxsim::SimSpiFlash spi;
        ASSERT_TRUE(spi.Load(state + "/spi.bin"));
        // The demo's old application image, as the demo set-up makes it.
        const fixtures::Bytes old =
            fixtures::CommittedPartition(fixtures::SampleHexImage(0x400, 0x2000, 11), 3);
        spi.Poke(0, old.data(), old.size());
        spi.PokeWord(0xA0000 + 24, 0x00004609);  // depth chip 0.0.70.9
        ASSERT_TRUE(spi.Save(state + "/spi.bin"));
        std::string settings = ReadText(state + "/device.txt");
        const size_t at = settings.find(" 1.0.70.20\n");
        ASSERT_NE(at, std::string::npos) << settings;
        settings.replace(at, 11, " 1.0.70.40\n");
        WriteText(state + "/device.txt", settings + "safe 1\n");
    }

    ProcessResult Sim(const std::string& state, const std::vector<std::string>& args) {
        return RunProcess(FLASHKIT_SIM, args, state, "", scratch.path());
    }

    // A fresh copy of the camera's state before the update.
    std::string FreshState(const std::string& name) {
        const std::string state = scratch.path() + "/" + name;
        fs::remove_all(state);
        fs::copy(base + "/state", state, fs::copy_options::recursive);
        return state;
    }

    std::vector<std::string> CutRunArgs() const {
        std::vector<std::string> args = {"-p", fw, "-confirmed"};
        args.insert(args.end(), road().extraArgs.begin(), road().extraArgs.end());
        return args;
    }

    ScratchDirectory scratch;
    std::string base, fw;
};

TEST_P(PowerCutSweepTest, ThePlainRerunBringsTheCameraToTheUncutUpdate) {
    const Bytes spiBefore = ReadBytes(base + "/state/spi.bin");
    const Bytes ispBefore = ReadBytes(base + "/state/isp.bin");
    const std::string uncut = FreshState("uncut");
    const ProcessResult whole = Sim(uncut, CutRunArgs());
    ASSERT_EQ(whole.exitStatus, 0) << whole.output;
    const Bytes spiAfter = ReadBytes(uncut + "/spi.bin");
    const Bytes ispAfter = ReadBytes(uncut + "/isp.bin");
    const Writes writes = ReadWrites(uncut);
    ASSERT_GT(writes.size(), 100u);

    const std::vector<size_t> cuts = CutPoints(writes, kBoundariesOnly || road().sameImages);
    const int part = std::get<1>(GetParam());
    for (size_t i = size_t(part); i < cuts.size(); i += kParts) {
        const size_t cut = cuts[i];
        SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " +
                     std::to_string(writes.size()) + " writes");
        const std::string state = FreshState("cut");
        const std::string settings = ReadText(state + "/device.txt");
        WriteText(state + "/device.txt",
                  settings + "power-cut-after-writes " + std::to_string(cut) + "\n");
        const ProcessResult cutRun = Sim(state, CutRunArgs());
        ASSERT_EQ(RunInfo(state, "powered-off"), "1");
        EXPECT_NE(cutRun.exitStatus, 0) << cutRun.output;
        EXPECT_NE(cutRun.exitStatus, 101) << cutRun.output;
        {
            // Power back on: the boot loader finds a partition it can start.
            auto flash = std::make_shared<qxsim::SimSpiFlash>();
            ASSERT_TRUE(flash->Load(state + "/spi.bin"));
            qxsim::SimFirmwareBoot boot(flash);
            EXPECT_TRUE(boot.Bootable(0x00000) || boot.Bootable(0x50000));
        }

        // Writing the same bytes again up to a boundary leaves the camera as it was: nothing
        // for a plain run to do, and nothing for it to change.
        const bool asBefore = road().sameImages && ReadBytes(state + "/spi.bin") == spiBefore &&
                              ReadBytes(state + "/isp.bin") == ispBefore;
        WriteText(state + "/device.txt", settings);
        const ProcessResult rerun = Sim(state, {"-p", fw, "-confirmed"});
        EXPECT_EQ(rerun.exitStatus, asBefore ? 251 : 0) << rerun.output;
        EXPECT_TRUE(ReadBytes(state + "/spi.bin") == (asBefore ? spiBefore : spiAfter))
            << rerun.output;
        EXPECT_TRUE(ReadBytes(state + "/isp.bin") == (asBefore ? ispBefore : ispAfter))
            << rerun.output;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PowerCutSweepTest,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, kParts)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kRoads[std::get<0>(info.param)].name) + "Part" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace flashkit_test
