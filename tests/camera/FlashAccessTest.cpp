#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandBlock.h"
#include "FlashFixture.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr uint32_t kRead = 0x1A, kWrite = 0x19, kErase = 0x1B, kAccess = 0x1C;

std::vector<uint8_t> Pattern(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(seed + i * 7);
    return data;
}

using FlashAccessTest = FlashTest;

TEST_F(FlashAccessTest, ConstructionClosesAnOpenWriteFrameBeforeAnythingElse) {
    CFlashAccess second(&uvc, 0, nullptr);
    const auto commands = sim.Log().CommandsSent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(Word(commands[0], 0), kAccess);
    EXPECT_EQ(Word(commands[0], 1), 0x10u);
    EXPECT_EQ(Word(commands[0], 3), 1u);
    EXPECT_TRUE(second.Opened());
    EXPECT_FALSE(second.LatchFlag());
}

TEST_F(FlashAccessTest, OwnTransportIsOpenedOnTheLeftRightNodeAndReleased) {
    {
        CFlashAccess own(nullptr, 0, nullptr);
        EXPECT_TRUE(own.Opened());
        EXPECT_EQ(CountOpens("/dev/video5"), 1u);
        EXPECT_EQ(CountOpens("/dev/video6"), 0u);
        uint8_t page[256];
        EXPECT_TRUE(own.ReadPages(0xA0000, page, 1));
    }
    // Only the fixture's own transport stays open.
    EXPECT_EQ(sim.OpenFiles(), 1u);
}

TEST(FlashAccessWithoutCamera, OwnTransportThatCannotOpenIsReported) {
    qxsim::SimCamera empty;
    qxsim::ScopedDeviceIo install(empty);
    CFlashAccess own(nullptr, 0, nullptr);
    EXPECT_FALSE(own.Opened());
    uint8_t page[256];
    EXPECT_FALSE(own.ReadPages(0xA0000, page, 1));
}

// Page ranges are checked wide: no address or count wraps into the chip.
TEST_F(FlashAccessTest, ReadRangesAreCheckedBeforeAnythingIsSent) {
    struct Case {
        uint32_t address;
        uint32_t pages;
        bool ok;
    } cases[] = {
        {0xFFF00, 1, true},           {0xFFF00, 2, false},          {0x00000, 0, false},
        {0x100000, 1, false},         {0xFFFFFF00, 1, false},       {0xFFFFFF00, 2, false},
        {0xC0000, 0x01000000, false}, {0xC0000, 0x00FFFFFF, false}, {0x00000, 4096, true},
    };
    std::vector<uint8_t> buffer(4096 * 256);
    for (const Case& c : cases) {
        Mark();
        EXPECT_EQ(access->ReadPages(c.address, buffer.data(), c.pages), c.ok)
            << std::hex << c.address << " x" << c.pages;
        EXPECT_EQ(Transfers(), c.ok ? 2u + c.pages : 0u) << std::hex << c.address;
    }
}

enum class Latch { None, Armed, DisarmedAfterArm, ClearedAfterArm, ProgressOnly, ArmedAndProgress };

void Apply(CFlashAccess& a, Latch latch) {
    switch (latch) {
        case Latch::None:
            break;
        case Latch::Armed:
            a.SetWriteLatch(true);
            break;
        case Latch::DisarmedAfterArm:
            a.SetWriteLatch(true);
            a.SetWriteLatch(false);
            break;
        case Latch::ClearedAfterArm:
            a.SetWriteLatch(true);
            a.ClearWriteLatch();
            break;
        case Latch::ProgressOnly:
            a.SetProgress(true);
            break;
        case Latch::ArmedAndProgress:
            a.SetWriteLatch(true);
            a.SetProgress(true);
            break;
    }
}

TEST_F(FlashAccessTest, WritesBelowTheBoundaryNeedTheArmedLatch) {
    struct Case {
        uint32_t address;
        uint32_t pages;
        Latch latch;
        bool sent;
        const char* message;
    } cases[] = {
        {0x9FF00, 1, Latch::None, false, "Write page at 655104 is not allowed\n"},
        {0x9FF00, 1, Latch::Armed, true, ""},
        {0x9FF00, 2, Latch::None, false, "Write page at 655104 is not allowed\n"},
        {0x9FF00, 2, Latch::Armed, true, ""},
        {0x00000, 1, Latch::DisarmedAfterArm, false, "Write page at 0 is not allowed\n"},
        {0x00000, 1, Latch::ClearedAfterArm, false, "Write page at 0 is not allowed\n"},
        {0x00000, 1, Latch::ProgressOnly, false, "Write page at 0 is not allowed\n"},
        {0x00000, 1, Latch::ArmedAndProgress, true, ""},
        {0xA0000, 1, Latch::None, true, ""},
        {0xFFF00, 1, Latch::None, true, ""},
        {0xFFF00, 2, Latch::Armed, false, ""},
        // Wide arithmetic: these would wrap to small sums in 32 bits.
        {0xFFFFFF00, 1, Latch::Armed, false, ""},
        {0xFFFFFF00, 1, Latch::None, false, ""},
        {0xA0000, 0x01000000, Latch::None, false, ""},
        {0x9FF00, 0x01000000, Latch::Armed, false, ""},
    };
    std::vector<uint8_t> data(2 * 256, 0x5A);
    for (const Case& c : cases) {
        flash->Blank();
        CFlashAccess a(&uvc, 0, nullptr);
        Apply(a, c.latch);
        Mark();
        std::vector<uint8_t> source(size_t(std::min<uint32_t>(c.pages, 2)) * 256, 0x5A);
        CaptureStdout();
        const bool ok = c.pages <= 2 ? a.WritePages(c.address, source.data(), c.pages)
                                     : a.WritePages(c.address, data.data(), c.pages);
        EXPECT_EQ(GetCapturedStdout(), c.message) << std::hex << c.address;
        EXPECT_EQ(ok, c.sent) << std::hex << c.address;
        EXPECT_EQ(flash->Count().pagePrograms, c.sent ? c.pages : 0u) << std::hex << c.address;
        if (!c.sent) {
            EXPECT_EQ(Transfers(), 0u) << std::hex << c.address;
        }
    }
}

TEST_F(FlashAccessTest, DisarmingClearsTheArmingValue) {
    access->SetWriteLatch(true);
    EXPECT_EQ(access->LatchValue(), CFlashAccess::kArmingValue);
    access->SetWriteLatch(false);
    EXPECT_EQ(access->LatchValue(), 0u);
    // Turning progress on afterwards arms nothing.
    access->SetProgress(true);
    EXPECT_FALSE(access->LatchArmed());
    CaptureStdout();
    EXPECT_FALSE(access->EraseSector(0x50000));
    EXPECT_EQ(GetCapturedStdout(), "Erase sector at 327680 is not allowed\n");
}

TEST_F(FlashAccessTest, SectorEraseRangesAndLatch) {
    struct Case {
        uint32_t address;
        Latch latch;
        bool ok;
        const char* message;
    } cases[] = {
        {0xFF000, Latch::None, true, ""},
        {0xFF001, Latch::None, false, ""},
        {0xA0000, Latch::None, true, ""},
        {0x9F000, Latch::None, false, "Erase sector at 651264 is not allowed\n"},
        {0x9FFFF, Latch::ProgressOnly, false, "Erase sector at 655359 is not allowed\n"},
        {0x9F000, Latch::Armed, true, ""},
        {0x00000, Latch::DisarmedAfterArm, false, "Erase sector at 0 is not allowed\n"},
        {0xFFFFF000, Latch::Armed, false, ""},
        {0xFFFFFFFF, Latch::None, false, ""},
    };
    for (const Case& c : cases) {
        CFlashAccess a(&uvc, 0, nullptr);
        Apply(a, c.latch);
        Mark();
        CaptureStdout();
        EXPECT_EQ(a.EraseSector(c.address), c.ok) << std::hex << c.address;
        EXPECT_EQ(GetCapturedStdout(), c.message) << std::hex << c.address;
        EXPECT_EQ(flash->Count().sectorErases, c.ok ? 1u : 0u) << std::hex << c.address;
        if (c.ok) {
            EXPECT_EQ(Opcodes(), (std::vector<uint32_t>{kAccess, kErase, kAccess}));
        } else {
            EXPECT_EQ(Transfers(), 0u);
        }
    }
}

TEST_F(FlashAccessTest, ChipEraseNeedsTheArmedLatch) {
    for (Latch latch : {Latch::None, Latch::ProgressOnly, Latch::DisarmedAfterArm}) {
        CFlashAccess a(&uvc, 0, nullptr);
        Apply(a, latch);
        Mark();
        CaptureStdout();
        EXPECT_FALSE(a.EraseChip());
        EXPECT_EQ(GetCapturedStdout(), "Erase chip is not allowed\n");
        EXPECT_EQ(Transfers(), 0u);
    }
    flash->FormatWithSerial(7);
    access->SetWriteLatch(true);
    Mark();
    EXPECT_TRUE(access->EraseChip());
    const auto commands = sim.Log().CommandsSent();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(Word(commands[1], 1), 0x22u);
    EXPECT_EQ(Word(commands[1], 3), 0u);
    EXPECT_EQ(flash->Count().chipErases, 1u);
    EXPECT_EQ(flash->Image(), std::vector<uint8_t>(qxsim::SimSpiFlash::kSize, 0xFF));
}

TEST_F(FlashAccessTest, PagesRoundTripWithTheDocumentedFraming) {
    const auto data = Pattern(3 * 256, 1);
    ASSERT_TRUE(access->WritePages(0xC1000, data.data(), 3));
    EXPECT_EQ(Opcodes(), (std::vector<uint32_t>{kAccess, kWrite, kAccess}));
    const auto commands = sim.Log().CommandsSent();
    EXPECT_EQ(Word(commands[0], 3), 0u);
    EXPECT_EQ(Word(commands[1], 3), 0xC1000u);
    EXPECT_EQ(Word(commands[1], 4), 768u);
    EXPECT_EQ(Word(commands[1], 5), 0u);
    EXPECT_EQ(Word(commands[2], 3), 1u);
    // Consecutive sequence numbers, one per request.
    EXPECT_EQ(Word(commands[1], 2), Word(commands[0], 2) + 1);
    EXPECT_EQ(Word(commands[2], 2), Word(commands[1], 2) + 1);
    EXPECT_EQ(flash->Count().unframedWrites, 0u);

    Mark();
    std::vector<uint8_t> back(3 * 256);
    ASSERT_TRUE(access->ReadPages(0xC1000, back.data(), 3));
    EXPECT_EQ(back, data);
    EXPECT_EQ(Opcodes(), (std::vector<uint32_t>{kRead}));
    EXPECT_EQ(Transfers(), 5u);
    EXPECT_EQ(flash->Count().programErrors, 0u);
}

TEST_F(FlashAccessTest, ProgrammingOverWrittenBitsIsAnErrorOfTheCaller) {
    const auto data = Pattern(256, 3);
    ASSERT_TRUE(access->WritePages(0xC0000, data.data(), 1));
    const std::vector<uint8_t> ones(256, 0xFF);
    ASSERT_TRUE(access->WritePages(0xC0000, ones.data(), 1));
    EXPECT_EQ(flash->Count().programErrors, 1u);
    EXPECT_EQ(flash->ProgramErrorPages(), (std::vector<uint32_t>{0xC0000}));
    std::vector<uint8_t> back(256);
    ASSERT_TRUE(access->ReadPages(0xC0000, back.data(), 1));
    EXPECT_EQ(back, data);
}

TEST_F(FlashAccessTest, ProgressTicksOncePerPageOnlyWhileProgressIsOn) {
    struct Case {
        Latch latch;
        bool callback;
        int ticksPerTransfer;
    } cases[] = {
        {Latch::None, true, 0},          {Latch::Armed, true, 0},
        {Latch::ProgressOnly, true, 1},  {Latch::ArmedAndProgress, true, 1},
        {Latch::ProgressOnly, false, 0}, {Latch::DisarmedAfterArm, true, 0},
    };
    const auto data = Pattern(4 * 256, 9);
    std::vector<uint8_t> back(4 * 256);
    for (const Case& c : cases) {
        TickCounter counter;
        CFlashAccess a(&uvc, 0, c.callback ? &counter : nullptr);
        Apply(a, c.latch);
        flash->Blank();
        ASSERT_TRUE(a.WritePages(0xC0000, data.data(), 4));
        ASSERT_TRUE(a.ReadPages(0xC0000, back.data(), 4));
        ASSERT_TRUE(a.EraseSector(0xC0000));
        EXPECT_EQ(counter.ticks, 8 * c.ticksPerTransfer) << int(c.latch);
    }
}

TEST_F(FlashAccessTest, AFailedPageEndsTheTransferAndStillClosesTheFrame) {
    const auto data = Pattern(4 * 256, 5);
    flash->FailPageWritesFrom(3);
    EXPECT_FALSE(access->WritePages(0xC0000, data.data(), 4));
    EXPECT_EQ(flash->Count().pagePrograms, 2u);
    EXPECT_EQ(Opcodes(), (std::vector<uint32_t>{kAccess, kWrite, kAccess}));
    EXPECT_EQ(flash->Word(0xC0200), 0xFFFFFFFFu);

    flash->ClearFaults();
    flash->FailPageReadsFrom(2);
    std::vector<uint8_t> back(4 * 256, 0);
    EXPECT_FALSE(access->ReadPages(0xC0000, back.data(), 4));
    // The channel is usable again afterwards.
    flash->ClearFaults();
    EXPECT_TRUE(access->ReadPages(0xC0000, back.data(), 2));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 512, data.begin()));
}

TEST_F(FlashAccessTest, AFailedEraseIsReported) {
    flash->FailErasesFrom(1);
    EXPECT_FALSE(access->EraseSector(0xC0000));
    access->SetWriteLatch(true);
    EXPECT_FALSE(access->EraseChip());
}

TEST_F(FlashAccessTest, VersionTextIsKeptTerminated) {
    camera->SetVersions("0123456789ABCDEF", 0x01020304);
    CFlashAccess::VersionText text;
    std::memset(text, 'x', sizeof text);
    uint32_t isp = 0;
    ASSERT_TRUE(access->ReadVersions(text, &isp));
    EXPECT_STREQ(text, "0123456789ABCDEF");
    EXPECT_EQ(isp, 0x01020304u);
    const auto commands = sim.Log().CommandsSent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(Word(commands[0], 0), 0x21u);

    camera->SetVersions("5.8.14.0", 7);
    ASSERT_TRUE(access->ReadVersions(text, &isp));
    EXPECT_STREQ(text, "5.8.14.0");

    // A failed exchange leaves both outputs alone.
    sim.FailIoctlAlways(UVCIOC_CTRL_QUERY, EIO);
    std::memcpy(text, "unchanged", 10);
    isp = 99;
    EXPECT_FALSE(access->ReadVersions(text, &isp));
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(isp, 99u);
}

TEST_F(FlashAccessTest, ProbeSucceedsOnlyWithAZeroValue) {
    EXPECT_TRUE(access->ProbeCommand());
    camera->Channel().SetHandler(
        0x23, [](qxsim::SimCameraDevice&, qxsim::SimCommandChannel::Exchange& x) {
            x.reply.SetWord(4, 1);
        });
    EXPECT_FALSE(access->ProbeCommand());
}

TEST_F(FlashAccessTest, APowerCutStopsEveryLaterCommand) {
    const auto data = Pattern(4 * 256, 2);
    flash->CutPowerAfterWrites(2);
    EXPECT_FALSE(access->WritePages(0xC0000, data.data(), 4));
    EXPECT_TRUE(flash->PoweredOff());
    EXPECT_EQ(flash->Count().pagePrograms, 2u);
    EXPECT_FALSE(access->EraseSector(0xC0000));
    std::vector<uint8_t> back(256);
    EXPECT_FALSE(access->ReadPages(0xC0000, back.data(), 1));
    flash->RestorePower();
    EXPECT_TRUE(access->ReadPages(0xC0100, back.data(), 1));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 256));
}

}  // namespace
