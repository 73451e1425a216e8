// The positioning-PDU relay: RRLP PDUs from the modem to the codec, encoded PDUs and session ends
// from the codec to the modem (or a codec abort for a handle that is not the relay's), delivered
// assistance dropped, and the modem's fine-time pulse turned into GNM's fine-time result. A
// scripted module in LSIM's place keeps what each call posted and hands it to the product's
// handler; a scripted GNM keeps what LSIM sends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "LsimWithScriptedGnm.h"
#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim14cpex.h"
#include "lsim21ppdu.h"

namespace {

struct Event {
    uint32_t event;
    uint32_t length;
    std::vector<uint8_t> record;  // the record the event points to (codec)
    std::vector<uint8_t> pdu;     // the PDU it carries, read during the call
};
std::mutex g_Mu;
std::condition_variable g_Cv;
std::vector<Event> g_Codec, g_Modem;
std::vector<uint32_t> g_PostedIds;
std::vector<LsimGnmFtaPulseInd> g_Pulses;
std::vector<std::vector<uint8_t>> g_AsstBlocks;  // the blocks of a delivered-assistance message

void Codec(uint32_t event, uint32_t length, void* p_Data) {
    Event e{event, length, {}, {}};
    const uint8_t* b = static_cast<const uint8_t*>(p_Data);
    e.record.assign(b, b + length);
    if (event == E_gnsPPDU_SESSION_START) {
        const GnsPpduSessionStart* s = static_cast<const GnsPpduSessionStart*>(p_Data);
        e.pdu.assign(s->p_Pdu, s->p_Pdu + s->v_PduLength);
    }
    std::lock_guard<std::mutex> lock(g_Mu);
    g_Codec.push_back(std::move(e));
}

void Modem(uint32_t event, uint32_t length, void* p_Pdu, uint16_t pduLength) {
    const uint8_t* b = static_cast<const uint8_t*>(p_Pdu);
    std::lock_guard<std::mutex> lock(g_Mu);
    g_Modem.push_back(Event{event, length, {}, std::vector<uint8_t>(b, b + pduLength)});
}

const AgpsFsmStateRow* ProductRow(uint32_t id) {
    for (const AgpsFsmStateRow* r = a_LSIMInitState; r->msgId != AGPS_FSM_END_ROW_ID; ++r)
        if (r->msgId == id) return r;
    return nullptr;
}

const AgpsFsmStateRow* KeepThenHandle(AgpsFsmObject* p_Obj) {
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        g_PostedIds.push_back(p_Obj->msgId);
        if (p_Obj->msgId == LSIM_GNM_FTA_PULSE_IND)
            g_Pulses.push_back(*static_cast<const LsimGnmFtaPulseInd*>(p_Obj->p_MsgData));
        g_Cv.notify_all();
        if (p_Obj->msgId == GNS_LSIM_PPDU_ASSTINFO_IND) {
            const auto* m = static_cast<const GnsLsimPpduAsstInfoInd*>(p_Obj->p_MsgData);
            for (const uint8_t* b : m->a_Blocks)
                g_AsstBlocks.push_back(b != nullptr ? std::vector<uint8_t>(b, b + 272)
                                                    : std::vector<uint8_t>());
        }
    }
    if (p_Obj->msgId >> 16 == LSIM_MODULE_ID && p_Obj->msgId != LSIM_GNM_FTA_PULSE_IND)
        if (const AgpsFsmStateRow* row = ProductRow(p_Obj->msgId)) row->handler(p_Obj);
    return nullptr;
}
const AgpsFsmStateRow kKeepRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, KeepThenHandle, 0u},
};

class Relay : public ::testing::Test {
protected:
    void SetUp() override {
        g_Codec.clear();
        g_Modem.clear();
        g_PostedIds.clear();
        g_Pulses.clear();
        g_AsstBlocks.clear();
        EXPECT_EQ(1, GNS_PpduInitialize(Codec));
        EXPECT_EQ(1, GNS_CpExInitialize(Modem));
        spawn();
    }
    void spawn() { ASSERT_TRUE(m_modules.start()); }
    void TearDown() override {
        handled();
        vg_GnsPpduCallback.store(nullptr);
        GNS_CpExInitialize(nullptr);
    }
    // Every call's message has been handled.
    void handled() { m_modules.stop(); }
    static uint32_t Word(const std::vector<uint8_t>& b, size_t offset) {
        uint32_t w = 0;
        memcpy(&w, b.data() + offset, 4);
        return w;
    }

    lsimtest::LsimTraces traces;

private:
    lsimtest::LsimWithScriptedGnm m_modules{{kKeepRows, kKeepRows, nullptr, /*lsimFirst=*/true}};
};

TEST_F(Relay, AModemPduOpensACodecSessionWithACopyOfIt) {
    const uint8_t pdu[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    GNS_CpExRrlpDataInd(pdu, 5);
    handled();
    ASSERT_EQ(1u, g_Codec.size());
    const Event& e = g_Codec[0];
    EXPECT_EQ(0u, e.event);
    ASSERT_EQ(40u, e.length);
    EXPECT_EQ(1u, Word(e.record, 0)) << "handle";
    EXPECT_EQ(1u, Word(e.record, 4)) << "session type";
    EXPECT_EQ(0u, e.record[8]);
    EXPECT_EQ(0u, e.record[9]);
    EXPECT_EQ(5u, Word(e.record, 16) & 0xFFFF);
    EXPECT_EQ(1u, Word(e.record, 32));
    EXPECT_EQ(std::vector<uint8_t>(pdu, pdu + 5), e.pdu);
    EXPECT_TRUE(traces.lsim("Length 5, PduType 0"));
    EXPECT_TRUE(
        traces.lsim("lsim14_04CpExPduIn: Handle:1, PDU Size:5, PDU Type:0, LoggingDisabled:0"));
}

TEST_F(Relay, PdusThatAreEmptyOrTooLongForTheRelayNeverReachTheCodec) {
    const uint8_t byte = 7;
    GNS_CpExRrlpDataInd(&byte, 0);
    GNS_CpExRrlpDataInd(nullptr, 4);
    // A length the relay's 16 bits cannot carry is refused whole, not cut.
    std::vector<uint8_t> big(65536, 0xA5);
    GNS_CpExRrlpDataInd(big.data(), 65536);
    GNS_CpExRrlpDataInd(big.data(), 65535);
    GNS_CpExInitialize(nullptr);
    GNS_CpExRrlpDataInd(&byte, 1);
    handled();
    ASSERT_EQ(1u, g_Codec.size());
    EXPECT_EQ(65535u, g_Codec[0].pdu.size());
    EXPECT_EQ(3u, std::count(g_PostedIds.begin(), g_PostedIds.end(), GNS_LSIM_ADS_DATA_IND));
    const std::vector<std::string> t = traces.texts(LBS_OSA_TRACE_MOD_LSIM);
    EXPECT_EQ(2, std::count(t.begin(), t.end(), "-lsim14_04CpExPduIn: Invalid PDU"));
    EXPECT_TRUE(traces.lsim("GNS_CpExRrlpDataInd: PDU Length 65536 Out of Range"));
    EXPECT_TRUE(traces.lsim("GNS_CpExRrlpDataInd:CpEx Functionality Not Registered"));
}

TEST_F(Relay, EncodedPdusGoToTheModemEndItsSequenceOrAbortTheCodecSession) {
    struct Case {
        uint32_t handle, content, session, status;
        bool toModem;
        int abortHandle;  // -1: no codec abort
    } const cases[] = {
        {1, 3, 1, 5, true, -1},  {1, 3, 1, 0, false, -1}, {2, 3, 1, 5, false, 2},
        {2, 3, 1, 0, false, 2},  {1, 4, 1, 5, false, -1}, {1, 3, 2, 5, false, -1},
        {1, 3, 7, 5, false, -1},
    };
    const uint8_t bytes[4] = {9, 8, 7, 6};
    for (const Case& c : cases) {
        g_Codec.clear();
        g_Modem.clear();
        EXPECT_EQ(1, GNS_PpduEncodedPdu(c.handle, c.content, c.session, 0, c.status,
                                        GnsPpduPdu{4, bytes}));
        handled();
        SCOPED_TRACE(testing::Message()
                     << c.handle << " " << c.content << " " << c.session << " " << c.status);
        ASSERT_EQ(c.toModem ? 1u : 0u, g_Modem.size());
        if (c.toModem) {
            EXPECT_EQ(0u, g_Modem[0].event);
            EXPECT_EQ(16u, g_Modem[0].length);
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), g_Modem[0].pdu);
        }
        ASSERT_EQ(c.abortHandle < 0 ? 0u : 1u, g_Codec.size());
        if (c.abortHandle >= 0) {
            EXPECT_EQ(3u, g_Codec[0].event);
            ASSERT_EQ(12u, g_Codec[0].length);
            EXPECT_EQ(uint32_t(c.abortHandle), Word(g_Codec[0].record, 0));
            EXPECT_EQ(1u, Word(g_Codec[0].record, 4)) << "reason";
        }
        spawn();
    }
    EXPECT_TRUE(traces.lsim("-lsim14_02CpExPduOut: Invalid Handle!"));
    EXPECT_TRUE(traces.lsim("lsim21_05PpduSessionAbort: Handle:2"));
    EXPECT_TRUE(traces.lsim("-lsim21_11HandlePpduEncodedPdu:Unsupported Session Type (7)"));
    EXPECT_TRUE(traces.lsim(
        "lsim21_11HandlePpduEncodedPdu: Handle 1, ContentType 3,SessionType 1, PduType 0, "
        "EncStatus 5"));
}

TEST_F(Relay, CodecCallsRefuseWhatTheyCannotCarry) {
    const uint8_t byte = 1;
    EXPECT_EQ(0, GNS_PpduEncodedPdu(1, 3, 1, 0, 1, GnsPpduPdu{0, &byte}));
    EXPECT_EQ(0, GNS_PpduEncodedPdu(1, 3, 1, 0, 1, GnsPpduPdu{1, nullptr}));
    EXPECT_EQ(0, GNS_PpduInitialize(nullptr));
    EXPECT_EQ(Codec, vg_GnsPpduCallback.load()) << "a null callback leaves the slot";
    EXPECT_EQ(1, GNS_PpduSessionEnd(2, 1, 0));  // aborts codec session 2
    EXPECT_EQ(1, GNS_PpduSessionEnd(1, 1, 0));
    EXPECT_EQ(1, GNS_PpduSessionEnd(2, 2, 0));
    handled();
    EXPECT_TRUE(g_Modem.empty());
    ASSERT_EQ(1u, g_Codec.size());
    EXPECT_EQ(3u, g_Codec[0].event);
    EXPECT_EQ(2u, Word(g_Codec[0].record, 0));
    EXPECT_TRUE(traces.lsim("lsim21_12HandlePpduSessionEnd: Handle 2, SessionType 1, Status 0"));
    EXPECT_EQ(0, std::count(g_PostedIds.begin(), g_PostedIds.end(), GNS_LSIM_PPDU_DELIVERY_IND));
}

bool FailAll(void* context, const char* function) {
    return strcmp(function, static_cast<const char*>(context)) == 0;
}

TEST_F(Relay, DeliveredAssistanceIsCopiedPostedAndFreedUnused) {
    uint8_t a[272], b[272];
    memset(a, 0xA1, sizeof a);
    memset(b, 0xB2, sizeof b);
    const uint8_t* blocks[6] = {a, nullptr, b, nullptr, nullptr, a};
    EXPECT_EQ(1, GNS_PpduDelivAsstInfo(4, blocks));
    portico_SetCallocFailHook(FailAll, const_cast<char*>("GNS_PpduDelivAsstInfo"));
    EXPECT_EQ(0, GNS_PpduDelivAsstInfo(4, blocks));
    portico_SetCallocFailHook(nullptr, nullptr);
    handled();
    EXPECT_EQ(1, std::count(g_PostedIds.begin(), g_PostedIds.end(), GNS_LSIM_PPDU_ASSTINFO_IND));
    ASSERT_EQ(6u, g_AsstBlocks.size());
    const std::vector<uint8_t> A(a, a + 272), B(b, b + 272), none;
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{A, none, B, none, none, A}), g_AsstBlocks);
    EXPECT_TRUE(traces.lsim("LSIM-MSC:GNS_LSIM_PPDU_ASSTINFO_IND --> LSIM"));
}

TEST_F(Relay, AModemPulseBecomesGnmsFineTimeResultDirectly) {
    GnsCpExFtaPulse gps{};
    gps.v_TimeType = 0;
    gps.u.gps = {345678, 2101, 250, 40};
    gps.v_MultiplePulses = 1;
    GnsCpExFtaPulse gnss{};
    gnss.v_TimeType = 1;
    gnss.u.gnss = {4, 0x12345, 61234, 77, 0x1FF};
    GnsCpExFtaPulse other{};
    other.v_TimeType = 2;
    GNS_CpExFtaPulseInd(gps);
    GNS_CpExFtaPulseInd(gnss);
    GNS_CpExFtaPulseInd(other);
    {
        // LSIM's answers to GNM are posted while it handles the calls: wait for them before
        // stopping (the bound only keeps a broken build from hanging).
        std::unique_lock<std::mutex> lock(g_Mu);
        g_Cv.wait_for(lock, std::chrono::minutes(2), [] { return g_Pulses.size() >= 2; });
    }
    handled();
    ASSERT_EQ(2u, g_Pulses.size());
    const LsimGnmFtaPulseInd& g = g_Pulses[0];
    EXPECT_EQ(1, g.v_Valid);
    EXPECT_EQ(1u, g.v_Kind);
    EXPECT_EQ(345678u, g.gpsTime.v_Tow);
    EXPECT_EQ(2101u, g.gpsTime.v_Week);
    EXPECT_EQ(40u, g.gpsTime.v_TimeUnc);
    EXPECT_EQ(127u, g.gpsTime.v_Rate);
    EXPECT_EQ(250u, g.gpsTime.v_Time);
    EXPECT_EQ(0u, g.v_GnssSource);
    const LsimGnmFtaPulseInd& n = g_Pulses[1];
    EXPECT_EQ(1, n.v_Valid);
    EXPECT_EQ(2u, n.v_Kind);
    EXPECT_EQ(4u, n.v_GnssSource);
    EXPECT_EQ(0x2345u, n.gnssTime.v_DayNumber);
    EXPECT_EQ(61u, n.gnssTime.v_TimeOfDay);
    EXPECT_EQ(234u, n.gnssTime.v_TodFracMs);
    EXPECT_EQ(255u, n.gnssTime.v_NotifLeapSec);
    EXPECT_EQ(0xFFu, n.gnssTime.v_TimeUnc);
    EXPECT_EQ(77u, n.gnssTime.v_CellTime);
    EXPECT_TRUE(traces.lsim("MultiplePulses 1"));
    EXPECT_TRUE(traces.lsim("-lsim14_05HandleCpExFtaPulseInd: Unexpected Type"));
    EXPECT_TRUE(traces.lsim("LSIM-MSC:LSIM_GNM_FTA_PULSE_IND --> GNM"));
}

}  // namespace
