// GNM's acknowledged traffic over the real chip link to the simulated chip on a pseudo-terminal
// (private mount namespace): answered frames are released, unanswered ones resent once after
// about a second and then forgotten.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GnmTestModule.h"
#include "HalLinkFixture.h"
#include "gnm07ZxSend.h"

namespace {

using namespace gnsstest;
using gnmtest::GnmTestModule;
using Clock = std::chrono::steady_clock;

long Ms(Clock::duration d) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

class GnmChipLinkTest : public HalLinkTest {
protected:
    void SetUp() override {
        HalLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        m_chip = &Chip(DefaultModel(ChipFamily::Vanta88));
        const auto calls = Start(2);
        ASSERT_EQ(calls.size(), 2u);
        ASSERT_EQ(calls[1].result.u32_Result, 1u);
        m_gnm = std::make_unique<GnmTestModule>(a_GnmIdleState);
        ASSERT_TRUE(m_gnm->spawned());
        m_gnm->initTraffic();
        m_gnm->run([] { g_AcKMsgSeqNum = 0; });
    }
    void TearDown() override {
        if (m_gnm) m_gnm->run([] { Gnm07_03InitMsgQueue(); });
        m_gnm.reset();
        HalLinkTest::TearDown();
    }
    // Sends 'N' 's' for the session; the time just before it was sent in *at.
    bool SendNavStart(uint16_t session, Clock::time_point* at = nullptr, uint8_t* seq = nullptr) {
        bool sent = false;
        if (at != nullptr) *at = Clock::now();
        m_gnm->run([&] {
            uint8_t hdr[3] = {'N', 's', 0};
            hdr[2] = Gnm07_07GetSequenceNum(hdr);
            if (seq != nullptr) *seq = hdr[2];
            uint8_t rec[36] = {uint8_t(session), uint8_t(session >> 8)};
            rec[32] = 1;
            sent = Gnm07_06EncodeNSend(hdr, rec, "Nav Start");
        });
        return sent;
    }
    // The 'N' 's' frames the chip has received.
    std::vector<gnsssim::HostFrame> NavStarts() const {
        std::vector<gnsssim::HostFrame> out;
        for (const auto& f : m_chip->received())
            if (f.mc == 'N' && f.mid == 's') out.push_back(f);
        return out;
    }
    std::vector<gnsssim::HostFrame> WaitNavStarts(size_t n, long ms) const {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        std::vector<gnsssim::HostFrame> got = NavStarts();
        while (got.size() < n && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            got = NavStarts();
        }
        return got;
    }
    uint8_t Pending() {
        uint8_t n = 0;
        m_gnm->run([&] { n = g_MsgQueue.u8_Pending; });
        return n;
    }
    size_t Count(const std::string& text) const {
        const auto t = m_trace->texts(LBS_OSA_TRACE_MOD_GNM);
        return size_t(std::count(t.begin(), t.end(), text));
    }
    void Silence() {
        Reply r;
        r.kind = Reply::Silent;
        r.once = false;
        m_chip->script('N', 's', r);
    }

    GnssChipSim* m_chip = nullptr;
    std::unique_ptr<GnmTestModule> m_gnm;
};

TEST_F(GnmChipLinkTest, AnsweredStartIsReleasedAndNeverResent) {
    ASSERT_TRUE(SendNavStart(3));
    ASSERT_EQ(WaitNavStarts(1, 1000).size(), 1u);
    for (int i = 0; i < 200 && Count("Gnm07_09 : Ack Timer stopped") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Count("GNC-->GNM : zxNS(1)"), 1u);
    EXPECT_EQ(Count("Gnm07_09 : Ack Received for N S - 1"), 1u);
    EXPECT_EQ(Count("Gnm07_09 : Ack Timer stopped"), 1u);
    EXPECT_EQ(Pending(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(NavStarts().size(), 1u);
    EXPECT_EQ(Count("Gnm07_08 : ReSending Message GNM-->GNC : zxNs(1)"), 0u);
}

TEST_F(GnmChipLinkTest, UnansweredStartIsResentOnceByteForByteThenForgotten) {
    Silence();
    Clock::time_point sent;
    ASSERT_TRUE(SendNavStart(3, &sent));
    const auto frames = WaitNavStarts(2, 2000);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes, frames[0].bytes);
    EXPECT_GE(Ms(frames[1].at - sent), 980);
    EXPECT_LE(Ms(frames[1].at - frames[0].at), 1250);
    EXPECT_EQ(Pending(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(NavStarts().size(), 2u);
    EXPECT_EQ(Count("Gnm07_08 : ReSending Message GNM-->GNC : zxNs(1)"), 1u);
}

TEST_F(GnmChipLinkTest, TwoUnansweredHalfASecondApartAreResentASecondAfterEach) {
    Silence();
    Clock::time_point first, second;
    ASSERT_TRUE(SendNavStart(1, &first));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(SendNavStart(2, &second));
    const auto frames = WaitNavStarts(4, 2500);
    ASSERT_EQ(frames.size(), 4u);
    // In order: start 1, start 2, start 1 again, start 2 again.
    EXPECT_EQ(frames[2].bytes, frames[0].bytes);
    EXPECT_EQ(frames[3].bytes, frames[1].bytes);
    EXPECT_GE(Ms(frames[2].at - first), 980);
    EXPECT_LE(Ms(frames[2].at - frames[0].at), 1250);
    EXPECT_GE(Ms(frames[3].at - second), 980);
    EXPECT_LE(Ms(frames[3].at - frames[1].at), 1250);
    EXPECT_EQ(Pending(), 0);
}

TEST_F(GnmChipLinkTest, AnswerOfAnotherSequenceReleasesNothing) {
    Silence();
    uint8_t seq = 0;
    ASSERT_TRUE(SendNavStart(4, nullptr, &seq));
    ASSERT_EQ(WaitNavStarts(1, 1000).size(), 1u);
    const uint8_t answer[4] = {4, 0, 0, 0};
    ASSERT_TRUE(m_chip->sendRecord('N', 'S', uint8_t(seq + 1), answer));
    for (int i = 0; i < 200 && Count("GNC-->GNM : zxNS(2)") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Count("Gnm07_09 : Ack Received for N S - 2"), 1u);
    EXPECT_EQ(Pending(), 1);
    EXPECT_EQ(WaitNavStarts(2, 1500).size(), 2u) << "still resent";
}

TEST_F(GnmChipLinkTest, SixthPendingFrameIsRefused) {
    Silence();
    for (uint16_t s = 1; s <= 5; ++s) ASSERT_TRUE(SendNavStart(s));
    EXPECT_FALSE(SendNavStart(6));
    EXPECT_EQ(Count("Gnm07_05 : Message queue locked, cannot send message"), 1u);
    EXPECT_EQ(WaitNavStarts(5, 1000).size(), 5u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(NavStarts().size(), 5u);
}

}  // namespace
