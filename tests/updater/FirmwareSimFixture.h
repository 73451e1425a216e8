#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FirmwareFixtures.h"
#include "FlashAccess.h"
#include "QXDeviceCallback.h"
#include "QXUVCImpl.h"
#include "SimCamera.h"
#include "SimFirmwareBoot.h"
#include "SimIspFlash.h"
#include "SimSpiFlash.h"

namespace fwtest {

class TickCounter : public QXDeviceCallback {
public:
    void tick(int) override { ++ticks; }
    int ticks = 0;
};

inline uint32_t Word(const std::vector<uint8_t>& block, size_t index) {
    const uint8_t* p = block.data() + 4 * index;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A file in a directory of its own that disappears with the test.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/updater_fw_XXXXXX";
        if (mkdtemp(name)) m_path = name;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name, const std::string& text) const {
        const std::string path = m_path + "/" + name;
        fixtures::WriteFile(path, fixtures::ToBytes(text));
        return path;
    }
    std::string File(const std::string& name, const fixtures::Bytes& bytes) const {
        const std::string path = m_path + "/" + name;
        fixtures::WriteFile(path, bytes);
        return path;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The simulated camera with its SPI flash, ISP flash and boot loader, an open Left-Right
// transport and a flash access over it.
class FirmwareSimTest : public ::testing::Test {
protected:
    static constexpr int kZ = 2, kLR = 5, kThird = 6;

    FirmwareSimTest()
        : m_install(sim),
          camera(sim.AddCamera(qx::kModelK520, kZ, kLR, kThird)),
          flash(qxsim::SimSpiFlash::Install(*camera)),
          isp(qxsim::SimIspFlash::Install(*camera)),
          boot(qxsim::SimFirmwareBoot::Install(*camera, flash)) {}

    void SetUp() override { Open(); }

    // (Re)opens the transport and the flash access, as a run does after the camera restarted.
    void Open() {
        access.reset();
        uvc = std::make_unique<CQXUVC>();
        ASSERT_TRUE(uvc->Open(0, true));
        access = std::make_unique<CFlashAccess>(uvc.get(), 0, &ticks);
        Mark();
    }

    void Mark() {
        sim.Log().Clear();
        flash->ResetCounts();
        isp->ResetCounts();
    }

    std::vector<std::vector<uint8_t>> Commands() { return sim.Log().CommandsSent(); }
    // Commands of an opcode since the mark, optionally only those at addresses below a bound.
    size_t CountCommands(uint32_t opcode, uint32_t below = 0xFFFFFFFF) {
        size_t n = 0;
        for (const auto& c : Commands()) n += Word(c, 0) == opcode && Word(c, 3) < below;
        return n;
    }

    // Writes a committed partition image straight into the flash.
    void PlacePartition(uint32_t address, const fixtures::HexImage& image, uint32_t revision) {
        std::vector<uint8_t> bytes(104, 0);
        const auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
        };
        fixtures::Bytes code = image.code;
        while (code.size() % 4) code.push_back(0xFF);
        put(0, 4);
        const uint8_t id[16] = {0xcd, 0x99, 0x3b, 0x84, 0x8c, 0x9a, 0x6a, 0x4d,
                                0x9c, 0xec, 0xfc, 0x35, 0xf7, 0x7e, 0x4e, 0x75};
        std::memcpy(&bytes[4], id, 16);
        put(20, revision);
        put(24, uint32_t(image.data.size()));
        put(28, 0x3FFF0000u + image.dataOffset);
        const auto dd = fixtures::DataDigest(image);
        std::memcpy(&bytes[32], dd.data(), 32);
        put(64, uint32_t(code.size()));
        put(68, 0x40000000u + image.codeOffset);
        const auto cd = fixtures::CodeDigest(image);
        std::memcpy(&bytes[72], cd.data(), 32);
        bytes.insert(bytes.end(), image.data.begin(), image.data.end());
        bytes.insert(bytes.end(), code.begin(), code.end());
        std::vector<uint8_t> erased(0x50000, 0xFF);
        flash->Poke(address, erased.data(), erased.size());
        flash->Poke(address, bytes.data(), bytes.size());
    }

    qxsim::SimCamera sim;

private:
    qxsim::ScopedDeviceIo m_install;

protected:
    std::shared_ptr<qxsim::SimCameraDevice> camera;
    std::shared_ptr<qxsim::SimSpiFlash> flash;
    std::shared_ptr<qxsim::SimIspFlash> isp;
    std::shared_ptr<qxsim::SimFirmwareBoot> boot;
    std::unique_ptr<CQXUVC> uvc;
    TickCounter ticks;
    std::unique_ptr<CFlashAccess> access;
};

}  // namespace fwtest
