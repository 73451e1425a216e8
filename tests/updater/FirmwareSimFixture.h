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
        const fixtures::Bytes partition = fixtures::CommittedPartition(image, revision);
        flash->Poke(address, partition.data(), partition.size());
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
