#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "CommandBlock.h"
#include "QXUVCImpl.h"
#include "TransportFixture.h"

namespace {

using CommandChannel = TransportTest;

struct OpcodeCase {
    const char* name;
    std::function<CommandBlock(QXUVC&)> build;
    std::array<uint32_t, 6> words;  // words 0..5; every other byte must be zero
    bool takesSequence;
};

constexpr uint32_t kSeq = 7;  // the counter value each builder below draws

TEST_F(CommandChannel, EachOpcodeBuildsItsExactRequest) {
    const OpcodeCase cases[] = {
        {"ReadRegister",
         [](QXUVC& t) { return CommandBlock::ReadRegister(t, 0x10, 0x4000); },
         {0x11, 0x10, kSeq, 0x4000, 0, 0},
         true},
        {"ReadRegister imager",
         [](QXUVC& t) { return CommandBlock::ReadRegister(t, 0x31, 0x3012); },
         {0x11, 0x31, kSeq, 0x3012, 0, 0},
         true},
        {"WriteRegister",
         [](QXUVC& t) { return CommandBlock::WriteRegister(t, 0x10, 0x4004, 0xDEADBEEF); },
         {0x12, 0x10, kSeq, 0x4004, 0xDEADBEEF, 0},
         true},
        {"FlashWrite",
         [](QXUVC& t) { return CommandBlock::FlashWrite(t, 0x1000, 4 * 256); },
         {0x19, 0x10, kSeq, 0x1000, 1024, 0},
         true},
        {"FlashRead",
         [](QXUVC& t) { return CommandBlock::FlashRead(t, 0x20000, 256); },
         {0x1A, 0x10, kSeq, 0x20000, 256, 0},
         true},
        {"FlashRead ISP",
         [](QXUVC& t) {
             return CommandBlock::FlashRead(t, 0x20000, 256, CommandBlock::kTargetIspFlash);
         },
         {0x1A, 0x10, kSeq, 0x20000, 256, 1},
         true},
        {"FlashErase sector",
         [](QXUVC& t) { return CommandBlock::FlashErase(t, CommandBlock::kEraseSector, 0x3000); },
         {0x1B, 0x20, kSeq, 0x3000, 0, 0},
         true},
        {"FlashErase chip",
         [](QXUVC& t) { return CommandBlock::FlashErase(t, CommandBlock::kEraseChip, 0); },
         {0x1B, 0x22, kSeq, 0, 0, 0},
         true},
        {"FlashAccess before",
         [](QXUVC& t) { return CommandBlock::FlashAccess(t, 0); },
         {0x1C, 0x10, kSeq, 0, 0, 0},
         true},
        {"FlashAccess after",
         [](QXUVC& t) { return CommandBlock::FlashAccess(t, 1); },
         {0x1C, 0x10, kSeq, 1, 0, 0},
         true},
        {"Restart",
         [](QXUVC&) { return CommandBlock::Restart(); },
         {0x1D, 0x10, 1, 0x1234, 0x5678, 0},
         false},
        {"GetVersions",
         [](QXUVC& t) { return CommandBlock::GetVersions(t); },
         {0x21, 0x10, kSeq, 0, 0, 0},
         true},
        {"Probe",
         [](QXUVC& t) { return CommandBlock::Probe(t); },
         {0x23, 0x10, kSeq, 0, 0, 0},
         true},
        {"ReadSensorRegister",
         [](QXUVC& t) { return CommandBlock::ReadSensorRegister(t, 1, 0x3012); },
         {0x25, 1, kSeq, 0x3012, 0, 0},
         true},
        {"WriteSensorRegister",
         [](QXUVC& t) { return CommandBlock::WriteSensorRegister(t, 3, 1, 0x3012, 0x55); },
         {0x26, 0x301, kSeq, 0x3012, 0x55, 0},
         true},
        {"ReadRegisterThird",
         [](QXUVC& t) { return CommandBlock::ReadRegisterThird(t, 0x82, 0xE000); },
         {0x27, 0x82, kSeq, 0xE000, 0, 0},
         true},
        {"WriteRegisterThird",
         [](QXUVC& t) { return CommandBlock::WriteRegisterThird(t, 0x02, 0xE004, 9); },
         {0x28, 0x02, kSeq, 0xE004, 9, 0},
         true},
        // Words 1 and 2 swapped: sequence number first.
        {"SetTolvarConstant",
         [](QXUVC& t) { return CommandBlock::SetTolvarConstant(t, 42, 0x01020304); },
         {0x41, kSeq, 0x10, 42, 0x01020304, 0},
         true},
        {"GetTolvarConstant",
         [](QXUVC& t) { return CommandBlock::GetTolvarConstant(t, 43); },
         {0x42, kSeq, 0x10, 43, 0, 0},
         true},
    };
    for (const OpcodeCase& c : cases) {
        CQXUVC uvc;
        for (uint32_t i = 0; i < kSeq; ++i) uvc.GetNextSequenceNumber();
        const CommandBlock block = c.build(uvc);
        uint8_t expected[256] = {};
        for (size_t w = 0; w < c.words.size(); ++w) {
            for (int b = 0; b < 4; ++b) expected[4 * w + b] = uint8_t(c.words[w] >> (8 * b));
        }
        EXPECT_EQ(std::memcmp(block.data(), expected, 256), 0) << c.name;
        EXPECT_EQ(uvc.GetNextSequenceNumber(), c.takesSequence ? kSeq + 1 : kSeq) << c.name;
    }
}

TEST_F(CommandChannel, RequestsCarryConsecutiveSequenceNumbersAsSent) {
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    CommandReply reply;
    CommandBlock a = CommandBlock::GetVersions(uvc);
    CommandBlock r = CommandBlock::Restart();
    CommandBlock b = CommandBlock::SetTolvarConstant(uvc, 1, 2);
    for (CommandBlock* block : {&a, &r, &b}) {
        ASSERT_TRUE(uvc.SendCommand(block->data(), reply.data()));
        EXPECT_TRUE(reply.Done());
    }
    const auto sent = sim.Log().CommandsSent();
    ASSERT_EQ(sent.size(), 3u);
    auto word = [](const std::vector<uint8_t>& v, size_t i) {
        return uint32_t(v[4 * i]) | uint32_t(v[4 * i + 1]) << 8 | uint32_t(v[4 * i + 2]) << 16 |
               uint32_t(v[4 * i + 3]) << 24;
    };
    EXPECT_EQ(word(sent[0], 2), 0u);
    EXPECT_EQ(word(sent[1], 2), 1u);
    EXPECT_EQ(word(sent[2], 1), 1u);
    EXPECT_EQ(word(sent[2], 2), 0x10u);
    EXPECT_EQ(camera->Restarts(), 1u);
    EXPECT_EQ(camera->TolvarConstants()[1], 2u);
}

// The library's selector sizes against the camera's: every transfer the library may make with
// the table's size passes, and one byte more or less is refused as the driver refuses it.
TEST_F(CommandChannel, SelectorSizesMatchTheCamera) {
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    uvc.SetIoctlRetry(1, 0);
    int checked = 0;
    for (uint32_t selector = 0; selector < 32; ++selector) {
        const XUSelectorInfo* info = FindXUSelector(selector);
        if (!info) {
            uint8_t data[4] = {};
            int32_t size = 4;
            EXPECT_FALSE(uvc.XURead(selector, data, &size)) << selector;
            continue;
        }
        ++checked;
        std::vector<uint8_t> data(512, 0);
        for (int32_t delta : {-1, 1}) {
            int32_t size = info->size + delta;
            sim.Log().Clear();
            if (info->readable) {
                EXPECT_FALSE(uvc.XURead(selector, data.data(), &size)) << selector;
                EXPECT_EQ(sim.Log().All().back().error, ENOBUFS) << selector;
            }
        }
        if (info->readable && selector != kXUCommand) {
            int32_t size = info->size == 4 && info->extendedSize ? info->extendedSize : info->size;
            EXPECT_TRUE(uvc.XURead(selector, data.data(), &size)) << selector;
        }
        if (info->writable && selector != kXUReset && selector != kXUCommand) {
            int32_t size = info->extendedSize ? info->extendedSize : info->size;
            EXPECT_TRUE(uvc.XUWrite(selector, data.data(), &size)) << selector;
        }
        if (!info->writable) {
            int32_t size = info->size;
            EXPECT_FALSE(uvc.XUWrite(selector, data.data(), &size)) << selector;
            EXPECT_EQ(sim.Log().All().back().error, EBADRQC) << selector;
        }
        if (!info->readable) {
            int32_t size = info->size;
            EXPECT_FALSE(uvc.XURead(selector, data.data(), &size)) << selector;
        }
    }
    EXPECT_EQ(checked, 24);
}

TEST_F(CommandChannel, OlderFirmwareTakesFourByteExposureAndGain) {
    qxsim::SimCamera bus;
    qxsim::ScopedDeviceIo install(bus);
    bus.AddCamera(qx::kModelK410, 0, 1, 2, /*extendedExposure=*/false);
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    uvc.SetIoctlRetry(1, 0);
    uint8_t data[8] = {};
    for (uint32_t selector : {kXUExposure, kXUGain}) {
        int32_t size = FindXUSelector(selector)->size;
        EXPECT_TRUE(uvc.XUWrite(selector, data, &size));
        size = FindXUSelector(selector)->extendedSize;
        EXPECT_FALSE(uvc.XUWrite(selector, data, &size));
    }
}

TEST_F(CommandChannel, ARefusedWriteLeavesItsCodeInSelectorTwelve) {
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    uvc.SetIoctlRetry(1, 0);
    camera->XU().RefuseWrites(kXUDisparityShift, 6);
    uint32_t shift = 600;
    int32_t size = 4;
    EXPECT_FALSE(uvc.XUWrite(kXUDisparityShift, &shift, &size));
    uint8_t code = 0;
    size = 1;
    ASSERT_TRUE(uvc.XURead(kXULastError, &code, &size));
    EXPECT_EQ(code, 6);
    shift = 100;
    size = 4;
    EXPECT_TRUE(uvc.XUWrite(kXUDisparityShift, &shift, &size));
    size = 1;
    ASSERT_TRUE(uvc.XURead(kXULastError, &code, &size));
    EXPECT_EQ(code, 0);
}

TEST_F(CommandChannel, AfterAResetEveryTransferFailsUntilReopened) {
    CQXUVC uvc;
    ASSERT_TRUE(uvc.Open(0, true));
    uint8_t one = 1;
    int32_t size = 1;
    EXPECT_TRUE(uvc.XUWrite(kXUReset, &one, &size));
    EXPECT_EQ(camera->Generation(), 1u);
    uint8_t data[256] = {}, reply[256] = {};
    size = 4;
    sim.Log().Clear();
    EXPECT_FALSE(uvc.XURead(kXUDisparityShift, data, &size));
    EXPECT_FALSE(uvc.SendCommand(data, reply));
    EXPECT_EQ(CountIoctls(UVCIOC_CTRL_QUERY), 0u);
    // The slot stays filled, so Open does not reopen it; a fresh open does.
    EXPECT_TRUE(uvc.Open(0, true));
    EXPECT_FALSE(uvc.XURead(kXUDisparityShift, data, &size));
    uvc.Close();
    ASSERT_TRUE(uvc.Open(0, true));
    EXPECT_TRUE(uvc.XURead(kXUDisparityShift, data, &size));
}

}  // namespace
