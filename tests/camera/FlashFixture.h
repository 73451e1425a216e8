#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "FlashAccess.h"
#include "FlashFileSystem.h"
#include "QXDeviceCallback.h"
#include "QXUVCImpl.h"
#include "SimSpiFlash.h"
#include "TransportFixture.h"

// Counts the progress ticks it is given.
class TickCounter : public QXDeviceCallback {
public:
    void tick(int) override { ++ticks; }
    int ticks = 0;
};

// The simulated camera with its SPI flash, an open Left-Right transport on it and a flash
// access over that transport. Tests count what reached the camera from a mark on.
class FlashTest : public TransportTest {
protected:
    FlashTest() : flash(qxsim::SimSpiFlash::Install(*camera)) {
        EXPECT_TRUE(uvc.Open(0, true));
        access = std::make_unique<CFlashAccess>(&uvc, 0, &ticks);
        Mark();
    }

    // Forget what was counted so far.
    void Mark() {
        sim.Log().Clear();
        flash->ResetCounts();
    }
    // Selector-1 transfers (requests, replies and pages) since the mark.
    size_t Transfers() { return sim.Log().XU(1).size(); }
    // Opcodes of the commands taken since the mark.
    std::vector<uint32_t> Opcodes() {
        std::vector<uint32_t> out;
        for (const auto& c : sim.Log().CommandsSent()) out.push_back(Word(c, 0));
        return out;
    }
    static uint32_t Word(const std::vector<uint8_t>& block, size_t index) {
        const uint8_t* p = block.data() + 4 * index;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // A copy of the whole image, for checks that nothing changed.
    std::vector<uint8_t> Image() const { return flash->Image(); }

    std::shared_ptr<qxsim::SimSpiFlash> flash;
    CQXUVC uvc;
    TickCounter ticks;
    std::unique_ptr<CFlashAccess> access;
};

// A file system on the fixture's flash access.
class FileSystemTest : public FlashTest {
protected:
    // Mounts a freshly formatted image for reading and writing.
    void MountFormatted(uint32_t serial = 1234) {
        flash->FormatWithSerial(serial);
        ASSERT_TRUE(fs.Open(true, true));
        Mark();
    }
    // Words of the last record of a slot sector as the flash holds them.
    uint32_t Bitmap(uint32_t slot) const { return flash->Word(slot + 4088); }
    uint32_t Counter(uint32_t sector) const { return flash->Word(sector + 4092); }

    CFlashFileSystem fs{access.get()};
};
