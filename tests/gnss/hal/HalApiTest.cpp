// HAL module without a chip: refused arguments, requests handled while the link is down, and the
// hard-reset request.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "GnssSandbox.h"
#include "HalModule.h"
#include "RingDrain.h"
#include "ToyGnm.h"
#include "TraceCapture.h"
#include "tmBufMgt.h"

namespace {

using gnsstest::ToyGnm;

class HalApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As root, keep the power switch of the stop away from the machine's own sysfs.
        gnsssim::EnterGnssSandbox(nullptr);
        gnsstest::RingDrain::Install();
        ToyGnm::Get().reset();
        ASSERT_TRUE(ToyGnm::SpawnHal());
    }
    void TearDown() override {
        AgpsShutdownAllFsm();
        gnsstest::RingDrain::Uninstall();
    }
    bool Traced(const std::string& t) const {
        const auto v = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
        return std::find(v.begin(), v.end(), t) != v.end();
    }
    qxtest::TraceCapture m_trace;
};

TEST_F(HalApiTest, NullCallbacksAreRefusedAndPostNothing) {
    Hal_StartConn(nullptr);
    Hal_StopConn(nullptr);
    Hal_RegHwStatusCb(nullptr);
    Hal_SendHostStatus(nullptr);
    Hal_ResetGnssHW(0, nullptr);
    for (const char* f : {"Hal_StartConn", "Hal_StopConn", "Hal_RegHwStatusCb",
                          "Hal_SendHostStatus", "Hal_ResetGnssHW"})
        EXPECT_TRUE(Traced(std::string(f) + " : CB passed is NULL")) << f;
    Hal_ResetGnssHW(3, [](uint32_t, uint32_t) {});
    EXPECT_TRUE(Traced("Hal_ResetGnssHW : Invalid reset type 3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(ToyGnm::Get().waitStarts(1, 0).empty());
    EXPECT_TRUE(ToyGnm::Get().waitStops(1, 0).empty());
}

TEST_F(HalApiTest, HardResetReportsGeneralFailureWithoutTouchingTheChip) {
    Hal_RegHwStatusCb(ToyGnm::HwCb);
    Hal_ResetGnssHW(2, [](uint32_t, uint32_t) {});
    EXPECT_EQ(std::vector<uint32_t>{4}, ToyGnm::Get().waitHw(1, 2000));
}

TEST_F(HalApiTest, StopOfALinkThatNeverCameUpStillConfirms) {
    Hal_StopConn(ToyGnm::StopCb);
    EXPECT_EQ(std::vector<uint32_t>{3u << 16 | 5u}, ToyGnm::Get().waitStops(1, 2000));
    EXPECT_FALSE(Traced("Invalid tty port handle -1"));
}

TEST_F(HalApiTest, WritesWhileTheLinkIsDownAreTakenOutOfRing1) {
    const uint8_t frame[] = {'z', 'x', 'A', 'r', 1, 4, 0, 0, 1, 2, 3, 4, '\n'};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0, tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, frame, sizeof frame));
    uint16_t room = 0;
    for (int i = 0; i < 200; ++i) {
        tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
        if (room == TMBUF_RING_SIZE) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(TMBUF_RING_SIZE, room);
    EXPECT_TRUE(Traced("Hal01_03WriteDataToChip : HAL in DeInit State, Not processing Write"));
}

}  // namespace
