// flashkit-sim: the flashkit run against the simulated camera. The camera's state lives in the
// directory named by FLASHKIT_SIM_STATE and is loaded before the run and saved after it:
//   spi.bin     the 1 MB SPI flash (a blank flash when missing)
//   isp.bin     the 128 KB ISP flash (blank when missing)
//   device.txt  settings, one "key value" per line:
//               present 0|1, model K410|K412|K520, module-type N, status N (selector 20 word),
//               isp-status N (ISP register 0x000C), safe 0|1,
//               firmware <code digest as 64 hex digits> <version the camera then reports>,
//               and faults for this run: isp-fail-erase 0|1, isp-fail-reads-from N,
//               power-cut-after-writes N (SPI flash programs and erases),
//               stall-manifest-read <hex address> (one-sector reads there fail)
//   key.block   260-byte key block trusted instead of the built-in one (optional)
// After the run it writes run.txt: boots, restarts, the partition started last and the
// firmware version reported, and what the flashes were asked to do; and writes.txt: every SPI
// flash write of the run in order, one "program|erase|device-erase|chip-erase <hex address>"
// a line, so that tests can find where each step's writes begin and end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KeyBlock.h"
#include "QXFirmwareUpdate.h"
#include "SimCamera.h"
#include "SimFirmwareBoot.h"
#include "SimIspFlash.h"
#include "SimSpiFlash.h"
#include "StandardDescriptors.h"

namespace {

bool ParseDigest(const std::string& hex, qxsim::SimFirmwareBoot::Digest* digest) {
    if (hex.size() != 64) return false;
    for (size_t i = 0; i < 32; ++i) {
        const std::string pair = hex.substr(2 * i, 2);
        char* end = nullptr;
        const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return false;
        (*digest)[i] = static_cast<uint8_t>(v);
    }
    return true;
}

void SetStatusWord(qxsim::SimCameraDevice& device, uint32_t word) {
    auto* status = device.XU().Find(20);
    if (!status || status->value.size() < 4) return;
    for (int i = 0; i < 4; ++i) status->value[i] = uint8_t(word >> (8 * i));
}

void SetModuleType(qxsim::SimCameraDevice& device, uint8_t type) {
    auto* selector = device.XU().Find(24);
    if (selector && !selector->value.empty()) selector->value[0] = type;
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    const char* stateDir = std::getenv("FLASHKIT_SIM_STATE");
    if (!stateDir || !*stateDir) {
        std::fprintf(stderr, "flashkit-sim: FLASHKIT_SIM_STATE names no directory\n");
        return 2;
    }
    const std::string dir = std::string(stateDir) + "/";

    bool present = true;
    qx::CameraModel model = qx::kModelK520;
    uint32_t moduleType = 0, status = 0;
    long ispStatus = 1;
    bool safe = false;
    bool ispFailErase = false;
    uint32_t ispFailReads = 0, powerCut = 0;
    long stallManifest = -1;
    std::vector<std::pair<qxsim::SimFirmwareBoot::Digest, std::string>> known;
    std::ifstream settings(dir + "device.txt");
    for (std::string line; std::getline(settings, line);) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "present") {
            in >> present;
        } else if (key == "model") {
            std::string name;
            in >> name;
            model = name == "K410"   ? qx::kModelK410
                    : name == "K412" ? qx::kModelK412
                                     : qx::kModelK520;
        } else if (key == "module-type") {
            in >> moduleType;
        } else if (key == "status") {
            in >> std::hex >> status;
        } else if (key == "isp-status") {
            in >> ispStatus;
        } else if (key == "safe") {
            in >> safe;
        } else if (key == "isp-fail-erase") {
            in >> ispFailErase;
        } else if (key == "isp-fail-reads-from") {
            in >> ispFailReads;
        } else if (key == "stall-manifest-read") {
            in >> std::hex >> stallManifest;
        } else if (key == "power-cut-after-writes") {
            in >> powerCut;
        } else if (key == "firmware") {
            std::string hex, version;
            in >> hex >> version;
            qxsim::SimFirmwareBoot::Digest digest{};
            if (ParseDigest(hex, &digest)) known.emplace_back(digest, version);
        }
    }

    KeyBlock key = BuiltInKeyBlock();
    {
        std::ifstream keyFile(dir + "key.block", std::ios::binary);
        if (keyFile) {
            keyFile.read(reinterpret_cast<char*>(key.bytes), sizeof(key.bytes));
            if (keyFile.gcount() != static_cast<std::streamsize>(sizeof(key.bytes))) {
                std::fprintf(stderr, "flashkit-sim: key.block must hold 260 bytes\n");
                return 2;
            }
        }
    }

    qxsim::SimCamera sim;
    qxsim::ScopedDeviceIo install(sim);
    std::shared_ptr<qxsim::SimCameraDevice> camera;
    std::shared_ptr<qxsim::SimSpiFlash> flash;
    std::shared_ptr<qxsim::SimIspFlash> isp;
    std::shared_ptr<qxsim::SimFirmwareBoot> boot;
    if (present) {
        camera = sim.AddCamera(model, 0, 1, 2);
        flash = qxsim::SimSpiFlash::Install(*camera);
        isp = qxsim::SimIspFlash::Install(*camera);
        boot = qxsim::SimFirmwareBoot::Install(*camera, flash);
        if (!flash->Load(dir + "spi.bin")) flash->Blank();
        isp->Load(dir + "isp.bin");
        for (const auto& k : known) boot->AddKnownFirmware(k.first, k.second);
        SetModuleType(*camera, static_cast<uint8_t>(moduleType));
        SetStatusWord(*camera, status);
        if (safe) boot->SetSafeMode(*camera, true);
        camera->ThirdRegisters()[0x000C] = static_cast<uint32_t>(ispStatus);
        // The camera powers up: its loader starts a partition, and the ISP reports the version
        // bytes of its image.
        const auto& ispImage = isp->Image();
        camera->SetVersions("", uint32_t(ispImage[4102]) << 8 | ispImage[4103]);
        boot->Boot(*camera);
        flash->ResetCounts();
        isp->ResetCounts();
        isp->FailErase(ispFailErase);
        if (ispFailReads) isp->FailPageReadsFrom(ispFailReads);
        if (powerCut) flash->CutPowerAfterWrites(powerCut);
        if (stallManifest >= 0) {
            // One-sector reads at the address (a partition's boot manifest) stall, retries too.
            auto& channel = camera->Channel();
            auto read = channel.GetHandler(0x1A);
            const uint32_t address = static_cast<uint32_t>(stallManifest);
            channel.SetHandler(0x1A, [read, address](qxsim::SimCameraDevice& d,
                                                     qxsim::SimCommandChannel::Exchange& x) {
                if (x.request.Word(3) == address && x.request.Word(4) == 4096 &&
                    x.request.Word(5) == 0) {
                    x.stall = true;
                    return;
                }
                read(d, x);
            });
        }
    }

    // The depth-chip step's safety copy stays with the camera's state, never on the host.
    const std::string backup = dir + "tolvar-backup";
    const int result = RunFirmwareUpdate(argc, argv, key, backup.c_str());
    std::fflush(stdout);

    if (present) {
        if (!flash->Save(dir + "spi.bin") || !isp->Save(dir + "isp.bin")) {
            std::fprintf(stderr, "flashkit-sim: the camera's state could not be saved\n");
        }
        std::ofstream out(dir + "run.txt", std::ios::trunc);
        char version[17] = {};
        std::memcpy(version, camera->VersionText(), 16);
        const auto& f = flash->Count();
        const auto& i = isp->Count();
        out << "boots " << boot->Boots() - 1 << "\n"
            << "restarts " << camera->Restarts() << "\n"
            << "booted " << boot->BootedPartition() << "\n"
            << "version " << (version[0] ? version : "-") << "\n"
            << "spi-commands " << f.commands << "\n"
            << "spi-page-reads " << f.pageReads << "\n"
            << "spi-programs " << f.pagePrograms << "\n"
            << "spi-erases " << f.sectorErases + f.chipErases + f.deviceErases << "\n"
            << "isp-commands " << i.commands << "\n"
            << "isp-page-reads " << i.pageReads << "\n"
            << "isp-programs " << i.pagePrograms << "\n"
            << "isp-erases " << i.erases << "\n"
            << "powered-off " << flash->PoweredOff() << "\n";
        std::ofstream writes(dir + "writes.txt", std::ios::trunc);
        static const char* const kKinds[] = {"program", "erase", "chip-erase", "device-erase"};
        for (const auto& op : flash->Operations()) {
            writes << kKinds[op.kind] << " " << std::hex << op.address << std::dec << "\n";
        }
    }
    return result;
}
