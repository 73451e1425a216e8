// The chip link end to end against the simulated chip on a pseudo-terminal, inside a private
// mount namespace that supplies the HAL configuration and the GPIO value file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "GnssChipSim.h"
#include "GnssSandbox.h"
#include "Hal06_TtyPort.h"
#include "Hal15_Revision.h"
#include "HalChipCommands.h"
#include "HalLinkFixture.h"
#include "HalModule.h"
#include "RingDrain.h"
#include "ToyGnm.h"
#include "TraceCapture.h"
#include "tmBufMgt.h"

namespace {

using namespace gnsstest;

class HalLinkFamilyTest : public HalLinkTest, public ::testing::WithParamInterface<ChipFamily> {};

TEST_P(HalLinkFamilyTest, StartPowersIdentifiesAndSwitchesBaud) {
    const ChipModel model = DefaultModel(GetParam());
    GnssChipSim& chip = Chip(model);
    const bool pg2 = GetParam() == ChipFamily::TesselPG2;
    // A Tessel PG2 start reports the revision again after its calibration-complete event.
    auto calls = Start(pg2 ? 3 : 2);
    ASSERT_EQ(pg2 ? 3u : 2u, calls.size());
    ASSERT_TRUE(calls[0].isRevision);
    EXPECT_EQ(0u, calls[0].type);
    EXPECT_EQ(model.productId, calls[0].rev.u32_ProductId);
    EXPECT_EQ(model.pMajor, calls[0].rev.u32_PMajor);
    EXPECT_EQ(model.mMajor, calls[0].rev.u32_MMajor);
    if (GetParam() != ChipFamily::TesselPG1) {
        EXPECT_STREQ("FW1.2.3", calls[0].rev.a_PFwVersion);
    }
    if (pg2) {
        EXPECT_EQ(1u, calls[1].type);
        EXPECT_TRUE(calls[1].isRevision);
    }
    EXPECT_EQ(2u, calls.back().type);
    EXPECT_EQ(1u, calls.back().result.u32_Result);
    EXPECT_EQ(101, calls.back().result.i32_InitCode);
    const auto gpio = m_gpio->values();
    ASSERT_GE(gpio.size(), 2u);
    EXPECT_EQ("0", gpio[0]);
    EXPECT_EQ("1", gpio[1]);
    EXPECT_EQ(0u, Cmds(chip.received()).rfind("vP vM u  vP ", 0));
    EXPECT_EQ(3000000u, chip.baud());
    Stop();
    EXPECT_EQ("0", LastGpio("0"));
}

INSTANTIATE_TEST_SUITE_P(Families, HalLinkFamilyTest, ::testing::ValuesIn(kAllFamilies),
                         FamilyParamName);

TEST_F(HalLinkTest, ConfiguredBaudRateIsUsedAndOneOutsideTheMapIsRefused) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    HalPltHWSettings s{};
    s.u8_CommPresent = 1;
    s.commConfig.u32_BaudRate = 4000000;
    Hal_SetConfigurations(&s);
    auto calls = Start(2);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(1u, calls[1].result.u32_Result);
    EXPECT_EQ(4000000u, chip.baud());

    s.commConfig.u32_BaudRate = 9600;
    Hal_SetConfigurations(&s);
    const size_t framesBefore = chip.received().size();
    calls = Start(2);
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(2u, calls[3].type);
    EXPECT_EQ(0u, calls[3].result.u32_Result);
    EXPECT_EQ(117, calls[3].result.i32_InitCode);
    const auto frames = chip.received();
    EXPECT_EQ("vP vM ", Cmds({frames.begin() + long(framesBefore), frames.end()}));
}

TEST_F(HalLinkTest, FramesFromRing1ReachTheChipByteForByteAndChipFramesReachRing0) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Vanta88));
    ASSERT_EQ(2u, Start(2).size());
    const size_t before = chip.received().size();
    Bytes sent;
    for (size_t n : {0, 1, 100, 2039}) {
        Bytes pl(n, uint8_t(n));
        const Bytes f = GnssChipSim::buildFrame('A', 'r', uint8_t(n), pl, false);
        ASSERT_EQ(
            0, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, f.data(), uint16_t(f.size())));
        sent.insert(sent.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(chip.waitFrames(before + 4, 2000));
    EXPECT_EQ(sent, chip.dataBytes());

    chip.sendFrame('N', 'N', 0x07, Bytes(500, 0x33));
    chip.sendFrame('D', 'G', 0x01, Bytes(20, 'a'));
    for (int i = 0; i < 200 && RingDrain::count(TMBUF_CHIP_TO_DBG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto ring0 = RingDrain::take(TMBUF_CHIP_TO_GNM);
    ASSERT_EQ(1u, ring0.size());
    EXPECT_EQ(GnssChipSim::buildFrame('N', 'N', 0x07, Bytes(500, 0x33), false), ring0[0]);
    EXPECT_EQ(1u, RingDrain::take(TMBUF_CHIP_TO_DBG).size());
}

TEST_F(HalLinkTest, MissingSerialDeviceOrComLineFailsTheLinkWith102) {
    Chip(DefaultModel(ChipFamily::Brindle));
    ASSERT_TRUE(gnsssim::WriteHalConfig("/dev/gnss-no-such-device"));
    auto calls = Start(1);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0u, calls[0].type);
    EXPECT_FALSE(calls[0].isRevision);
    EXPECT_EQ(2u, calls[0].result.u32_Result);
    EXPECT_EQ(102, calls[0].result.i32_InitCode);
    EXPECT_TRUE(Traced("Failed to open /dev/gnss-no-such-device"));

    { std::ofstream(GNSS_SANDBOX_HAL_CFG, std::ios::trunc) << "BAUD 115200\n"; }
    calls = Start(1);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(102, calls[1].result.i32_InitCode);
    EXPECT_TRUE(Traced("Failed to get port name\n"));
    // Neither start reports a start result.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2u, ToyGnm::Get().waitStarts(0, 0).size());
}

TEST_F(HalLinkTest, SilentChipFailsTheRevisionReadWith115) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    Reply silent;
    silent.kind = Reply::Silent;
    chip.script('v', silent);
    auto calls = Start(1, 8000);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(2u, calls[0].result.u32_Result);
    EXPECT_EQ(115, calls[0].result.i32_InitCode);
    EXPECT_TRUE(Traced("Hal_zxReadRevi : Read Revision Response time out"));
}

TEST_F(HalLinkTest, ShortRevisionReplyIsRefusedAndTheReadFailsWith115) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::TesselPG2));
    Reply cut;
    cut.kind = Reply::Truncated;
    cut.truncateTo = 30;
    chip.script('v', cut);
    auto calls = Start(1, 8000);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(2u, calls[0].result.u32_Result);
    EXPECT_EQ(115, calls[0].result.i32_InitCode);
    EXPECT_TRUE(Traced(" Hal15_HandleRevResp : Revision response too short, length 31"));
}

TEST_F(HalLinkTest, GarbageAndBadChecksumBeforeARetryAreSkipped) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Cobblerun));
    Reply garbage;
    garbage.kind = Reply::Garbage;
    chip.script('v', garbage);
    auto calls = Start(2);
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(1u, calls[1].result.u32_Result);
    EXPECT_EQ(512u, calls[0].rev.u32_ProductId);
}

TEST_F(HalLinkTest, UnknownChipIsAFailedStart) {
    ChipModel model = DefaultModel(ChipFamily::Brindle);
    model.productId = 0x77;
    Chip(model);
    auto calls = Start(2);
    ASSERT_EQ(2u, calls.size());
    EXPECT_TRUE(calls[0].isRevision);
    EXPECT_EQ(2u, calls[1].type);
    EXPECT_EQ(0u, calls[1].result.u32_Result);
    EXPECT_TRUE(Traced(" Hal22_InitPatches : Patch download failed, Invalid Product ID 119"));
}

TEST_F(HalLinkTest, StartWhileUpRestartsTheLinkAndStopIsRepeatable) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Vanta88));
    ASSERT_EQ(2u, Start(2).size());
    auto calls = Start(2);
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(1u, calls[3].result.u32_Result);
    const std::string cmds = Cmds(chip.received());
    EXPECT_EQ(0u, cmds.rfind("vP vM u  vP ", 0));
    EXPECT_NE(std::string::npos, cmds.find("vP vM u  vP ", 12));
    // Off at the tear-down, off and on at the bring-up (the recorder may merge the two offs).
    auto gpio = m_gpio->values();
    gpio.erase(std::unique(gpio.begin(), gpio.end()), gpio.end());
    EXPECT_EQ((std::vector<std::string>{"0", "1", "0", "1"}), gpio);
    Stop();
    Stop();
    EXPECT_FALSE(Traced("Invalid tty port handle -1"));
}

TEST_F(HalLinkTest, WritesWhileStoppedAreDroppedNotSentAfterRestart) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    ASSERT_EQ(2u, Start(2).size());
    Stop();
    const Bytes stale = GnssChipSim::buildFrame('A', 'r', 1, Bytes(4, 1), false);
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, stale.data(),
                                    uint16_t(stale.size())));
    ASSERT_EQ(4u, Start(2).size());
    const Bytes fresh = GnssChipSim::buildFrame('A', 'r', 2, Bytes(4, 2), false);
    const size_t before = chip.received().size();
    ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, fresh.data(),
                                    uint16_t(fresh.size())));
    ASSERT_TRUE(chip.waitFrames(before + 1, 2000));
    EXPECT_EQ(fresh, chip.dataBytes());
}

TEST_F(HalLinkTest, LateAcknowledgementIsNotTakenAsTheNextReply) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    ASSERT_EQ(2u, Start(2).size());
    // The HAL module is idle, so the test thread may issue commands itself.
    Reply late;
    late.kind = Reply::Late;
    late.delayMs = 5200;
    chip.script('r', late);
    EXPECT_EQ(HAL_ERR_SEM_TIMEOUT, Hal17_SoftReset('P', 's'));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the late reply arrives now
    Reply refuse;
    refuse.kind = Reply::Refuse;
    refuse.status = 'E';
    chip.script('r', refuse);
    EXPECT_EQ(HAL_ERR_INCORRECT_RESP, Hal17_SoftReset('P', 's'));
    EXPECT_EQ('E', g_Quillet2ResetResp.u8_Status);
}

// The chip-link configuration is read through a link, as an administrator may link it; anything
// at its path that is not a regular file is a configuration that cannot be opened, never one
// waited on.
TEST_F(HalLinkTest, TheConfigurationIsReadThroughALinkAndNothingButAFileIsWaitedOn) {
    const std::string elsewhere = "/etc/HalConfig.elsewhere";
    { std::ofstream(elsewhere, std::ios::trunc) << "COM /dev/ttyGNSS7\n"; }
    const struct {
        const char* what;
        int (*plant)(const std::string& elsewhere);
        std::string port;  // empty: the configuration cannot be opened
    } cases[] = {
        {"a link to the file",
         [](const std::string& e) { return symlink(e.c_str(), GNSS_SANDBOX_HAL_CFG); },
         "/dev/ttyGNSS7"},
        {"a FIFO", [](const std::string&) { return mkfifo(GNSS_SANDBOX_HAL_CFG, 0644); }, ""},
        {"a directory", [](const std::string&) { return mkdir(GNSS_SANDBOX_HAL_CFG, 0755); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (rmdir(GNSS_SANDBOX_HAL_CFG) != 0) unlink(GNSS_SANDBOX_HAL_CFG);
        ASSERT_EQ(0, c.plant(elsewhere));
        // On a thread of its own, left behind should the read wait for a writer.
        auto read = std::make_shared<std::promise<std::string>>();
        std::future<std::string> port = read->get_future();
        std::thread([read] {
            char name[64];
            read->set_value(Hal06_Get_TtyPort(name, sizeof name) ? std::string(name) : "");
        }).detach();
        ASSERT_EQ(std::future_status::ready, port.wait_for(std::chrono::seconds(30)))
            << "the read waits on what lies at the path";
        EXPECT_EQ(c.port, port.get());
    }
    if (rmdir(GNSS_SANDBOX_HAL_CFG) != 0) unlink(GNSS_SANDBOX_HAL_CFG);
    unlink(elsewhere.c_str());
}

}  // namespace
