// Frequency aiding: the checks of a client's clock-calibration result, and GNM's requests going
// to the client on the first active SIM, retried on the other SIMs, always answered to GNM.
// LSIM's handlers run on the test's thread beside a scripted GNM; the client's requests are
// recorded as it receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LsimScriptedPeers.h"
#include "LsimTraces.h"
#include "lsim01main.h"
#include "lsim06clkcal.h"
#include "lsim17siminfo.h"

namespace {

using lsimtest::Handle;

// {SIM id, start} of each request the client got.
std::vector<std::pair<uint8_t, uint8_t>> g_Requests;

void FaClient(uint32_t event, uint32_t length, void* p_Data) {
    ASSERT_EQ(0u, event);
    ASSERT_EQ(12u, length);
    GnsFaReqMsg m;
    memcpy(&m, p_Data, sizeof m);
    g_Requests.push_back({m.v_SimId, m.v_Start});
}

const std::vector<lsimtest::PayloadSize> kSizes = {
    {LSIM_GNM_CLOCK_CAL_IND, sizeof(LsimGnmClockCalInd)},
    {GNS_LSIM_CLOCK_CAL_IND, sizeof(GnsLsimClockCalInd)},
};

GnsFaClockCalResult Result(uint8_t state, uint8_t lock = 0, int32_t freq = 26000000,
                           uint32_t rms = 50) {
    GnsFaClockCalResult r{};
    r.v_ClockState = state;
    r.v_FreqLockStatus = lock;
    r.v_RmsErrPpb = rms;
    r.v_FrequencyHz = freq;
    return r;
}

class ClockCal : public ::testing::Test {
protected:
    void SetUp() override {
        g_Requests.clear();
        lsim6_00InitFa();
        lsim17_00SimInfoInit();
        GNS_FaInitialize(FaClient);
        ASSERT_TRUE(peers.spawned());
    }
    void TearDown() override {
        peers.drain();
        GNS_FaInitialize(nullptr);
        lsim6_00InitFa();
        lsim17_00SimInfoInit();
    }
    static void ActiveSims(std::vector<uint8_t> ids) {
        ids.resize(LSIM_NUM_SIMS, 255);
        memcpy(g_SimInfoDB.a_ActiveSimIds, ids.data(), LSIM_NUM_SIMS);
        g_SimInfoDB.v_InfoReceived = 1;
    }
    static void Request(uint32_t start) {
        GnmLsimClockCalReq m{};
        m.v_Request = start;
        Handle(lsim6_01HandleClockCalReq, GNM_LSIM_CLOCK_CAL_REQ, m);
    }
    static void Answer(const GnsFaClockCalResult& r, uint8_t simId) {
        GnsLsimClockCalInd m{};
        m.result = r;
        m.v_SimId = simId;
        Handle(lsim6_02HandleClockCalInd, GNS_LSIM_CLOCK_CAL_IND, m);
    }
    // The clock states GNM got.
    std::vector<uint8_t> GnmStates() {
        std::vector<uint8_t> out;
        for (const auto& p : peers.toGnm())
            if (p.id == LSIM_GNM_CLOCK_CAL_IND) out.push_back(p.as<LsimGnmClockCalInd>().v_State);
        return out;
    }

    lsimtest::LsimTraces traces;
    lsimtest::ScriptedPeers peers{kSizes};
};

TEST_F(ClockCal, ResultChecksInTheirOrder) {
    struct Case {
        GnsFaClockCalResult r;
        const char* refusal;  // null: posted
    } const cases[] = {
        {Result(4), "GNS_FaClockCalInd:Invalid Status [4]"},
        {Result(254), "GNS_FaClockCalInd:Invalid Status [254]"},
        {Result(255, 2), "GNS_FaClockCalInd:Invalid FreqLockStatus [2]"},
        {Result(3, 0, -1), "GNS_FaClockCalInd:Unexpected Frequency [-1] for  Status[3]"},
        {Result(3, 2, -1), "GNS_FaClockCalInd:Unexpected Frequency [-1] for  Status[3]"},
        {Result(0, 2), "GNS_FaClockCalInd:Invalid FreqLockStatus [2]"},
        {Result(0, 1, 99), "GNS_FaClockCalInd:Frequency Out Of Range[99]"},
        {Result(0, 1, 50000001), "GNS_FaClockCalInd:Frequency Out Of Range[50000001]"},
        {Result(0, 0, -2), "GNS_FaClockCalInd:Frequency Out Of Range[-2]"},
        {Result(0, 1, 100), nullptr},
        {Result(3, 0, 50000000), nullptr},
        {Result(2, 0, -1), nullptr},
        {Result(255, 1, -1), nullptr},
    };
    size_t posted = 0;
    for (const Case& c : cases) {
        traces.clear();
        GNS_FaClockCalInd(&c.r, 6);
        if (c.refusal != nullptr) {
            EXPECT_EQ(std::vector<std::string>{c.refusal}, traces.texts(LBS_OSA_TRACE_MOD_LSIM));
        } else {
            ++posted;
        }
    }
    GNS_FaClockCalInd(nullptr, 6);
    EXPECT_TRUE(traces.lsim("GNS_FaClockCalInd:Invalid Input Data"));
    GNS_FaInitialize(nullptr);
    const GnsFaClockCalResult ok = Result(0);
    GNS_FaClockCalInd(&ok, 6);
    EXPECT_TRUE(traces.lsim("GNS_FaClockCalInd:FA Functionality Not Registered"));

    const auto lsim = peers.toLsim();
    ASSERT_EQ(posted, lsim.size());
    const auto m = lsim[0].as<GnsLsimClockCalInd>();
    EXPECT_EQ(GNS_LSIM_CLOCK_CAL_IND, lsim[0].id);
    EXPECT_EQ(1u, m.result.v_FreqLockStatus);
    EXPECT_EQ(100, m.result.v_FrequencyHz);
    EXPECT_EQ(6u, m.v_SimId);
}

TEST_F(ClockCal, AFailedSimIsRetriedOnTheNextThenTheFailureReachesGnm) {
    ActiveSims({3, 5});
    Request(1);
    Answer(Result(1), 3);
    EXPECT_TRUE(
        traces.lsim("lsim6_02HandleClockCalInd: Retry clk calib on different SIM ongoing!"));
    Answer(Result(1), 5);
    EXPECT_TRUE(traces.lsim("lsim6_03HandleClockCalStartRetry: No Valid SIM available to retry!"));
    EXPECT_EQ((std::vector<std::pair<uint8_t, uint8_t>>{{3, 1}, {5, 1}}), g_Requests);
    EXPECT_EQ(std::vector<uint8_t>{1}, GnmStates());
    EXPECT_EQ(uint32_t(LSIM_FA_IDLE), g_FaState);
    EXPECT_EQ(LSIM_SIM_ID_NONE, g_FaSimId);
    for (uint8_t used : g_UsedSimIdList) EXPECT_EQ(255u, used) << "the failed-SIM list is emptied";
}

TEST_F(ClockCal, ASuccessIsPassedOnWholeAndItsSimServesTheStop) {
    ActiveSims({255, 2});
    Request(1);
    Answer(Result(0, 1, 19200000, 65537), 2);
    Request(0);
    EXPECT_EQ((std::vector<std::pair<uint8_t, uint8_t>>{{2, 1}, {2, 0}}), g_Requests);
    const auto gnm = peers.toGnm();
    ASSERT_EQ(1u, gnm.size());
    const auto ind = gnm[0].as<LsimGnmClockCalInd>();
    EXPECT_EQ(0u, ind.v_State);
    EXPECT_EQ(1u, ind.v_LockStatus);
    EXPECT_EQ(65537u, ind.v_RmsErrPpb) << "GNM judges the error, unclipped";
    EXPECT_EQ(19200000u, ind.v_FrequencyHz);
}

TEST_F(ClockCal, GnmIsAlwaysAnswered) {
    struct Case {
        const char* what;
        std::vector<uint8_t> sims;
        bool client;
        std::vector<uint32_t> requests;
        std::vector<uint8_t> states;
        const char* trace;
    } const cases[] = {
        {"start without a SIM",
         {},
         true,
         {1},
         {2},
         "lsim6_01HandleClockCalReq: Request Not sent. No valid SIM Id!"},
        {"start without a client",
         {1},
         false,
         {1},
         {2},
         "GNS_ExecuteFaCallback:FA Functionality Not Registered"},
        {"second start",
         {1},
         true,
         {1, 1},
         {255},
         "lsim6_01HandleClockCalReq: FA Start req received in invalid state[1]!"},
        {"stop while idle",
         {1},
         true,
         {0},
         {2},
         "lsim6_01HandleClockCalReq: Invalid FA Sim Id, may be FA not active!"},
        {"stop while out",
         {1},
         true,
         {1, 0},
         {},
         "lsim6_01HandleClockCalReq: Stopping any Ongoing Retrying Request!"},
    };
    peers.drain();
    for (const Case& c : cases) {
        lsimtest::ScriptedPeers gnm{kSizes};
        ASSERT_TRUE(gnm.spawned());
        traces.clear();
        lsim6_00InitFa();
        ActiveSims(c.sims);
        GNS_FaInitialize(c.client ? FaClient : nullptr);
        for (uint32_t r : c.requests) Request(r);
        std::vector<uint8_t> states;
        for (const auto& p : gnm.toGnm()) states.push_back(p.as<LsimGnmClockCalInd>().v_State);
        EXPECT_EQ(c.states, states) << c.what;
        EXPECT_TRUE(traces.lsim(c.trace)) << c.what;
        EXPECT_EQ(uint32_t(LSIM_FA_IDLE), g_FaState) << c.what;
    }
    // The stop while a start was out went to the client for the pending SIM.
    EXPECT_EQ((std::pair<uint8_t, uint8_t>{1, 0}), g_Requests.back());
}

}  // namespace
