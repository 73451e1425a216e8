// Zx frame reassembly and routing of the reader thread, fed byte streams directly: random
// chunkings, stray bytes, length limits, padding, routing by class and a full ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GnssChipSim.h"
#include "Hal02_ChipRead.h"
#include "HalCommand.h"
#include "RingDrain.h"
#include "TraceCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using gnsssim::GnssChipSim;
using gnsstest::RingDrain;

Bytes Frame(uint8_t mc, uint8_t mid, size_t payloadLen, bool pad = true, uint8_t fill = 0x41) {
    Bytes pl(payloadLen);
    for (size_t i = 0; i < payloadLen; ++i) pl[i] = uint8_t(fill + i);
    return GnssChipSim::buildFrame(mc, mid, '1', pl, pad);
}

Bytes Unpadded(const Bytes& f) {
    return Bytes(f.begin(), f.begin() + long(f[5] | f[6] << 8) + 9);
}

void Feed(const Bytes& stream, std::mt19937& rng, size_t maxChunk) {
    std::uniform_int_distribution<size_t> d(1, maxChunk);
    for (size_t pos = 0; pos < stream.size();) {
        const size_t n = std::min(d(rng), stream.size() - pos);
        Hal02_FeedBytes(stream.data() + pos, uint32_t(n));
        pos += n;
    }
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

class ChipReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        RingDrain::Install();
        Hal02_DeInitParser();
        Hal22_SetHalState(HAL_STATE_IDLE);
        LbsOsaTraceModuleCfg cfg{
            LBS_OSA_DEST_FILE, 0,
            LBS_OSA_SEV_ERROR | LBS_OSA_SEV_WARNING | LBS_OSA_SEV_INFO | LBS_OSA_SEV_DEBUG};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_HAL, &cfg);
    }
    void TearDown() override { RingDrain::Uninstall(); }
    qxtest::TraceCapture m_trace;
};

TEST_F(ChipReadTest, RandomChunkingsDeliverEveryFrameOnceToItsRing) {
    // Frames of every routing class with stray bytes between some of them.
    const std::vector<Bytes> frames = {
        Frame('N', 'N', 120), Frame('D', 'T', 4),        Frame('D', 'G', 30),  Frame('M', 'm', 3),
        Frame('D', 'D', 7),   Frame('X', 'E', 2039 - 0), Frame('D', 'I', 16),  Frame('D', 'L', 2),
        Frame('D', 'x', 1),   Frame('A', 'A', 0),        Frame('N', 'V', 901),
    };
    Bytes stream;
    Bytes expect0, expect2;
    std::vector<Bytes> want0, want2;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i % 3 == 1) stream.insert(stream.end(), {'q', 'z', 0x00, 'x'});
        stream.insert(stream.end(), frames[i].begin(), frames[i].end());
        const Bytes f = Unpadded(frames[i]);
        const bool dbg = f[2] == 'D' && f[3] != 'D' && f[3] != 'I' && f[3] != 'L' && f[3] != 'T';
        (dbg ? want2 : want0).push_back(f);
    }
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        Hal02_DeInitParser();
        Feed(stream, rng, seed % 2 == 0 ? 7 : 3000);
        EXPECT_EQ(want0, RingDrain::take(TMBUF_CHIP_TO_GNM)) << "seed " << seed;
        EXPECT_EQ(want2, RingDrain::take(TMBUF_CHIP_TO_DBG)) << "seed " << seed;
        EXPECT_EQ(0u, Hal02_GetCarryOverLength());
    }
}

TEST_F(ChipReadTest, FrameIsRoutedOnlyOnceItsPaddingIsComplete) {
    struct Case {
        size_t payload;
        size_t wire;  // frame plus padding
    };
    for (const Case c : {Case{3, 12}, Case{4, 16}, Case{5, 16}, Case{6, 16}, Case{7, 16}}) {
        const Bytes f = Frame('N', 'N', c.payload);
        ASSERT_EQ(c.wire, f.size());
        Hal02_FeedBytes(f.data(), uint32_t(f.size() - 1));
        if (c.wire > c.payload + 9) {
            EXPECT_EQ(0u, RingDrain::count(TMBUF_CHIP_TO_GNM)) << "LEN " << c.payload;
        }
        Hal02_FeedBytes(f.data() + f.size() - 1, 1);
        const auto got = RingDrain::take(TMBUF_CHIP_TO_GNM);
        ASSERT_EQ(1u, got.size()) << "LEN " << c.payload;
        EXPECT_EQ(c.payload + 9, got[0].size());
    }
}

TEST_F(ChipReadTest, LengthLimitIs2039) {
    const Bytes ok = Frame('X', 'E', 2039);
    ASSERT_EQ(2048u, ok.size());
    Hal02_FeedBytes(ok.data(), uint32_t(ok.size()));
    auto got = RingDrain::take(TMBUF_CHIP_TO_GNM);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(2048u, got[0].size());

    const uint32_t missedBefore = Hal02_GetMissedFrames();
    Bytes tooLong = Frame('X', 'E', 2040, false);
    const Bytes next = Frame('N', 'N', 10);
    tooLong.insert(tooLong.end(), next.begin(), next.end());
    Hal02_FeedBytes(tooLong.data(), uint32_t(tooLong.size()));
    got = RingDrain::take(TMBUF_CHIP_TO_GNM);
    ASSERT_EQ(1u, got.size());  // only the frame behind it
    EXPECT_EQ(Unpadded(next), got[0]);
    EXPECT_EQ(missedBefore + 1, Hal02_GetMissedFrames());
    EXPECT_TRUE(
        Has(m_trace.texts(LBS_OSA_TRACE_MOD_HAL),
            "Hal02_06ParsezxPacket ZX Parser Error : Payload length is 2040   Packet Missed - " +
                std::to_string(missedBefore + 1)));
}

TEST_F(ChipReadTest, StrayBytesAreSkippedOneByOneAndReported) {
    Bytes s = {0x01, 0x02, 0x03};
    const Bytes f = Frame('N', 'N', 8);
    s.insert(s.end(), f.begin(), f.end());
    Hal02_FeedBytes(s.data(), uint32_t(s.size()));
    EXPECT_EQ(1u, RingDrain::take(TMBUF_CHIP_TO_GNM).size());
    const auto texts = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
    EXPECT_EQ(3, std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
                  return t.rfind("Hal02_06ParsezxPacket ZX Parser Error : Invalid zx header", 0) ==
                         0;
              }));
    EXPECT_TRUE(
        Has(texts, "Hal02_06ParsezxPacket  : Valid zx packet received after 3 invalid bytes"));
}

TEST_F(ChipReadTest, BadHeaderSumOrFooterSkipsOneByteAndFindsNextFrame) {
    Bytes badSum = Frame('N', 'N', 20);
    badSum[7] ^= 0x01;
    Bytes badFooter = Frame('N', 'N', 20);
    badFooter[8 + 20] = 'X';
    const Bytes good = Frame('N', 'V', 5);
    for (const Bytes& bad : {badSum, badFooter}) {
        const uint32_t missed = Hal02_GetMissedFrames();
        Bytes s = bad;
        s.insert(s.end(), good.begin(), good.end());
        std::mt19937 rng(7);
        Feed(s, rng, 5);
        const auto got = RingDrain::take(TMBUF_CHIP_TO_GNM);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(Unpadded(good), got[0]);
        EXPECT_EQ(missed + 1, Hal02_GetMissedFrames());
    }
}

TEST_F(ChipReadTest, FullRingDropsTheFrameAndLaterFramesStillArrive) {
    const Bytes big = Frame('X', 'E', 2039);
    size_t routed = 0;
    for (int i = 0; i < 40; ++i) Hal02_FeedBytes(big.data(), uint32_t(big.size()));
    routed = RingDrain::count(TMBUF_CHIP_TO_GNM);
    EXPECT_EQ(size_t(TMBUF_RING_SIZE / 2048), routed);
    EXPECT_TRUE(Has(m_trace.texts(LBS_OSA_TRACE_MOD_HAL),
                    "Hal02_SendToDestBuf : Destination Buffer 0 does not have space to write"));
    EXPECT_EQ(routed, RingDrain::take(TMBUF_CHIP_TO_GNM).size());
    Hal02_FeedBytes(big.data(), uint32_t(big.size()));
    EXPECT_EQ(1u, RingDrain::take(TMBUF_CHIP_TO_GNM).size());
}

TEST_F(ChipReadTest, ClassBReplyWithoutWaitingCommandIsDropped) {
    const Bytes f = Frame('B', 'V', 40);
    Hal02_FeedBytes(f.data(), uint32_t(f.size()));
    EXPECT_EQ(0u, RingDrain::count(TMBUF_CHIP_TO_GNM));
    const auto texts = m_trace.texts(LBS_OSA_TRACE_MOD_HAL);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("Hal02_HandleResp : Invalid HAL state 0,", 0) == 0 &&
               t.find("MSG ID V  , MSG ID EXT 1") != std::string::npos;
    }));
}

TEST_F(ChipReadTest, CarryOverNeverExceedsOneIncompleteFrame) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes noise(50000);
    for (uint8_t& b : noise) b = uint8_t(byte(rng));
    // Sprinkle frame starts so that headers with valid sums turn up.
    for (size_t i = 0; i + 2048 < noise.size(); i += 997) {
        const Bytes f = Frame('N', 'N', size_t(byte(rng)) * 7);
        std::copy(f.begin(), f.begin() + long(std::min<size_t>(f.size(), 60)),
                  noise.begin() + long(i));
    }
    for (size_t pos = 0; pos < noise.size(); pos += 600) {
        Hal02_FeedBytes(noise.data() + pos, uint32_t(std::min<size_t>(600, noise.size() - pos)));
        ASSERT_LE(Hal02_GetCarryOverLength(), 2047u);
        RingDrain::take(TMBUF_CHIP_TO_GNM);
        RingDrain::take(TMBUF_CHIP_TO_DBG);
    }
}

}  // namespace
