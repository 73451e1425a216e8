// The assistance refresh: its start with the navigation sessions, its timer (handler called
// directly, ticks injected), the flow that polls the chip, its MO request and the answers to it,
// the failure count and the cell change, the no-fix rule and its stop; with GNM in Active, a
// scripted LSIM module and the test in place of the chip on rings 0 and 1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AgpsFsm.h"
#include "GnmLsimInterface.h"
#include "GnmSessionFixture.h"
#include "LsimCapture.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm02Sessions.h"
#include "gnm04Timers.h"
#include "gnm12AidStatus.h"
#include "gnm05TimeUtils.h"
#include "gnm19AssistRefresh.h"
#include "gnm19MoLoc.h"
#include "gnm31UserCfg.h"

namespace gnmtest {
namespace {

std::atomic<uint32_t> g_Now{100000};
uint32_t FrozenClock() {
    return g_Now.load();
}

// User plane allowed and preferred, MO sessions allowed.
constexpr uint32_t k_RefreshMask = GNM_USR_CFG_UP | GNM_USR_CFG_UP_PREFERRED | GNM_USR_CFG_MO;

// The refresh record and its timer slot as GNM holds them; present false without a refresh.
struct Refresh {
    bool present = false;
    uint8_t timer = 0;
    GnmNarRecord record{};
};

// A status in which GPS needs its UTC model, or nothing.
GnmAsstStatus Status(bool need) {
    GnmAsstStatus s{};
    GnmAsstGnss& e = s.a_Gnss[s.v_NumGnss++];
    e.v_GnssId = 'G';
    e.v_AlmModel = e.v_NavModel = e.v_ClockModel = 1;
    e.a_Needed[GNM_ASST_NEED_UTC] = need ? 1 : 0;
    return s;
}

GnmNavSolution Solution(uint8_t respStat, bool fix) {
    GnmNavSolution s{};
    s.nav.v_RespStat = respStat;
    s.nav.fix.v_FixValid = fix ? 1 : 0;
    s.nav.fix.v_PosValid = fix ? 1 : 0;
    return s;
}

void NoFix(uint32_t, uint32_t, GnmFixData) {}

class GnmRefreshTest : public GnmSessionTest {
protected:
    void SetUp() override {
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        g_Now.store(100000);
        g_GnmClockTicks.store(FrozenClock);
        Spawn(a_GnmActiveState);
        RunOnGnm([] {
            g_UsrConfig.u32_ConfigMask |= k_RefreshMask;
            g_GnmNarFailureCount = 0;
        });
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }

    // A positioning periodic client session; the refresh looks at it as the request would.
    static void NavSession(uint32_t handle) {
        RunOnGnm([&] {
            GnmInstance* p = Gnm02_11ReqNewInstn();
            ASSERT_TRUE(p != nullptr && Gnm02_13AddNafParams(p, handle, nullptr));
            GnmNafRecord& n = *NafOf(p);
            n.u8_PosType = GNM_POS_TYPE_PERIODIC;
            n.u32_State = GNM_NAF_STATE_POSITIONING;
            Gnm19_13CheckStartNarInstance(&n);
        });
    }
    static Refresh Nar() {
        Refresh r;
        RunOnGnm([&] {
            for (const GnmInstance* p : g_GnmInstances.ap_Instances) {
                if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_NAR) continue;
                r.present = true;
                r.timer = p->u8_TimerHandle;
                r.record = *static_cast<const GnmNarRecord*>(p->p_Record);
            }
        });
        return r;
    }
    static uint8_t Failures() {
        uint8_t n = 0;
        RunOnGnm([&] { n = g_GnmNarFailureCount; });
        return n;
    }
    // The refresh timer expires now: its slot is freed as the timer service frees it, then the
    // handler runs.
    static void Expire() {
        RunOnGnm([] {
            const uint8_t slot = Gnm02_36GetNarInstn()->u8_TimerHandle;
            ASSERT_LT(slot, GNM_NUM_GENERAL_TIMERS);
            GnmGeneralTimer& t = g_GnmGeneralTimers[slot];
            AgpsFsmStopTimer(t.u32_TimerId);
            t.u8_Running = 0;
            t.p_Callback = nullptr;
            Gnm19_12HandleNarTimerExpiry(slot);
        });
    }
    static void Update(uint32_t handle, const GnmNavSolution& s) {
        RunOnGnm([&] { Gnm19_18HandleNarNavUpdate(NafOf(Gnm02_32GetInstnFromNafId(handle)), &s); });
    }
    // Assistance-status polls sent since the last call.
    static size_t Polls() {
        Settle();
        size_t n = 0;
        for (const SentFrame& f : Take()) n += f.mc == 'A' && f.mid == 's';
        return n;
    }
    static void Answer(const GnmAsstStatus& s) {
        Bytes record(sizeof s);
        memcpy(record.data(), &s, sizeof s);
        FromChip(ChipFrame('A', 'A', 0, record));
        Settle();
    }
    static void FromLsim(uint32_t id, void* p_Payload) {
        ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, id, p_Payload), 1u);
        Settle();
    }
    static void Confirm(uint32_t session, uint32_t result, uint32_t moType) {
        LsimGnmMoStartCnf* m =
            static_cast<LsimGnmMoStartCnf*>(PORTICO_CALLOC(1, sizeof(LsimGnmMoStartCnf)));
        m->v_SessionId = session;
        m->v_Result = result;
        m->v_MoType = moType;
        FromLsim(GNM_LSIM_MO_START_CNF, m);
    }
    static void CellChange() {
        FromLsim(LSIM_GNM_CELL_CHANGE_IND, PORTICO_CALLOC(1, sizeof(AgpsFsmMsgHdr)));
    }
    static size_t SentToLsim(uint32_t id) {
        Settle();
        EXPECT_TRUE(LsimCapture::Drain());
        return LsimCapture::Messages(id).size();
    }
    // One refresh round from the expiry of a full period: the poll, the chip's answer that
    // assistance is needed, and the MO request to LSIM; false when one of them is missing.
    bool Round() {
        g_Now.store(Nar().record.u32_CreationTick + GNM_NAR_MIN_DURATION_MS);
        const size_t before = SentToLsim(GNM_LSIM_MO_START_REQ);
        Expire();
        if (Polls() != 1) return false;
        Answer(Status(true));
        return SentToLsim(GNM_LSIM_MO_START_REQ) == before + 1 &&
               Nar().record.u32_MoState == GNM_MO_STATE_REQUESTED;
    }
    // Every timer duration the refresh has traced.
    std::vector<uint32_t> Durations() const {
        std::vector<uint32_t> out;
        for (const std::string& t : Texts()) {
            unsigned id = 0, d = 0;
            if (sscanf(t.c_str(), "NAR: Instantiated, TimerId:%u,Duration:%u", &id, &d) == 2 ||
                sscanf(t.c_str(), "NAR: Nav Update Re-triggered TimerId:%u,Duration:%u", &id, &d) ==
                    2)
                out.push_back(d);
        }
        return out;
    }

    void RestartAfterFiveFailures(bool refused);

    std::unique_ptr<LsimCapture> m_lsim;
};

// ---------------------------------------------------------------------------------------------
// Start

TEST_F(GnmRefreshTest, OneRefreshServesEveryNavigationSession) {
    NavSession(1);
    NavSession(2);
    const Refresh r = Nar();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(Count("NAR: Instantiated, TimerId:" + std::to_string(r.timer) +
                    ",Duration:" + std::to_string(Durations().at(0))),
              1u);
    EXPECT_EQ(Durations().size(), 1u) << "the second session finds the refresh running";
    EXPECT_EQ(r.record.u32_Active, uint32_t(GNM_NAR_STATE_WAITING));
    EXPECT_EQ(r.record.u32_CreationTick, 100000u);
    EXPECT_EQ(r.record.u32_LastTick, 100000u);
    EXPECT_LT(r.timer, GNM_NUM_GENERAL_TIMERS);
}

TEST_F(GnmRefreshTest, RefreshRunsOnlyWhereTheConfigurationAllowsUserPlaneMo) {
    const struct {
        uint32_t mask;
        bool runs;
    } cases[] = {
        {k_RefreshMask, true},
        {GNM_USR_CFG_UP | GNM_USR_CFG_MO, false},
        {GNM_USR_CFG_UP_PREFERRED | GNM_USR_CFG_MO, false},
        {GNM_USR_CFG_UP | GNM_USR_CFG_UP_PREFERRED, false},
    };
    uint32_t handle = 1;
    for (const auto& c : cases) {
        RunOnGnm([&] {
            Gnm02_25AbortNarSession();
            g_UsrConfig.u32_ConfigMask = GNM_USR_CFG_GNSS_ENABLED | c.mask;
        });
        NavSession(handle++);
        EXPECT_EQ(Nar().present, c.runs) << std::hex << c.mask;
    }
    // Other sessions than positioning periodic ones start none.
    RunOnGnm([] { Gnm02_25AbortNarSession(); });
    RunOnGnm([] {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        ASSERT_TRUE(Gnm02_13AddNafParams(p, 50, nullptr));
        NafOf(p)->u8_PosType = GNM_POS_TYPE_SINGLE;
        NafOf(p)->u32_State = GNM_NAF_STATE_POSITIONING;
        Gnm19_13CheckStartNarInstance(NafOf(p));
    });
    EXPECT_FALSE(Nar().present);
}

// ---------------------------------------------------------------------------------------------
// Timer

TEST_F(GnmRefreshTest, ExpiryPollsOnlyOnce1530000MsHavePassedAndAlwaysRearms) {
    NavSession(1);
    const struct {
        uint32_t elapsed;
        bool polls;
    } cases[] = {{1529999, false}, {1530000, true}};
    for (const auto& c : cases) {
        m_trace->clear();
        g_Now.store(100000 + c.elapsed);
        const uint8_t before = Nar().timer;
        Expire();
        EXPECT_EQ(Polls(), c.polls ? 1u : 0u) << c.elapsed;
        EXPECT_EQ(Count("NAR: Elapsed Time Criteria Not Met -NoFixCriteria Interruption."),
                  c.polls ? 0u : 1u)
            << c.elapsed;
        const Refresh r = Nar();
        EXPECT_LT(r.timer, GNM_NUM_GENERAL_TIMERS) << "re-armed after " << c.elapsed;
        EXPECT_EQ(r.timer, before) << "in the slot its expiry freed";
        EXPECT_EQ(Durations().size(), 1u) << c.elapsed;
        EXPECT_EQ(r.record.u32_Active,
                  uint32_t(c.polls ? GNM_NAR_STATE_REQUESTED : GNM_NAR_STATE_WAITING));
    }
}

TEST_F(GnmRefreshTest, DurationsStayWithin1530000And2070000Ms) {
    NavSession(1);
    for (int i = 0; i < 5; ++i) {
        g_Now.store(g_Now.load() + 600000);
        Expire();
    }
    const auto d = Durations();
    ASSERT_EQ(d.size(), 6u);
    for (uint32_t ms : d) {
        EXPECT_GE(ms, 1530000u);
        EXPECT_LE(ms, 2070000u);
    }
}

TEST_F(GnmRefreshTest, ExpiriesOfOtherSlotsOrWithoutRefreshChangeNothing) {
    RunOnGnm([] { Gnm19_12HandleNarTimerExpiry(3); });
    EXPECT_EQ(Count("NAR: Timer Expired but not active"), 1u);
    NavSession(1);
    const uint8_t slot = Nar().timer;
    RunOnGnm([&] { Gnm19_12HandleNarTimerExpiry(uint8_t(slot + 1)); });
    EXPECT_EQ(Count("NAR: Invalid Timer Id"), 1u);
    EXPECT_EQ(Nar().timer, slot);
    EXPECT_EQ(Polls(), 0u);
}

// Only network positioning sessions hold the poll back; one the network triggers does not.
struct NetworkSessionRow {
    const char* name;
    uint8_t sessionType;  // 0 positioning, 1 triggered
    uint8_t requestType;
    bool polls;
};

class GnmRefreshNetworkSessionTest : public GnmRefreshTest,
                                     public ::testing::WithParamInterface<NetworkSessionRow> {};

TEST_P(GnmRefreshNetworkSessionTest, HoldsThePollBackOnlyWhilePositioning) {
    const NetworkSessionRow& row = GetParam();
    NavSession(1);
    RunOnGnm([&] {
        uint8_t modify = 0;
        GnmInstance* p = Gnm02_12ReqAssistInstn(4, "test", row.sessionType, &modify);
        ASSERT_NE(p, nullptr);
        static_cast<GnmAssistRecord*>(p->p_Record)->u8_RequestType = row.requestType;
    });
    g_Now.store(100000 + GNM_NAR_MIN_DURATION_MS);
    Expire();
    EXPECT_EQ(Polls(), row.polls ? 1u : 0u);
    EXPECT_EQ(Nar().record.u32_Active,
              uint32_t(row.polls ? GNM_NAR_STATE_REQUESTED : GNM_NAR_STATE_WAITING));
    EXPECT_LT(Nar().timer, GNM_NUM_GENERAL_TIMERS);
}

INSTANTIATE_TEST_SUITE_P(Rows, GnmRefreshNetworkSessionTest,
                         ::testing::Values(NetworkSessionRow{"Positioning", 0, 0x14, false},
                                           NetworkSessionRow{"Triggered", 1, 0x04, true}),
                         [](const ::testing::TestParamInfo<NetworkSessionRow>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The MO request and its answers

TEST_F(GnmRefreshTest, MoRequestAsksForAssistanceOnlyAndOnlyWhenTheChipNeedsIt) {
    NavSession(1);
    const uint32_t id = Nar().record.u32_RefreshId;
    g_Now.store(100000 + GNM_NAR_MIN_DURATION_MS);
    Expire();
    ASSERT_EQ(Polls(), 1u);
    Answer(Status(false));
    EXPECT_EQ(SentToLsim(GNM_LSIM_MO_START_REQ), 0u);
    EXPECT_EQ(Failures(), 1u);
    EXPECT_EQ(Count("NAR: Unable to send MO START, FaiureCount:1"), 1u);

    ASSERT_TRUE(Round());
    const auto starts = LsimCapture::MoStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].sessionId, id);
    EXPECT_EQ(starts[0].blocks[0].v_UtcModel, 1u);
    const auto req = LsimCapture::Messages(GNM_LSIM_MO_START_REQ)[0].payload;
    GnmLsimMoStartReq m{};
    memcpy(reinterpret_cast<uint8_t*>(&m) + sizeof(AgpsFsmMsgHdr), req.data(), req.size());
    EXPECT_EQ(m.v_Flags, GNM_LSIM_MO_ASSIST);
    EXPECT_EQ(m.v_MoType, 0u);
    EXPECT_EQ(m.v_NumThirdParties, 0u);
    EXPECT_EQ(Nar().record.u32_CreationTick, g_Now.load()) << "the request tick moves";
    // The refresh's own external request, and the one an answer needing assistance brings.
    size_t ext = 0;
    for (const AidMsg& a : LsimCapture::Aids()) ext += a.msgId == GNM_LSIM_EXT_AID_REQ_IND;
    EXPECT_EQ(ext, 2u);
}

TEST_F(GnmRefreshTest, AnswersToTheMoRequestMoveTheRefreshAndCountFailures) {
    const struct {
        const char* name;
        uint32_t msg, result, moType;
        uint32_t moState, refreshState;
        uint8_t failures;
        bool stop;
    } cases[] = {
        {"accepted for assistance", GNM_LSIM_MO_START_CNF, 0, 0, 2, 2, 0, false},
        // A refused or unusable confirm ends the request: the refresh waits again.
        {"refused", GNM_LSIM_MO_START_CNF, 1, 0, 0, 1, 1, false},
        {"accepted for a location", GNM_LSIM_MO_START_CNF, 0, 1, 0, 1, 1, true},
        {"abort before the confirm", LSIM_GNM_MO_ABORT_IND, 0, 0, 0, 1, 1, false},
    };
    for (const auto& c : cases) {
        RunOnGnm([] {
            Gnm02_25AbortNarSession();
            g_GnmNarFailureCount = 0;
        });
        ASSERT_TRUE(LsimCapture::Drain());  // the stop of the last round's refresh
        LsimCapture::Clear();
        NavSession(1);
        ASSERT_TRUE(Round()) << c.name;
        const uint32_t id = Nar().record.u32_RefreshId;
        if (c.msg == GNM_LSIM_MO_START_CNF) {
            Confirm(id, c.result, c.moType);
        } else {
            LsimGnmMoAbortInd* m =
                static_cast<LsimGnmMoAbortInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmMoAbortInd)));
            m->v_SessionId = id;
            FromLsim(LSIM_GNM_MO_ABORT_IND, m);
        }
        const Refresh r = Nar();
        EXPECT_EQ(r.record.u32_MoState, c.moState) << c.name;
        EXPECT_EQ(r.record.u32_Active, c.refreshState) << c.name;
        EXPECT_EQ(Failures(), c.failures) << c.name;
        EXPECT_EQ(SentToLsim(GNM_LSIM_MO_STOP_IND), c.stop ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(Count("MO assist never requested : LSIM_GNM_MO_ABORT_IND"), 1u);
}

TEST_F(GnmRefreshTest, CompletionAndAbortOfAConfirmedRequestReturnTheRefreshToWaiting) {
    for (uint32_t msg : {LSIM_GNM_MO_COMPLETE_IND, LSIM_GNM_MO_ABORT_IND}) {
        RunOnGnm([] {
            Gnm02_25AbortNarSession();
            g_GnmNarFailureCount = 0;
        });
        NavSession(1);
        ASSERT_TRUE(Round());
        const uint32_t id = Nar().record.u32_RefreshId;
        Confirm(id, 0, 0);
        if (msg == LSIM_GNM_MO_COMPLETE_IND) {
            LsimGnmMoCompleteInd* m =
                static_cast<LsimGnmMoCompleteInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmMoCompleteInd)));
            m->v_SessionId = id;
            FromLsim(msg, m);
        } else {
            LsimGnmMoAbortInd* m =
                static_cast<LsimGnmMoAbortInd*>(PORTICO_CALLOC(1, sizeof(LsimGnmMoAbortInd)));
            m->v_SessionId = id;
            FromLsim(msg, m);
        }
        const Refresh r = Nar();
        EXPECT_EQ(r.record.u32_MoState, 0u) << std::hex << msg;
        EXPECT_EQ(r.record.u32_Active, uint32_t(GNM_NAR_STATE_WAITING)) << std::hex << msg;
        EXPECT_EQ(Failures(), msg == LSIM_GNM_MO_ABORT_IND ? 1u : 0u) << std::hex << msg;
    }
}

// ---------------------------------------------------------------------------------------------
// Failure count, cell change and the no-fix rule

TEST_F(GnmRefreshTest, FiveRefusalsRestTheRefreshUntilACellChange) {
    NavSession(1);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(Round()) << i;
        Confirm(Nar().record.u32_RefreshId, 1, 0);
        EXPECT_EQ(Failures(), uint8_t(i));
    }
    EXPECT_EQ(Count("NAR: MO Session failed. FailureCount:5"), 1u);
    // Resting: the expiry neither polls nor re-arms, a fix update without a fix does nothing.
    g_Now.store(Nar().record.u32_CreationTick + GNM_NAR_MAX_DURATION_MS);
    Expire();
    EXPECT_EQ(Polls(), 0u);
    EXPECT_EQ(Count("NAR: TimerExpiry --> Max Retries count within Cell reached."), 1u);
    EXPECT_EQ(Nar().timer, GNM_TIMER_NONE);
    Update(1, Solution(0, false));
    EXPECT_EQ(Count("NAR: NavUpdate --> Max Retries count within Cell reached."), 1u);
    EXPECT_EQ(Polls(), 0u);
    RunOnGnm([] { Gnm19_11HandleNarFlow(); });
    EXPECT_EQ(Count("NAR: Max Retries count within Cell reached."), 1u);
    EXPECT_EQ(Polls(), 0u);

    CellChange();
    EXPECT_EQ(Failures(), 0u);
    EXPECT_EQ(Count("NAR: Reset Failure Count due to Cell Change"), 1u);
}

// Five failures leave the refresh resting but waiting for its next round: a cell change and
// five minutes without a fix start the flow again.
void GnmRefreshTest::RestartAfterFiveFailures(bool refused) {
    {
        const uint32_t handle = 1;
        NavSession(handle);
        for (int i = 1; i <= 5; ++i) {
            if (refused) {
                ASSERT_TRUE(Round()) << i;
                Confirm(Nar().record.u32_RefreshId, 1, 0);
            } else {
                // The chip needs nothing: there is nothing to ask the network for.
                g_Now.store(g_Now.load() + GNM_NAR_MIN_DURATION_MS);
                Expire();
                ASSERT_EQ(Polls(), 1u) << i;
                Answer(Status(false));
            }
        }
        ASSERT_EQ(Failures(), 5u);
        EXPECT_EQ(Nar().record.u32_Active, uint32_t(GNM_NAR_STATE_WAITING));
        g_Now.store(g_Now.load() + GNM_NAR_MAX_DURATION_MS);
        Expire();  // resting: the timer stops
        ASSERT_EQ(Nar().timer, GNM_TIMER_NONE);
        CellChange();
        const uint32_t fixAt = g_Now.load() + 1000;
        g_Now.store(fixAt);
        Update(handle, Solution(0, true));
        EXPECT_EQ(Nar().record.u32_LastTick, fixAt);
        const struct {
            uint32_t after;
            uint8_t respStat;
            bool restarts;
        } cases[] = {
            {299999, 0, false},  // not yet
            {300000, 2, false},  // an invalid solution is not a missing fix
            {300000, 0, true},
        };
        for (const auto& c : cases) {
            g_Now.store(fixAt + c.after);
            Update(handle, Solution(c.respStat, false));
            EXPECT_EQ(Polls(), c.restarts ? 1u : 0u)
                << refused << " " << c.after << "/" << int(c.respStat);
            EXPECT_EQ(Nar().timer != GNM_TIMER_NONE, c.restarts) << refused << " " << c.after;
        }
        EXPECT_EQ(Nar().record.u32_Active, uint32_t(GNM_NAR_STATE_REQUESTED));
        // While the chip is asked, missing fixes ask nothing more.
        Update(handle, Solution(0, false));
        EXPECT_EQ(Polls(), 0u);
    }
}

TEST_F(GnmRefreshTest, CellChangeAnd300000MsWithoutAFixRestartTheFlowAfterRefusals) {
    RestartAfterFiveFailures(true);
}

TEST_F(GnmRefreshTest, CellChangeAnd300000MsWithoutAFixRestartTheFlowAfterNothingToAsk) {
    RestartAfterFiveFailures(false);
}

TEST_F(GnmRefreshTest, CellChangeIsServedInIdleActiveAndReset) {
    for (const AgpsFsmStateRow* state : {a_GnmIdleState, a_GnmResetState}) {
        Stop();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        Spawn(state);
        RunOnGnm([] { g_GnmNarFailureCount = 7; });
        CellChange();
        EXPECT_EQ(Failures(), 0u);
    }
}

TEST_F(GnmRefreshTest, FixUpdateWithoutRefreshTriesToStartOne) {
    RunOnGnm([] {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        ASSERT_TRUE(Gnm02_13AddNafParams(p, 1, nullptr));
        NafOf(p)->u8_PosType = GNM_POS_TYPE_PERIODIC;
        NafOf(p)->u32_State = GNM_NAF_STATE_POSITIONING;
    });
    Update(1, Solution(0, true));
    EXPECT_EQ(Count("NAR: NavUpdate received, but NAR not active"), 1u);
    EXPECT_TRUE(Nar().present);
}

// ---------------------------------------------------------------------------------------------
// Stop

TEST_F(GnmRefreshTest, LastNavigationSessionStopsTheRefreshAndClosesAnOpenRequest) {
    for (uint32_t moState : {0u, 1u, 2u}) {
        LsimCapture::Clear();
        NavSession(1);
        NavSession(2);
        RunOnGnm([&] {
            static_cast<GnmNarRecord*>(Gnm02_36GetNarInstn()->p_Record)->u32_MoState = moState;
            g_GnmNarFailureCount = 3;
            Gnm02_23RemoveNafSession(Gnm02_32GetInstnFromNafId(1));
        });
        EXPECT_TRUE(Nar().present) << "another navigation session remains";
        EXPECT_EQ(Count("NAR: Stop Criteria Not Met. Nav Session Count:2"), 1u);
        RunOnGnm([] { Gnm02_23RemoveNafSession(Gnm02_32GetInstnFromNafId(2)); });
        EXPECT_FALSE(Nar().present) << moState;
        EXPECT_EQ(Failures(), 0u);
        EXPECT_EQ(SentToLsim(GNM_LSIM_MO_STOP_IND), moState != 0 ? 1u : 0u) << moState;
        m_trace->clear();
        RunOnGnm([] {
            for (GnmInstance* p : g_GnmInstances.ap_Instances)
                if (p != nullptr) Gnm02_21DeleteInstn(p);
        });
    }
}

// A running periodic request replaced on its handle ends the refresh when no navigation session
// is left; a new periodic request keeps it. Without a refresh the stop of the last request
// takes GNM back to Idle.
TEST_F(GnmRefreshTest, ReplacingTheLastPeriodicRequestStopsTheRefresh) {
    const struct {
        const char* what;
        bool periodic;       // the new request
        bool otherSession;   // a second navigation session runs on another handle
        bool refreshAfter;
    } cases[] = {
        {"by a single shot", false, false, false},
        {"by a periodic request", true, false, true},
        {"by a single shot beside another periodic session", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace->clear();
        ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
        ASSERT_EQ(Gnm_RegisterPeriodicFix(5, NoFix, 1, 0, 1000), 0u);
        if (c.otherSession) {
            ASSERT_EQ(Gnm_ServiceStartReq(6, nullptr), 0u);
            ASSERT_EQ(Gnm_RegisterPeriodicFix(6, NoFix, 1, 0, 1000), 0u);
        }
        ASSERT_TRUE(Nar().present);
        const uint32_t replaced = c.periodic
                                      ? Gnm_RegisterPeriodicFix(5, NoFix, 1, 0, 2000)
                                      : Gnm_RegisterSingleShotFix(5, NoFix, 1, 0, 30000, 0, 0, 0);
        ASSERT_EQ(replaced, 0u);
        EXPECT_EQ(Nar().present, c.refreshAfter);
        EXPECT_EQ(Count("NAR: Destroyed"), c.refreshAfter ? 0u : 1u);
        EXPECT_EQ(Durations().size(), 1u) << "no refresh is made anew";
        EXPECT_EQ(Gnm_ServiceStopReq(5), 0u);
        if (c.otherSession) {
            EXPECT_EQ(Gnm_ServiceStopReq(6), 0u);
        }
        EXPECT_EQ(State(), a_GnmIdleState);
        Chip();
    }
}

// The refresh's MO requests carry an id that no client handle can take: a client whose handle is
// the refresh's instance id gets LSIM's answer to its own request, and the refresh gets its own.
TEST_F(GnmRefreshTest, MoAnswersReachTheSessionThatAskedWhenAHandleIsTheRefreshsInstanceId) {
    NavSession(1);
    uint16_t refreshInstance = 0;
    RunOnGnm([&] { refreshInstance = Gnm02_36GetNarInstn()->u16_InstanceId; });
    NavSession(refreshInstance);
    const uint32_t client = refreshInstance;
    RunOnGnm([&] {
        GnmInstance* p = Gnm02_32GetInstnFromNafId(client);
        NafOf(p)->u8_MoAllowed = 1;
        NafOf(p)->u8_MoRepeatAllowed = 1;
        const GnmAsstStatus s = Status(true);
        Gnm05_50NafHandleAssistStatus(p, &s);
        EXPECT_EQ(NafOf(p)->u32_TrigState, uint32_t(GNM_MO_STATE_REQUESTED));
    });
    ASSERT_TRUE(Round());
    const auto starts = LsimCapture::MoStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].sessionId, client);
    const uint32_t refresh = starts[1].sessionId;
    EXPECT_NE(refresh, client);
    EXPECT_EQ(refresh, Nar().record.u32_RefreshId);
    // A client handle in the refresh's range is refused at its service start.
    EXPECT_EQ(Gnm_ServiceStartReq(refresh, nullptr), uint32_t(GNM_STATUS_INVALID_HANDLE));

    const auto clientMoState = [&] {
        uint32_t st = 99;
        RunOnGnm([&] { st = NafOf(Gnm02_32GetInstnFromNafId(client))->u32_TrigState; });
        return st;
    };
    Confirm(client, 1, 0);  // LSIM refuses the client's request
    EXPECT_EQ(clientMoState(), uint32_t(GNM_MO_STATE_NONE));
    EXPECT_EQ(Nar().record.u32_MoState, uint32_t(GNM_MO_STATE_REQUESTED));
    EXPECT_EQ(Failures(), 0u);
    Confirm(refresh, 1, 0);  // and the refresh's
    EXPECT_EQ(Nar().record.u32_MoState, uint32_t(GNM_MO_STATE_NONE));
    EXPECT_EQ(Failures(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Elapsed time

TEST_F(GnmRefreshTest, ElapsedTimeCriteria) {
    const struct {
        uint32_t start, limit, delta, now;
        uint8_t met;
    } cases[] = {
        {1000, 5000, 5000, 900000, 0},  // a delta not below the limit
        {1000, 5000, 6000, 900000, 0},  {1000, 5000, 1000, 4999, 0},
        {1000, 5000, 1000, 5000, 1},     // 4000 ms = limit - delta
        {0xFFFFF000u, 5000, 0, 904, 1},  // across the clock's wrap: 5000 ms
        {1000, 5000, 0, 0, 0},           // the clock cannot be read
    };
    for (const auto& c : cases) {
        g_Now.store(c.now);
        uint8_t met = 9;
        RunOnGnm([&] { met = Gnm19_06ElapsedTimeCriteriaMet(c.start, c.limit, c.delta); });
        EXPECT_EQ(met, c.met) << c.start << " " << c.limit << " " << c.delta << " " << c.now;
    }
    EXPECT_EQ(Count("NAR: Delta > Limit"), 2u);
    EXPECT_EQ(Count("NAR: Could not get Elapsed Time"), 1u);
}

}  // namespace
}  // namespace gnmtest
