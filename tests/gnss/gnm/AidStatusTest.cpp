// The chip's assistance status: LSIM's question, the sessions' polls, the time-out, and the aid
// requests built from the chip's answer or by default, with a scripted LSIM module and the chip
// answering through ring 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "GnmChipMsgHandlers.h"
#include "GnmChipRestart.h"
#include "GnmLsimInterface.h"
#include "GnmSessionFixture.h"
#include "LsimCapture.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm05AidRequest.h"
#include "gnm12AidStatus.h"
#include "gnm15DataStore.h"
#include "gnm22ClockCalib.h"
#include "gnm31UserCfg.h"

namespace gnmtest {
namespace {

enum { GPS = 0, GLONASS = 1, QZSS = 2, SBAS = 3, BEIDOU = 4 };

// A constellation entry with in-range model numbers and nothing needed.
GnmAsstGnss Entry(uint8_t letter) {
    GnmAsstGnss e{};
    e.v_GnssId = letter;
    e.v_AlmModel = 1;
    e.v_NavModel = 1;
    e.v_ClockModel = 1;
    return e;
}

GnmAsstStatus Status(std::initializer_list<GnmAsstGnss> entries) {
    GnmAsstStatus s{};
    for (const GnmAsstGnss& e : entries) s.a_Gnss[s.v_NumGnss++] = e;
    return s;
}

struct Built {
    uint8_t required = 0;
    AidMsg msg;
};

// The request built from a status, its blocks copied and freed.
Built FromStatus(const GnmAsstStatus& s, uint8_t allowed) {
    AidRequest r{};
    Built b;
    b.required = Gnm05_25PopulateGnssAidReq(&s, &r, allowed);
    AidMsg& m = b.msg;
    if (r.p_Flags != nullptr) {
        m.hasFlags = true;
        memcpy(m.flags.data(), r.p_Flags, AID_REQ_NUM_FLAGS);
    }
    const GnssAidRequest* blocks[5] = {r.p_Gps, r.p_Glonass, r.p_Qzss, r.p_Sbas, r.p_Beidou};
    for (size_t i = 0; i < 5; ++i) {
        m.present[i] = blocks[i] != nullptr;
        if (blocks[i] != nullptr) m.blocks[i] = *blocks[i];
    }
    GnmLsim_FreeAidRequest(r);
    return b;
}

class GnmAidStatusTest : public GnmSessionTest {
protected:
    void SetUp() override {
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        GnmSessionTest::SetUp();
        // No position estimate from the chip unless a test gives one.
        RunOnGnm([] { g_PosEstimate.v_RespStat = 3; });
    }

    static void AskAsLsim(uint32_t wait = 0, uint32_t requestId = 0) {
        LsimGnmAidStatusReq* m =
            static_cast<LsimGnmAidStatusReq*>(PORTICO_CALLOC(1, sizeof(LsimGnmAidStatusReq)));
        m->v_WaitTime = wait;
        m->v_RequestId = requestId;
        ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, LSIM_GNM_AID_STATUS_REQ, m),
                  1u);
        Settle();
    }
    static void Answer(const GnmAsstStatus& s) {
        Bytes record(sizeof s);
        memcpy(record.data(), &s, sizeof s);
        FromChip(ChipFrame('A', 'A', 0, record));
        Settle();
    }
    // Polls sent so far (taking every frame out of ring 1).
    size_t Polls() {
        Settle();
        for (const SentFrame& f : Take()) m_polls += f.mc == 'A' && f.mid == 's';
        return m_polls;
    }
    // Waits, without a deadline of its own, until LSIM has n messages.
    static std::vector<AidMsg> LsimWhen(size_t n) {
        for (;;) {
            std::vector<AidMsg> a = LsimCapture::Aids();
            if (a.size() >= n) return a;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // LSIM's messages once it has n of them, or all it has after the seconds given.
    static std::vector<AidMsg> LsimWithin(size_t n, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            std::vector<AidMsg> a = LsimCapture::Aids();
            if (a.size() >= n || std::chrono::steady_clock::now() > end) return a;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static GnmInstance* NewNaf(uint32_t handle) {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        EXPECT_TRUE(p != nullptr && Gnm02_13AddNafParams(p, handle, nullptr));
        return p;
    }

    std::unique_ptr<LsimCapture> m_lsim;
    size_t m_polls = 0;
};

// ---------------------------------------------------------------------------------------------
// The request built from a status

TEST_F(GnmAidStatusTest, EachItemIsRequestedBelowItsConstellationsThreshold) {
    const struct {
        uint8_t letter;
        size_t block;
        uint32_t bit;
        uint8_t nav, alm, refMeas;
    } kinds[] = {{'G', GPS, 1, 8, 24, 8},
                 {'R', GLONASS, 32, 6, 20, 6},
                 {'B', BEIDOU, 64, 6, 20, 6},
                 {'Q', QZSS, 16, 4, 4, 4},
                 {'S', SBAS, 4, 4, 4, 4}};
    for (const auto& k : kinds) {
        for (const int below : {1, 0}) {
            SCOPED_TRACE(std::string(1, char(k.letter)) + (below ? " below" : " at"));
            GnmAsstGnss e = Entry(k.letter);
            e.a_Needed[GNM_ASST_NEED_NAV] = 1;
            e.a_Needed[GNM_ASST_NEED_ALM] = 1;
            e.a_Needed[GNM_ASST_NEED_REF_MEAS] = 1;
            e.v_NumNav = uint8_t(k.nav - below);
            e.v_NumAlm = uint8_t(k.alm - below);
            e.v_NumRefMeas = uint8_t(k.refMeas - below);
            e.v_AlmModel = 3;
            e.v_NavModel = 4;
            e.v_ClockModel = 5;
            const Built b = FromStatus(Status({e}), GNM_ALLOW_ALL_GNSS);
            ASSERT_TRUE(b.msg.present[k.block]);
            EXPECT_EQ(b.msg.flags[AID_REQ_FLAG_GPS + k.block], 1u) << "present flag";
            const GnssAidRequest& r = b.msg.blocks[k.block];
            EXPECT_EQ(r.v_Gnss, k.bit);
            EXPECT_EQ(r.v_NavModel, below);
            EXPECT_EQ(r.v_Almanac, below);
            EXPECT_EQ(r.v_RefMeas, below);
            EXPECT_EQ(r.v_AlmModelNum, below ? 3 : 0);
            EXPECT_EQ(r.v_NavModelNum, below ? 4 : 0);
            EXPECT_EQ(r.v_ClockModelNum, below ? 5 : 0);
            EXPECT_EQ(r.v_Rti, below);
            EXPECT_EQ(b.required, below);
        }
    }
}

TEST_F(GnmAidStatusTest, GpsWithEightSatellitesNeedsNoNavigationModelAndWithSevenDoes) {
    for (const uint8_t count : {8, 7}) {
        GnmAsstGnss gps = Entry('G');
        gps.a_Needed[GNM_ASST_NEED_NAV] = 1;
        gps.v_NumNav = count;
        const Built b = FromStatus(Status({gps}), GNM_ALLOW_ALL_GNSS);
        EXPECT_EQ(b.msg.blocks[GPS].v_NavModel, count == 7 ? 1u : 0u) << int(count);
        EXPECT_EQ(b.required, count == 7 ? 1u : 0u) << int(count);
    }
}

TEST_F(GnmAidStatusTest, UtcModelAloneRequestsUtcIntegrityAndTheTimeModel) {
    GnmAsstGnss gps = Entry('G');
    gps.a_Needed[GNM_ASST_NEED_UTC] = 1;
    gps.a_Needed[GNM_ASST_NEED_TIME_MODEL] = 1;
    gps.a_Needed[GNM_ASST_NEED_GRID] = 1;  // a grid model is BeiDou's only
    const Built b = FromStatus(Status({gps}), GNM_ALLOW_ALL_GNSS);
    const GnssAidRequest& r = b.msg.blocks[GPS];
    EXPECT_EQ(r.v_UtcModel, 1u);
    EXPECT_EQ(r.v_Rti, 1u);
    EXPECT_EQ(r.v_TimeModel, 1u);
    EXPECT_EQ(r.v_GridIono, 0u);
    EXPECT_EQ(r.v_Almanac + r.v_NavModel + r.v_RefMeas, 0);
    EXPECT_EQ(b.required, 1u);
    // A time model needed without any of the four items requests nothing.
    GnmAsstGnss timeOnly = Entry('B');
    timeOnly.a_Needed[GNM_ASST_NEED_TIME_MODEL] = 1;
    timeOnly.a_Needed[GNM_ASST_NEED_GRID] = 1;
    const Built t = FromStatus(Status({timeOnly}), GNM_ALLOW_ALL_GNSS);
    EXPECT_EQ(t.msg.blocks[BEIDOU].v_TimeModel, 0u);
    EXPECT_EQ(t.msg.blocks[BEIDOU].v_GridIono, 0u);
    EXPECT_EQ(t.required, 0u);
}

TEST_F(GnmAidStatusTest, SecondGpsEntryIsTracedAndTheFirstKept) {
    GnmAsstGnss first = Entry('G');
    first.v_WeekOrDay = 2100;
    first.v_Toe = 12;
    first.v_ToeLimit = 3;
    first.v_NumStored = 2;
    first.a_Stored[0] = {5, 0, 77};
    first.a_Stored[1] = {9, 0, 1023};
    GnmAsstGnss second = Entry('G');
    second.v_WeekOrDay = 1;
    const Built b = FromStatus(Status({first, second}), GNM_ALLOW_ALL_GNSS);
    const GnssAidRequest& r = b.msg.blocks[GPS];
    EXPECT_EQ(r.v_WeekOrDay, 2100u);
    EXPECT_EQ(r.v_Toe, 12u);
    EXPECT_EQ(r.v_ToeLimit, 3u);
    ASSERT_EQ(r.v_NumStoredSv, 2u);
    EXPECT_EQ(r.a_SvId[1], 9u);
    EXPECT_EQ(r.a_Iod[1], 1023u);
    EXPECT_EQ(Count("Gnm05_25: GPS Assist status recevied more than Once or Its not allowed to "
                    "Request"),
              1u);
}

TEST_F(GnmAidStatusTest, AllowedGpsAndGlonassSkipsSbasAndBeidou) {
    GnmAsstGnss sbas = Entry('S'), bds = Entry('B'), glo = Entry('R'), other = Entry('E');
    sbas.a_Needed[GNM_ASST_NEED_UTC] = 1;
    bds.a_Needed[GNM_ASST_NEED_UTC] = 1;
    const Built b = FromStatus(Status({sbas, bds, glo, other}), GNM_DEFAULT_AID_GNSS);
    EXPECT_FALSE(b.msg.present[SBAS]);
    EXPECT_FALSE(b.msg.present[BEIDOU]);
    EXPECT_TRUE(b.msg.present[GLONASS]);
    EXPECT_EQ(b.msg.flags[AID_REQ_FLAG_SBAS], 0u);
    EXPECT_EQ(b.msg.flags[AID_REQ_FLAG_BEIDOU], 0u);
    EXPECT_EQ(b.required, 0u) << "the skipped entries' needs do not count";
    EXPECT_EQ(Count("Gnm05_25: SBAS Assist status recevied more than Once or Its not allowed to "
                    "Request"),
              1u);
    EXPECT_EQ(Count("Gnm05_25: Beidou Assist status recevied more than Once or Its not allowed "
                    "to Request"),
              1u);
    EXPECT_EQ(Count("Gnm05_25: Default Hit,GNSS ID =E"), 1u);
}

TEST_F(GnmAidStatusTest, CommonItemsAreRequestedWhenNeededAndNotHeld) {
    struct Case {
        uint8_t flags[6];  // time needed, held, position needed, held, ionosphere needed, held
        uint8_t time, pos, iono, required;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0}, 1, 0, 0, 1},
        {{1, 1, 1, 1, 1, 1}, 0, 0, 0, 0},
        {{0, 0, 1, 0, 1, 1}, 0, 1, 1, 1},  // held ionosphere asked again with the request
        {{0, 0, 0, 0, 1, 0}, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        GnmAsstStatus s = Status({});
        memcpy(s.a_Flags, c.flags, 6);
        const Built b = FromStatus(s, GNM_ALLOW_ALL_GNSS);
        EXPECT_EQ(b.msg.flags[AID_REQ_FLAG_REF_TIME], c.time);
        EXPECT_EQ(b.msg.flags[AID_REQ_FLAG_REF_POS], c.pos);
        EXPECT_EQ(b.msg.flags[AID_REQ_FLAG_IONO], c.iono);
        EXPECT_EQ(b.required, c.required);
    }
}

TEST_F(GnmAidStatusTest, DefaultRequestCarriesTheModelNumbersOfEachConstellation) {
    AidRequest r{};
    ASSERT_EQ(Gnm05_27PopulateDefaultGnssAidReq(&r, 0x20 | 0x40 | 0x01 | 0x04), 1u);
    EXPECT_EQ(Bytes(r.p_Flags, r.p_Flags + 8), (Bytes{1, 1, 1, 1, 1, 0, 1, 1}));
    const struct {
        const GnssAidRequest* block;
        uint32_t bit;
        uint8_t alm, nav, clock;
    } expect[] = {{r.p_Gps, 1, 2, 2, 2},
                  {r.p_Glonass, 32, 5, 4, 4},
                  {r.p_Beidou, 64, 7, 6, 6},
                  {r.p_Sbas, 4, 0, 0, 0}};
    for (const auto& e : expect) {
        ASSERT_NE(e.block, nullptr) << e.bit;
        EXPECT_EQ(e.block->v_Gnss, e.bit);
        EXPECT_EQ(e.block->v_AlmModelNum, e.alm) << e.bit;
        EXPECT_EQ(e.block->v_NavModelNum, e.nav) << e.bit;
        EXPECT_EQ(e.block->v_ClockModelNum, e.clock) << e.bit;
        const GnssAidRequest& b = *e.block;
        EXPECT_EQ(b.v_UtcModel + b.v_Rti + b.v_Almanac + b.v_NavModel + b.v_RefMeas + b.v_DataBits +
                      b.v_AuxInfo + b.v_TimeModel,
                  8);
        EXPECT_EQ(b.v_GridIono, 0u);
        EXPECT_EQ(b.v_NumStoredSv, 0u);
    }
    EXPECT_EQ(r.p_Qzss, nullptr);
    EXPECT_EQ(Count("Gnm05_26: Unknown/Unsupported GnssType 4"), 1u);
    GnmLsim_FreeAidRequest(r);
}

// ---------------------------------------------------------------------------------------------
// LSIM's question and the sessions' polls, with the chip answering through ring 0

TEST_F(GnmAidStatusTest, LsimIsAnsweredOnceFromTheChipsStatusWithItsRequestId) {
    AskAsLsim(1, 7);
    Settle();
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(std::string({char(frames[0].mc), char(frames[0].mid)}), "Ne")
        << "a position estimate first";
    EXPECT_EQ(std::string({char(frames[1].mc), char(frames[1].mid)}), "As");
    GnmAsstGnss gps = Entry('G');
    gps.a_Needed[GNM_ASST_NEED_NAV] = 1;
    gps.v_NumNav = 7;
    Answer(Status({gps}));
    Answer(Status({gps}));  // a later answer finds nobody waiting
    const auto a = LsimWhen(1);
    Settle();
    ASSERT_EQ(LsimCapture::Aids().size(), 1u);
    EXPECT_EQ(a[0].msgId, uint32_t(LSIM_GNM_AID_STATUS_CNF));
    EXPECT_EQ(a[0].requestId, 7);
    EXPECT_EQ(a[0].required, 1u);
    EXPECT_EQ(a[0].posIncluded, 0u);
    EXPECT_TRUE(a[0].present[GPS]);
    EXPECT_EQ(a[0].blocks[GPS].v_NavModel, 1u);
    RunOnGnm([] {
        EXPECT_EQ(g_GnmAidPending.s32_RequestId, -1);
        EXPECT_EQ(g_GnmAidPending.u8_TimerRunning, 0u) << "the answer stopped the timer";
    });
}

TEST_F(GnmAidStatusTest, SilentChipGivesLsimTheDefaultRequestForGpsAndGlonass) {
    AskAsLsim(1, 9);
    const auto a = LsimWhen(1);
    EXPECT_EQ(a[0].msgId, uint32_t(LSIM_GNM_AID_STATUS_CNF));
    EXPECT_EQ(a[0].requestId, 9);
    EXPECT_EQ(a[0].required, 1u);
    EXPECT_EQ(Bytes(a[0].flags.begin(), a[0].flags.end()), (Bytes{1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(a[0].blocks[GPS].v_AlmModelNum, 2u);
    EXPECT_EQ(a[0].blocks[GLONASS].v_AlmModelNum, 5u);
    EXPECT_EQ(Count("Gnm12_18 v_InternalRequest=0,v_ExternalRequest=1"), 1u);
}

TEST_F(GnmAidStatusTest, WaitOfNineSecondsIsCutToFive) {
    AskAsLsim(9, 3);
    // A marker of 5500 ms started after the request's timer: the request's time-out must come
    // first however busy the machine is, since both go through one timer service in due order.
    constexpr uint32_t kMarker = 0x80FD06u;
    RunOnGnm([] { ASSERT_EQ(AgpsFsmStartTimer(kMarker, 5500), 1u); });
    LsimWhen(1);
    for (;;) {
        Settle();
        const auto t = Texts();
        const auto marker = std::find(t.begin(), t.end(),
                                      "-->GNM : Unexpected message received. MID : 80FD06 Srce : "
                                      "128, Dest : 128");
        if (marker == t.end()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        const auto timeout =
            std::find(t.begin(), t.end(), "Gnm12_18 v_InternalRequest=0,v_ExternalRequest=1");
        EXPECT_LT(timeout - t.begin(), marker - t.begin());
        break;
    }
}

TEST_F(GnmAidStatusTest, InitAnswersAPendingRequestWithTheEmptyFormOnly) {
    Stop();
    m_lsim = std::make_unique<LsimCapture>();  // the stop ended the first one
    ASSERT_TRUE(m_lsim->spawned());
    Spawn(a_GnmInitState);
    // GNM's thread has nothing to do yet; the posts below hand these over to it.
    g_GnmAidPending.u8_ExternalRequest = 1;
    g_GnmAidPending.s32_RequestId = 5;
    g_PosEstimate.v_RespStat = 0;
    // Posted without waiting: Init serves no request that runs code on GNM's thread.
    for (uint32_t id : {6u, 7u}) {
        LsimGnmAidStatusReq* m =
            static_cast<LsimGnmAidStatusReq*>(PORTICO_CALLOC(1, sizeof(LsimGnmAidStatusReq)));
        m->v_WaitTime = 3;
        m->v_RequestId = id;
        ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, LSIM_GNM_AID_STATUS_REQ, m),
                  1u);
    }
    Stop();  // every message posted so far is handled first
    const auto a = LsimCapture::Aids();
    ASSERT_EQ(a.size(), 1u) << "the second request finds nobody waiting";
    EXPECT_EQ(a[0].requestId, 5);
    EXPECT_FALSE(a[0].hasFlags);
    EXPECT_EQ(a[0].required, 0u);
    EXPECT_EQ(a[0].posIncluded, 0u);
    EXPECT_TRUE(Take().empty()) << "no poll in Init";
    EXPECT_EQ(g_GnmAidPending.u8_ExternalRequest, 0u);
}

TEST_F(GnmAidStatusTest, TwoSessionsTriggerOnePollAndEachAnswerServesTheFirstWaiting) {
    GnmInstance* first = nullptr;
    GnmInstance* second = nullptr;
    RunOnGnm([&] {
        first = NewNaf(1);
        second = NewNaf(2);
        NafOf(first)->u8_MoAllowed = 1;
        NafOf(first)->u8_PosType = GNM_POS_TYPE_SINGLE;
        // Both within one turn of GNM's thread, so that no time-out can come between them.
        Gnm05_53HandleIntlAssistStatusReq(first);
        Gnm05_53HandleIntlAssistStatusReq(second);
    });
    EXPECT_EQ(Polls(), 1u);
    GnmAsstGnss gps = Entry('G');
    gps.a_Needed[GNM_ASST_NEED_UTC] = 1;
    Answer(Status({gps}));
    RunOnGnm([&] {
        EXPECT_EQ(NafOf(first)->u8_AssistNeeded, 0u);
        EXPECT_EQ(NafOf(second)->u8_AssistNeeded, 1u) << "waits for a further answer";
        EXPECT_EQ(NafOf(first)->u32_MoReqType, 16u);
        EXPECT_EQ(NafOf(first)->u32_TrigState, 1u) << "its MO request went to LSIM";
    });
    auto a = LsimWhen(1);
    EXPECT_EQ(a[0].msgId, uint32_t(GNM_LSIM_EXT_AID_REQ_IND));
    EXPECT_TRUE(a[0].present[GPS]);
    // The next ask polls again, and its answer serves the second.
    RunOnGnm([&] { Gnm05_53HandleIntlAssistStatusReq(second); });
    EXPECT_EQ(Polls(), 2u);
    Answer(Status({gps}));
    RunOnGnm([&] { EXPECT_EQ(NafOf(second)->u8_AssistNeeded, 0u); });
    a = LsimWhen(2);
    EXPECT_EQ(a[1].msgId, uint32_t(GNM_LSIM_EXT_AID_REQ_IND));
}

TEST_F(GnmAidStatusTest, UnansweredLsimRequestWithoutWaitDoesNotStopSessionPolls) {
    AskAsLsim(0, 4);
    EXPECT_EQ(Polls(), 1u);
    RunOnGnm([] { Gnm05_53HandleIntlAssistStatusReq(NewNaf(1)); });
    EXPECT_EQ(Polls(), 2u);
    RunOnGnm([] { EXPECT_EQ(g_GnmAidPending.u8_TimerRunning, 1u); });
    // The session's poll also answers LSIM.
    Answer(Status({Entry('G')}));
    const auto a = LsimWhen(1);
    EXPECT_EQ(a[0].msgId, uint32_t(LSIM_GNM_AID_STATUS_CNF));
    EXPECT_EQ(a[0].requestId, 4);
}

// GNM leaving Idle or Active ends the poll it awaited: LSIM's pending request gets the empty
// answer at once, and once GNM serves again, a session's request polls the chip.
TEST_F(GnmAidStatusTest, LeavingIdleOrActiveEndsTheAwaitedPoll) {
    GnmChipRestart restart;
    ASSERT_TRUE(restart.ok());
    const struct {
        const char* what;
        void (*leave)();
        const AgpsFsmStateRow* left;
        void (*back)();
    } cases[] = {
        {"deinit", [] { Gnm_Deinit(); }, a_GnmInitState, [] { GnmChipRestart::Started(); }},
        {"chip reset", [] { GnmChipRestart::Fail(); }, a_GnmResetState,
         [] {
             GnmChipRestart::Stopped();
             Settle();
             GnmChipRestart::Started();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();  // the stop ended the last one
        ASSERT_TRUE(m_lsim->spawned());
        Spawn(a_GnmIdleState);
        m_polls = 0;
        AskAsLsim(3, 11);
        RunOnGnm([] { Gnm05_53HandleIntlAssistStatusReq(NewNaf(1)); });
        ASSERT_EQ(Polls(), 1u) << "one poll serves both";

        c.leave();
        ASSERT_EQ(State(), c.left);
        const auto a = LsimWithin(1, 30);
        ASSERT_EQ(a.size(), 1u) << "LSIM is answered when GNM leaves";
        EXPECT_EQ(a[0].msgId, uint32_t(LSIM_GNM_AID_STATUS_CNF));
        EXPECT_EQ(a[0].requestId, 11);
        EXPECT_FALSE(a[0].hasFlags);
        EXPECT_EQ(a[0].required, 0u);

        c.back();
        ASSERT_EQ(State(), a_GnmIdleState);
        Take();  // what the started chip is sent
        m_polls = 0;
        RunOnGnm([] { Gnm05_53HandleIntlAssistStatusReq(NewNaf(2)); });
        EXPECT_EQ(Polls(), 1u) << "a new request polls";
    }
}

TEST_F(GnmAidStatusTest, NetworkSessionGetsItsAidRequestWithItsAllowedGnss) {
    RunOnGnm([] {
        uint8_t modify = 0;
        GnmInstance* p = Gnm02_12ReqAssistInstn(4, "test", 0, &modify);
        ASSERT_NE(p, nullptr);
        GnmAssistRecord* r = static_cast<GnmAssistRecord*>(p->p_Record);
        r->u8_RequestType = 0x14;
        r->u8_AssistAllowed = 1;
        r->u8_AllowedGnss = 1;
        Gnm05_53HandleIntlAssistStatusReq(p);
    });
    GnmAsstGnss gps = Entry('G'), glo = Entry('R');
    gps.a_Needed[GNM_ASST_NEED_UTC] = 1;
    glo.a_Needed[GNM_ASST_NEED_UTC] = 1;
    Answer(Status({gps, glo}));
    const auto a = LsimWhen(2);
    EXPECT_EQ(a[0].msgId, uint32_t(GNM_LSIM_POSN_GNSS_AID_REQ_IND));
    EXPECT_EQ(a[0].sessionId, 4u);
    EXPECT_TRUE(a[0].present[GPS]);
    EXPECT_FALSE(a[0].present[GLONASS]);
    EXPECT_EQ(a[1].msgId, uint32_t(GNM_LSIM_EXT_AID_REQ_IND));
    EXPECT_FALSE(a[1].present[GLONASS]);
}

TEST_F(GnmAidStatusTest, AnAnswerForASessionStartsTheClockCalibrationWhenFrequencyAidingIsOn) {
    const struct {
        const char* what;
        uint32_t kind;
        bool aiding, starts;
    } cases[] = {
        {"client session", GNM_INSTN_KIND_NAF, true, true},
        {"network session", GNM_INSTN_KIND_ASSIST, true, true},
        {"assistance refresh", GNM_INSTN_KIND_NAR, true, false},
        {"client session, aiding off", GNM_INSTN_KIND_NAF, false, false},
        {"network session, aiding off", GNM_INSTN_KIND_ASSIST, false, false},
    };
    size_t starts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t kind = c.kind;
        const bool aiding = c.aiding;
        RunOnGnm([kind, aiding] {
            Gnm22_00InitClockCalib();
            if (aiding)
                g_UsrConfig.u32_ConfigMask |= GNM_USR_CFG_FREQ_AIDING;
            else
                g_UsrConfig.u32_ConfigMask &= ~uint32_t(GNM_USR_CFG_FREQ_AIDING);
            GnmInstance* p = nullptr;
            if (kind == GNM_INSTN_KIND_ASSIST) {
                uint8_t modify = 0;
                p = Gnm02_12ReqAssistInstn(4, "test", 0, &modify);
                ASSERT_NE(p, nullptr);
                static_cast<GnmAssistRecord*>(p->p_Record)->u8_RequestType = 0x14;
            } else if (kind == GNM_INSTN_KIND_NAR) {
                p = Gnm02_11ReqNewInstn();
                ASSERT_TRUE(p != nullptr && Gnm02_14AddNarParams(p));
            } else {
                p = NewNaf(1);
            }
            Gnm05_53HandleIntlAssistStatusReq(p);
        });
        Answer(Status({Entry('G')}));
        ASSERT_TRUE(LsimCapture::Drain());
        starts += c.starts ? 1 : 0;
        const auto requests = LsimCapture::Messages(GNM_LSIM_CLOCK_CAL_REQ);
        ASSERT_EQ(requests.size(), starts);
        if (c.starts) {
            EXPECT_EQ(requests.back().as<uint32_t>(), 1u);  // a start
        }
        RunOnGnm([] { Gnm02_52DeInitializeInstances(); });
    }
    RunOnGnm([] { Gnm22_00InitClockCalib(); });
}

TEST_F(GnmAidStatusTest, OtherClassAAnswersAreTraced) {
    const uint8_t hdr[3] = {'A', 'Z', 0};
    const uint8_t record[4] = {};
    RunOnGnm([&] { Gnm19_30HandleAMessages(record, hdr); });
    EXPECT_EQ(Count("Gnm19_30 : Unsupported message received"), 1u);
}

}  // namespace
}  // namespace gnmtest
