#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Crc32.h"
#include "FirmwareFixtures.h"
#include "FlashkitProcess.h"
#include "SimSpiFlash.h"

namespace flashkit_test {

constexpr uint32_t kSerial = 1234567890;
constexpr uint32_t kCalibration = 0xA1000;

inline std::string Hex(const fixtures::Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// A valid lens-shading table: CRC-32 of bytes 0..155 at byte 156.
inline fixtures::Bytes LscTable(uint32_t seed) {
    fixtures::Bytes table = fixtures::SampleBytes(4096, seed);
    const uint32_t crc = Crc32(table.data(), 156);
    for (int i = 0; i < 4; ++i) table[156 + i] = uint8_t(crc >> (8 * i));
    return table;
}

// One camera's state directory and a firmware directory for flashkit-sim, both removed with
// the test. The default camera: module type 1 (with ISP), pre-safe firmware 1.0.70.20 committed
// in the application partition, depth-chip version 0.0.70.10, ISP 0x505 running with a valid
// lens-shading table. The default files: signed application 1.0.70.30, recovery 2.0.70.30,
// depth chip 0.0.70.10, ISP 0x506, and the package holding them.
class FlashkitSimTest : public ::testing::Test {
public:
    static const fixtures::TestKey& Key() {
        static const fixtures::TestKey key = fixtures::TestKey::Generate();
        return key;
    }
    static const fixtures::TestKey& OtherKey() {
        static const fixtures::TestKey key = fixtures::TestKey::Generate();
        return key;
    }

    // Tables of cases call SetUp again for each case: the directory of the last one goes first.
    void SetUp() override {
        TearDown();
        char name[] = "/tmp/flashkit_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        state = root + "/state";
        fw = root + "/fw";
        std::filesystem::create_directories(state);
        std::filesystem::create_directories(fw);

        spi.FormatWithSerial(kSerial);
        {
            const fixtures::Bytes region = fixtures::CalibrationRegion(kSerial);
            spi.Poke(0xA1000, region.data(), region.size());
        }
        oldApp = fixtures::SampleHexImage(0x400, 0x2000, 11);
        PlacePartition(0x00000, oldApp, 3);
        spi.PokeWord(0xA0000 + 24, 0x0000460A);  // 0.0.70.10
        ispImage = fixtures::IspImage(5, 5, 21);
        lsc = LscTable(7);
        std::memcpy(ispImage.data() + 0x1E000, lsc.data(), lsc.size());
        settings = {{"module-type", "1"}, {"status", "0"}, {"isp-status", "1"}};
        known.clear();
        known.push_back({fixtures::CodeDigest(oldApp), "1.0.70.20"});

        app = fixtures::SampleHexImage(0x800, 0x6000, 1);
        recovery = fixtures::SampleHexImage(0x400, 0x3000, 2);
        appVersion = "1.0.70.30";
        unsignedApp = false;
        breakApp = breakRecovery = breakTolvar = false;
        recoveryVersion = "2.0.70.30";
        ispFile = fixtures::IspImage(5, 6, 4);
        known.push_back({fixtures::CodeDigest(app), "1.0.70.30"});
        known.push_back({fixtures::CodeDigest(recovery), "2.0.70.30"});
    }

    void TearDown() override {
        if (root.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        root.clear();
    }

    // Writes a committed partition straight into the flash.
    void PlacePartition(uint32_t address, const fixtures::HexImage& image, uint32_t revision) {
        const fixtures::Bytes partition = fixtures::CommittedPartition(image, revision);
        spi.Poke(address, partition.data(), partition.size());
    }

    // The depth-chip image: the camera's own upper flash range, so that rewriting it keeps the
    // file system and the calibration.
    fixtures::Bytes TolvarFile() const {
        fixtures::Bytes image(spi.Image().begin() + 0xA0000, spi.Image().end());
        return fixtures::TolvarImageFile("0.0.70.10", image);
    }

    std::string AppText(const fixtures::TestKey& key) const {
        std::string text = unsignedApp ? fixtures::UnsignedHexImage(appVersion, app)
                                       : fixtures::SignedHexImage(appVersion, app, key);
        if (breakApp) BreakFirstRecord(text);
        return text;
    }

    // One digit of the first record changes, so its checksum no longer holds; the version line
    // before it stays readable.
    static void BreakFirstRecord(std::string& text) {
        const size_t record = text.find("\n:");
        ASSERT_NE(record, std::string::npos);
        char& digit = text[record + 10];
        digit = digit == '0' ? '1' : '0';
    }

    // Writes the settings and the known firmware into device.txt.
    void SaveSettings() {
        std::ostringstream text;
        for (const auto& s : settings) text << s.first << " " << s.second << "\n";
        for (const auto& k : known) text << "firmware " << Hex(k.first) << " " << k.second << "\n";
        fixtures::WriteFile(state + "/device.txt", fixtures::ToBytes(text.str()));
    }

    // Writes the device state and the firmware files.
    void Save(const fixtures::TestKey* signer = nullptr) {
        const fixtures::TestKey& key = signer ? *signer : Key();
        ASSERT_TRUE(spi.Save(state + "/spi.bin"));
        fixtures::WriteFile(state + "/isp.bin", ispImage);
        SaveSettings();
        const KeyBlock block = Key().keyBlock();
        fixtures::WriteFile(state + "/key.block",
                            fixtures::Bytes(block.bytes, block.bytes + sizeof(block.bytes)));

        const std::string appText = AppText(key);
        std::string recoveryText = fixtures::UnsignedHexImage(recoveryVersion, recovery);
        if (breakRecovery) BreakFirstRecord(recoveryText);
        fixtures::Bytes tolvar = TolvarFile();
        // The image no longer matches the digest stored before it.
        if (breakTolvar) tolvar.back() ^= 0x01;
        // The package names the recovery version in its entry, not in the image's text.
        std::array<uint32_t, 4> recoveryFields{};
        std::sscanf(recoveryVersion.c_str(), "%u.%u.%u.%u", &recoveryFields[0], &recoveryFields[1],
                    &recoveryFields[2], &recoveryFields[3]);
        fixtures::WriteFile(
            fw + "/QX7_1_Firmware.bin",
            fixtures::Package({1, 0, 70, 30},
                              {{16, {1, 0, 70, 30}, fixtures::ToBytes(appText)},
                               {17, {0, 0, 70, 10}, tolvar},
                               {18, {0, 0, 0, 0}, ispFile},
                               {19, recoveryFields, fixtures::ToBytes(recoveryText)}}));
        fixtures::WriteFile(fw + "/QX7_Firmware.ihex", fixtures::ToBytes(appText));
        fixtures::WriteFile(fw + "/QX7_Firmware_Recovery.ihex", fixtures::ToBytes(recoveryText));
        fixtures::WriteFile(fw + "/QX7_Firmware.ibin", tolvar);
    }

    // runAs: see RunProcess.
    ProcessResult Sim(const std::vector<std::string>& args, const std::string& input = "",
                      int runAs = -1) {
        return RunProcess(FLASHKIT_SIM, args, state, input, root, runAs);
    }

    // run.txt of the last run.
    std::map<std::string, std::string> RunInfo() const {
        std::map<std::string, std::string> info;
        std::ifstream in(state + "/run.txt");
        std::string key, value;
        while (in >> key >> value) info[key] = value;
        return info;
    }
    bool NothingWritten() const {
        auto info = RunInfo();
        return info["spi-programs"] == "0" && info["spi-erases"] == "0" &&
               info["isp-programs"] == "0" && info["isp-erases"] == "0" && info["boots"] == "0";
    }
    // The SPI flash writes of the last run, in order ("program", "erase", ...).
    std::vector<std::pair<std::string, uint32_t>> Writes() const {
        std::vector<std::pair<std::string, uint32_t>> writes;
        std::ifstream in(state + "/writes.txt");
        std::string kind;
        uint32_t address = 0;
        while (in >> kind >> std::hex >> address) writes.emplace_back(kind, address);
        return writes;
    }
    static fixtures::Bytes FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return fixtures::Bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    }
    fixtures::Bytes SavedSpi() const { return FileBytes(state + "/spi.bin"); }
    fixtures::Bytes SavedIsp() const { return FileBytes(state + "/isp.bin"); }

    std::string root, state, fw;
    qxsim::SimSpiFlash spi;
    fixtures::Bytes ispImage;
    fixtures::Bytes lsc;
    std::map<std::string, std::string> settings;
    std::vector<std::pair<fixtures::Digest, std::string>> known;
    fixtures::HexImage oldApp, app, recovery;
    std::string appVersion, recoveryVersion;
    bool unsignedApp = false;
    // Images that cannot be loaded although their versions can be read.
    bool breakApp = false, breakRecovery = false, breakTolvar = false;
    fixtures::Bytes ispFile;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace flashkit_test
