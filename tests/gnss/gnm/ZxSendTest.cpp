// Frames GNM sends to the chip: transmission types, sequence numbers, the acknowledgement queue
// and its resend, with ring 1 read back in place of the chip link.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GnmTestModule.h"
#include "PorticoClock.h"
#include "TraceCapture.h"
#include "gnm05TimeUtils.h"
#include "gnm07ZxSend.h"
#include "gnm14NavMsgs.h"
#include "plc00_Codec.h"
#include "tmBufMgt.h"

namespace {

using gnmtest::GnmTestModule;
using Bytes = std::vector<uint8_t>;

std::atomic<uint32_t> g_Now{5000};
uint32_t FrozenClock() {
    return g_Now.load();
}

// Host record of 'N' 's' (36 bytes) with the given session id and the fields the codec checks
// set inside their ranges.
std::array<uint8_t, 36> NavStart(uint16_t session) {
    std::array<uint8_t, 36> r{};
    r[0] = uint8_t(session);
    r[1] = uint8_t(session >> 8);
    r[32] = 1;
    return r;
}

Bytes Encode(uint8_t mc, uint8_t mid, uint8_t seq, const void* record) {
    const uint8_t hdr[3] = {mc, mid, seq};
    Bytes f(PLC_ZX_MAX_FRAME_LEN);
    uint16_t len = 0;
    PlcResult res;
    EXPECT_EQ(plc00_05EncodeMsg(PLC_CODEC_MODE_HOST, hdr, record, f.data(), uint16_t(f.size()),
                                &len, &res),
              E_PLC_NO_ERR);
    f.resize(len);
    return f;
}

// Everything in ring 1, taken out.
Bytes DrainRing1() {
    uint16_t room = 0;
    tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room);
    Bytes b(TMBUF_RING_SIZE - room);
    if (!b.empty()) tmBufMgt_ReadAndUpdate(TMBUF_GNM_TO_CHIP, b.data(), uint16_t(b.size()));
    return b;
}

size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    return size_t(std::count(lines.begin(), lines.end(), text));
}

TEST(GnmTxTypeTest, EachPairHasItsTransmissionType) {
    struct Case {
        uint8_t mc;
        const char* letters;
        uint32_t type;
    };
    const Case cases[] = {
        {'F', "Raru", GNM_TX_TYPE_ACK},     {'F', "ESe", GNM_TX_TYPE_NO_ACK},
        {'N', "EOSTeost", GNM_TX_TYPE_ACK}, {'N', "AGMNRVI", GNM_TX_TYPE_NO_ACK},
        {'P', "STst", GNM_TX_TYPE_ACK},     {'P', "ACNRlnr", GNM_TX_TYPE_NO_ACK},
        {'A', "AFrs", GNM_TX_TYPE_NO_ACK},  {'C', "Ccg", GNM_TX_TYPE_NO_ACK},
        {'D', "Dd", GNM_TX_TYPE_NO_ACK},    {'E', "Gg", GNM_TX_TYPE_NO_ACK},
        {'X', "Tt", GNM_TX_TYPE_NO_ACK},    {'B', "vV", GNM_TX_TYPE_NONE},
        {'T', "a", GNM_TX_TYPE_NONE},       {'V', "n", GNM_TX_TYPE_NONE},
        {'L', "a", GNM_TX_TYPE_NONE},       {'M', "m", GNM_TX_TYPE_NONE},
    };
    for (const Case& c : cases)
        for (const char* l = c.letters; *l != 0; ++l)
            EXPECT_EQ(Gnm07_04GetTxType(c.mc, uint8_t(*l)), c.type) << c.mc << *l;
}

TEST(GnmSequenceTest, AcknowledgedAndUnacknowledgedCountersRunTheirOwnRanges) {
    qxtest::TraceCapture trace;
    LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
    LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
    g_AcKMsgSeqNum = 0;
    g_NoAckMsgSeqNum.store(0);
    const uint8_t acked[3] = {'N', 's', 0};
    const uint8_t unacked[3] = {'A', 'r', 0};
    std::vector<int> ack, noAck;
    for (int i = 0; i < 128; ++i) {
        ack.push_back(Gnm07_07GetSequenceNum(acked));
        noAck.push_back(Gnm07_07GetSequenceNum(unacked));
    }
    noAck.push_back(Gnm07_07GetSequenceNum(unacked));
    EXPECT_EQ(ack[0], 1);
    EXPECT_EQ(ack[126], 127);
    EXPECT_EQ(ack[127], 1);
    EXPECT_EQ(noAck[0], 128);
    EXPECT_EQ(noAck[127], 255);
    EXPECT_EQ(noAck[128], 128);
    const uint8_t none[3] = {'B', 'x', 0};
    EXPECT_EQ(Gnm07_07GetSequenceNum(none), 0);
    EXPECT_EQ(trace.texts(LBS_OSA_TRACE_MOD_GNM),
              std::vector<std::string>{"Gnm07_07 : Get Tx Type failed for [Bx]!"});
}

class GnmZxSendTest : public ::testing::Test {
protected:
    void SetUp() override {
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        tmBufMgt_Init();
        g_Now.store(5000);
        g_GnmClockTicks.store(FrozenClock);
        // In the Init state the general timers' expiries reach no handler, so the ack timer's
        // callback runs only when a test calls it, with the clock the test has set.
        m_gnm = std::make_unique<GnmTestModule>(a_GnmInitState);
        ASSERT_TRUE(m_gnm->spawned());
        m_gnm->run([] {
            Gnm07_03InitMsgQueue();
            Gnm04_01InitTimers();
            g_AcKMsgSeqNum = 0;
        });
    }
    void TearDown() override {
        m_gnm->run([] { Gnm07_03InitMsgQueue(); });
        m_gnm.reset();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }
    // Sends 'N' 's' for the session through the encoder on GNM's thread; the sequence comes from
    // the counter.
    bool SendNavStart(uint16_t session, uint8_t* seqOut = nullptr) {
        bool sent = false;
        m_gnm->run([&] {
            uint8_t hdr[3] = {'N', 's', 0};
            hdr[2] = Gnm07_07GetSequenceNum(hdr);
            if (seqOut != nullptr) *seqOut = hdr[2];
            const auto rec = NavStart(session);
            sent = Gnm07_06EncodeNSend(hdr, rec.data(), "Nav Start");
        });
        return sent;
    }
    void Ack(uint8_t mc, uint8_t mid, uint8_t seq) {
        m_gnm->run([&] {
            const uint8_t hdr[3] = {mc, mid, seq};
            Gnm07_09HandleAckMsg(hdr);
        });
    }
    GnmMsgQueue Queue() {
        GnmMsgQueue q;
        m_gnm->run([&] { q = g_MsgQueue; });
        return q;
    }
    std::vector<std::string> Texts() const { return m_trace.texts(LBS_OSA_TRACE_MOD_GNM); }

    qxtest::TraceCapture m_trace;
    std::unique_ptr<GnmTestModule> m_gnm;
};

TEST_F(GnmZxSendTest, AcknowledgedFrameGoesOutAndWaitsForTheAnswerOfItsSequence) {
    uint8_t seq = 0;
    ASSERT_TRUE(SendNavStart(9, &seq));
    EXPECT_EQ(seq, 1);
    const auto rec = NavStart(9);
    EXPECT_EQ(DrainRing1(), Encode('N', 's', 1, rec.data()));
    GnmMsgQueue q = Queue();
    EXPECT_EQ(q.u8_Pending, 1);
    EXPECT_NE(q.u8_AckTimer, GNM_TIMER_NONE);
    EXPECT_EQ(Count(Texts(), "GNM-->GNC : zxNs(1) (Nav Start)"), 1u);
    EXPECT_EQ(Count(Texts(), "Timer Start to wait for Ack[Ns - 1]"), 1u);

    // Neither a stop answer nor a start answer of another sequence releases it.
    Ack('N', 'T', 1);
    Ack('N', 'S', 2);
    EXPECT_EQ(Queue().u8_Pending, 1);
    Ack('N', 'S', 1);
    q = Queue();
    EXPECT_EQ(q.u8_Pending, 0);
    EXPECT_EQ(q.u8_AckTimer, GNM_TIMER_NONE);
    EXPECT_EQ(q.a_Slots[0].u32_Used, 0u);
    EXPECT_EQ(Count(Texts(), "Gnm07_09 : Ack Received for N S - 1"), 1u);
    EXPECT_EQ(Count(Texts(), "Gnm07_09 : Ack Timer stopped"), 1u);
}

TEST_F(GnmZxSendTest, ClassFAndPAnswersReleaseByTheirOwnRules) {
    const uint8_t remove[4] = {5, 0, 0, 0};
    const uint8_t stop[4] = {0, 0, 0, 0};
    m_gnm->run([&] {
        uint8_t f[3] = {'F', 'r', 0};
        f[2] = Gnm07_07GetSequenceNum(f);
        EXPECT_TRUE(Gnm07_06EncodeNSend(f, remove, "Remove geofence"));
        uint8_t p[3] = {'P', 't', 0};
        p[2] = Gnm07_07GetSequenceNum(p);
        EXPECT_TRUE(Gnm07_06EncodeNSend(p, stop, "Stop pos cache"));
    });
    EXPECT_EQ(Queue().u8_Pending, 2);
    Ack('P', 'S', 2);  // 's' was not sent
    Ack('F', 'E', 1);  // an event is no answer
    EXPECT_EQ(Queue().u8_Pending, 2);
    Ack('F', 'R', 1);  // any class F answer of the sequence
    Ack('P', 'T', 2);
    EXPECT_EQ(Queue().u8_Pending, 0);
}

TEST_F(GnmZxSendTest, SixthPendingFrameIsRefusedNotQueued) {
    for (uint16_t s = 1; s <= 5; ++s) ASSERT_TRUE(SendNavStart(s));
    const size_t before = DrainRing1().size();
    EXPECT_FALSE(SendNavStart(6));
    EXPECT_TRUE(DrainRing1().empty());
    EXPECT_EQ(before, 5 * Encode('N', 's', 1, NavStart(1).data()).size());
    EXPECT_EQ(Count(Texts(), "Gnm07_05 : Message queue locked, cannot send message"), 1u);
    EXPECT_EQ(Queue().u8_Pending, 5);
}

// The stops of sessions: the queue keeps its five slots, and a stop it has no room for waits
// aside, in order, until an acknowledgement or a resend frees a slot.
TEST_F(GnmZxSendTest, StopsTheFullQueueRefusesAreHeldAndSentAsSlotsFree) {
    for (uint16_t s = 1; s <= 5; ++s) ASSERT_TRUE(SendNavStart(s));  // sequences 1 to 5
    DrainRing1();
    GnmSendResult results[3];
    m_gnm->run([&] {
        for (uint16_t s = 0; s < 3; ++s) results[s] = Gnm14_02SendPStop(uint16_t(11 + s));
    });
    for (GnmSendResult r : results) EXPECT_EQ(r, GNM_SEND_OK);
    EXPECT_TRUE(DrainRing1().empty());
    EXPECT_EQ(Queue().u8_Pending, 5);
    EXPECT_EQ(Count(Texts(), "Gnm07_05 : Message queue locked, cannot send message"), 0u);
    EXPECT_EQ(Count(Texts(), "Gnm07_13 : Message queue full, zxNt(6) held until a slot frees"), 1u);
    // A start finds the queue full as before, and does not pass the stops held.
    EXPECT_FALSE(SendNavStart(20));
    EXPECT_TRUE(DrainRing1().empty());

    const std::array<uint8_t, 4> stop11{11, 0, 0, 0}, stop12{12, 0, 0, 0}, stop13{13, 0, 0, 0};
    // A release by acknowledgement sends the oldest held stop into the slot.
    Ack('N', 'S', 1);
    EXPECT_EQ(DrainRing1(), Encode('N', 't', 6, stop11.data()));
    EXPECT_EQ(Queue().u8_Pending, 5);
    // The ack timer's expiry resends and forgets every frame of 5000 (slot order: the first stop
    // took the first slot), and the two stops left take the slots freed.
    g_Now.store(5000 + GNM_ACK_RESEND_AGE_MS);
    m_gnm->run([] { Gnm07_08HandleAckMsgTimerExpiry(g_MsgQueue.u8_AckTimer); });
    Bytes want = Encode('N', 't', 6, stop11.data());
    for (uint8_t s = 2; s <= 5; ++s) {
        const Bytes start = Encode('N', 's', s, NavStart(s).data());
        want.insert(want.end(), start.begin(), start.end());
    }
    for (const Bytes& f : {Encode('N', 't', 7, stop12.data()), Encode('N', 't', 8, stop13.data())})
        want.insert(want.end(), f.begin(), f.end());
    EXPECT_EQ(DrainRing1(), want);
    EXPECT_EQ(Queue().u8_Pending, 2);
    EXPECT_EQ(Count(Texts(), "Gnm07_13 : Sending held message GNM-->GNC : zxNt(8)"), 1u);
    m_gnm->run([] { EXPECT_EQ(Gnm07_14HeldCount(), 0u); });
}

TEST_F(GnmZxSendTest, HeldStopsAreForgottenWithTheQueue) {
    for (uint16_t s = 1; s <= 5; ++s) ASSERT_TRUE(SendNavStart(s));
    m_gnm->run([] {
        Gnm14_02SendPStop(11);
        EXPECT_EQ(Gnm07_14HeldCount(), 1u);
        Gnm07_03InitMsgQueue();
        EXPECT_EQ(Gnm07_14HeldCount(), 0u);
    });
    DrainRing1();
    Ack('N', 'S', 1);
    EXPECT_TRUE(DrainRing1().empty());
}

TEST_F(GnmZxSendTest, FrameThatDoesNotGoOutIsReportedAsNotSent) {
    // Ring 1 left with less room than one frame.
    const Bytes filler(1000, 0x55);
    uint16_t room = 0;
    while (tmBufMgt_GetBufAvSpace(TMBUF_GNM_TO_CHIP, &room) == 0 && room >= 1000)
        tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, filler.data(), 1000);
    const Bytes rest(room - 10, 0x55);
    tmBufMgt_WriteData(TMBUF_SRC_GNM, TMBUF_GNM_TO_CHIP, rest.data(), uint16_t(rest.size()));

    EXPECT_FALSE(SendNavStart(1));
    GnmMsgQueue q = Queue();
    EXPECT_EQ(q.u8_Pending, 0);
    EXPECT_EQ(q.a_Slots[0].u32_Used, 0u);
    EXPECT_EQ(q.u8_AckTimer, GNM_TIMER_NONE);
    EXPECT_EQ(Count(Texts(), "Gnm07_05 : Send Message failed"), 1u);

    bool unacked = true;
    m_gnm->run([&] {
        const uint8_t hdr[3] = {'A', 'r', 128};
        const uint8_t reset[4] = {'C', 0, 0, 0};
        unacked = Gnm07_06EncodeNSend(hdr, reset, "Reset data");
    });
    EXPECT_FALSE(unacked);

    // A record the encoder refuses (session id 0) is not sent either.
    DrainRing1();
    EXPECT_FALSE(SendNavStart(0));
    EXPECT_TRUE(DrainRing1().empty());
    const auto texts = Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("Error encoding zxNs(2) message  Error:E_PLC_ERR_OUT_OF_RANGE", 0) == 0;
    }));
}

TEST_F(GnmZxSendTest, RawFramesGoOutByTheirClass) {
    const Bytes t = {'z', 'x', 'T', 'a', 3, 1, 0, 0, 0x42, '\n'};
    const Bytes b = {'z', 'x', 'B', 'v', 'P', 0, 0, 0, '\n'};
    bool sentT = false, sentB = true;
    m_gnm->run([&] {
        sentT = Gnm07_11SendZXMsg(t.data(), uint16_t(t.size()));
        sentB = Gnm07_11SendZXMsg(b.data(), uint16_t(b.size()));
    });
    EXPECT_TRUE(sentT);
    EXPECT_FALSE(sentB);
    EXPECT_EQ(DrainRing1(), t);
    EXPECT_EQ(Count(Texts(), "Gnm07_01 : Unknown message class( B ) asked to be sent, ignored!"),
              1u);
}

TEST_F(GnmZxSendTest, AckTimerExpiryResendsOnlyFramesOf980MsOrMoreOnce) {
    ASSERT_TRUE(SendNavStart(1));  // at 5000
    g_Now.store(5480);
    ASSERT_TRUE(SendNavStart(2));  // at 5480
    const Bytes first = Encode('N', 's', 1, NavStart(1).data());
    DrainRing1();

    // The wrong handle changes nothing.
    m_gnm->run([] { Gnm07_08HandleAckMsgTimerExpiry(uint8_t(g_MsgQueue.u8_AckTimer + 1)); });
    EXPECT_EQ(Count(Texts(), "Gnm07_08 : Incorrect Timer Handle!"), 1u);

    struct Step {
        uint32_t now;
        size_t resent;        // frames written again by this expiry
        const char* restart;  // the restart line, or null when none is pending
    };
    const Step steps[] = {
        {5979, 0, "Gnm07_08: restarting Ack Timer for 21 ms"},
        {5980, 1, "Gnm07_08: restarting Ack Timer for 500 ms"},
        {6459, 0, "Gnm07_08: restarting Ack Timer for 21 ms"},
        {6460, 1, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        m_trace.clear();
        g_Now.store(s.now);
        m_gnm->run([] { Gnm07_08HandleAckMsgTimerExpiry(g_MsgQueue.u8_AckTimer); });
        const Bytes out = DrainRing1();
        EXPECT_EQ(out.size(), s.resent * first.size());
        if (s.now == 5980) {
            EXPECT_EQ(out, first);
        }
        const auto texts = Texts();
        if (s.restart != nullptr)
            EXPECT_EQ(Count(texts, s.restart), 1u);
        else
            EXPECT_EQ(Queue().u8_AckTimer, GNM_TIMER_NONE);
    }
    EXPECT_EQ(Queue().u8_Pending, 0);
}

TEST_F(GnmZxSendTest, TransportErrorResendsEveryWaitingFrameAtOnce) {
    ASSERT_TRUE(SendNavStart(1));
    ASSERT_TRUE(SendNavStart(2));
    const Bytes sent = DrainRing1();
    m_gnm->run([] { Gnm07_10HandleTransportError(); });
    EXPECT_EQ(DrainRing1(), sent);
    const GnmMsgQueue q = Queue();
    EXPECT_EQ(q.u8_Pending, 0);
    EXPECT_EQ(q.u8_AckTimer, GNM_TIMER_NONE);
    EXPECT_EQ(Count(Texts(), "Gnm07_08 : ReSending Message GNM-->GNC : zxNs(2)"), 1u);
}

}  // namespace
