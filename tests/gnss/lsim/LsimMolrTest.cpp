// Mobile-originated location requests: GNM's MO start and other-party retrieval are refused at
// once and their blocks freed; the modem's answers, its aborts, GNM's stops and the closing work
// on the MO-LR table, which only a test fills here. LSIM's handlers run on the test's thread
// beside a scripted GNM; the control-plane client's events are recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "LsimScriptedPeers.h"
#include "LsimTraces.h"
#include "lsim01main.h"
#include "lsim04cp.h"
#include "lsim17siminfo.h"
#include "lsim20molr.h"

namespace {

using lsimtest::Handle;
using lsimtest::Posted;

// E_gnsCP_MOSTOP_IND as the client sees it: handle, stop flag, MO type, SIM id.
struct MoStop {
    uint32_t handle, stopFlag, moType;
    uint8_t simId;
    bool operator==(const MoStop& o) const {
        return handle == o.handle && stopFlag == o.stopFlag && moType == o.moType &&
               simId == o.simId;
    }
};
std::vector<MoStop> g_Stops;
std::vector<uint32_t> g_OtherEvents;

void CpClient(uint32_t event, uint32_t length, void* p_Data) {
    if (event != E_gnsCP_MOSTOP_IND || length != 16) {
        g_OtherEvents.push_back(event);
        return;
    }
    MoStop s{};
    memcpy(&s, p_Data, 12);
    s.simId = static_cast<uint8_t*>(p_Data)[12];
    g_Stops.push_back(s);
}

const std::vector<lsimtest::PayloadSize> kSizes = {
    {GNM_LSIM_MO_START_CNF, sizeof(LsimGnmMoStartCnf)},
    {GNM_LSIM_RETRIVE_TPLOC_CNF, sizeof(LsimGnmTplocCnf)},
    {LSIM_GNM_MO_COMPLETE_IND, sizeof(LsimGnmMoCompleteInd)},
    {LSIM_GNM_MO_ABORT_IND, sizeof(LsimGnmMoAbortInd)},
    {GNS_LSIM_MOLR_RSP_IND, sizeof(GnsLsimMolrRspInd)},
    {GNS_LSIM_MOLR_ABORT_IND, sizeof(GnsLsimMolrAbortInd)},
};

class Molr : public ::testing::Test {
protected:
    void SetUp() override {
        g_Stops.clear();
        g_OtherEvents.clear();
        lsim20_07InitCpMo();
        lsim17_00SimInfoInit();
        GNS_CpInitialize(CpClient);
        ASSERT_TRUE(peers.spawned());
    }
    void TearDown() override {
        peers.drain();
        GNS_CpInitialize(nullptr);
        lsim20_07InitCpMo();
        EXPECT_TRUE(g_OtherEvents.empty());
    }
    static void AddSession(size_t slot, int32_t type, int32_t handle, uint8_t simId) {
        vs_Lsimsm_CpMo[slot] = LsimCpMoSession{type, handle, simId};
    }
    static int FreeSessions() {
        int n = 0;
        for (const LsimCpMoSession& s : vs_Lsimsm_CpMo)
            n += s.v_MoType == LSIM_CPMO_FREE_TYPE && s.v_Handle == LSIM_CPMO_FREE_HANDLE;
        return n;
    }
    static void Respond(uint32_t handle, const GadPosition& pos, uint8_t simId) {
        GnsLsimMolrRspInd m{};
        m.v_Handle = handle;
        m.position = pos;
        m.v_SimId = simId;
        Handle(lsim20_12HandleMolrRspInd, GNS_LSIM_MOLR_RSP_IND, m);
    }
    static void Abort(uint32_t handle, uint32_t reason, uint32_t type, uint8_t simId) {
        GnsLsimMolrAbortInd m{};
        m.v_Handle = handle;
        m.v_Reason = reason;
        m.v_MoType = type;
        m.v_SimId = simId;
        Handle(lsim20_14HandleMolrAbortInd, GNS_LSIM_MOLR_ABORT_IND, m);
    }
    static void Stop(uint32_t handle) {
        GnmLsimSessionMsg m{};
        m.v_SessionId = handle;
        Handle(lsim20_32HandleMolrStopInd, GNM_LSIM_MO_STOP_IND, m);
    }

    lsimtest::LsimTraces traces;
    lsimtest::ScriptedPeers peers{kSizes};
};

template <typename T>
T* Block() {
    return static_cast<T*>(calloc(1, sizeof(T)));
}

TEST_F(Molr, AStartIsAnsweredWithResultOneAndItsBlocksAreFreed) {
    GnmLsimMoStartReq req{};
    req.v_SessionId = 17;
    req.v_Flags = GNM_LSIM_MO_ASSIST;
    req.v_MoType = 2;
    req.aidReq.p_Flags = Block<uint8_t>();
    req.aidReq.p_Gps = Block<GnssAidRequest>();
    req.aidReq.p_Glonass = Block<GnssAidRequest>();
    req.aidReq.p_Qzss = Block<GnssAidRequest>();
    req.aidReq.p_Sbas = Block<GnssAidRequest>();
    req.aidReq.p_Beidou = Block<GnssAidRequest>();
    Handle(lsim20_31HandleMoStartInd, GNM_LSIM_MO_START_REQ, req);

    // Freed and cleared (the sanitizer build reports a block left behind).
    EXPECT_EQ(nullptr, req.aidReq.p_Flags);
    EXPECT_EQ(nullptr, req.aidReq.p_Beidou);
    EXPECT_TRUE(
        traces.lsim("lsim20_31HandleMoStartInd: Control Plane and/or SUPL sessions are not "
                    "supported"));
    const auto gnm = peers.toGnm();
    ASSERT_EQ(1u, gnm.size());
    ASSERT_EQ(GNM_LSIM_MO_START_CNF, gnm[0].id);
    const auto cnf = gnm[0].as<LsimGnmMoStartCnf>();
    EXPECT_EQ(17u, cnf.v_SessionId);
    EXPECT_EQ(1u, cnf.v_Result);
    EXPECT_EQ(0u, cnf.v_MoType);
    EXPECT_EQ(int(LSIM_NUM_CPMO_SESSIONS), FreeSessions()) << "no session is made";
}

TEST_F(Molr, ARetrievalIsAnsweredWithResultThreeAndNotesMissingSimInformation) {
    GnmLsimTplocReq req{};
    req.v_SessionId = 9;
    req.p_Texts = Block<GnmLsimClientTexts>();
    Handle(lsim20_21RetriveTpLocReq, GNM_LSIM_RETRIVE_TPLOC_REQ, req);
    EXPECT_EQ(nullptr, req.p_Texts);
    EXPECT_TRUE(traces.lsim("-lsim20_21RetriveTpLocReq: SIM Info Not Available"));
    EXPECT_TRUE(traces.lsim("lsim20_21RetriveTpLocReq: SUPL v2.0 Not supported"));
    const auto gnm = peers.toGnm();
    ASSERT_EQ(1u, gnm.size());
    ASSERT_EQ(GNM_LSIM_RETRIVE_TPLOC_CNF, gnm[0].id);
    EXPECT_EQ(9u, gnm[0].as<LsimGnmTplocCnf>().v_SessionId);
    EXPECT_EQ(3u, gnm[0].as<LsimGnmTplocCnf>().v_Result);
}

TEST_F(Molr, AbortChecksRefuseTheTypeFirstThenTheReason) {
    struct Case {
        uint32_t reason, type;
        const char* refusal;  // null: posted
    } const cases[] = {
        {5, 3, "GNS_CpMoAbort: Unsupported MoType 3"},
        {5, 1, "GNS_CpMoAbort: Unsupported Error Reason 5"},
        {1, 2, nullptr},
        {0, 0, nullptr},
    };
    int posted = 0;
    for (const Case& c : cases) {
        traces.clear();
        GNS_CpMoAbort(4, c.reason, c.type, 1);
        if (c.refusal != nullptr) {
            EXPECT_TRUE(traces.lsim(c.refusal)) << c.type << "/" << c.reason;
            EXPECT_EQ(1u, traces.texts(LBS_OSA_TRACE_MOD_LSIM).size()) << "only one refusal";
        } else {
            ++posted;
        }
    }
    const auto lsim = peers.toLsim();
    ASSERT_EQ(size_t(posted), lsim.size());
    const auto m = lsim[0].as<GnsLsimMolrAbortInd>();
    EXPECT_EQ(GNS_LSIM_MOLR_ABORT_IND, lsim[0].id);
    EXPECT_EQ(4u, m.v_Handle);
    EXPECT_EQ(1u, m.v_Reason);
    EXPECT_EQ(2u, m.v_MoType);
    EXPECT_EQ(1u, m.v_SimId);
}

TEST_F(Molr, AResponseWithoutASessionOnlyTraces) {
    GadPosition pos{};
    GNS_CpMoResp(4, nullptr, 0);  // ignored without a trace
    GNS_CpMoResp(4, &pos, 0);
    const auto posted = peers.toLsim();
    ASSERT_EQ(1u, posted.size());
    GnsLsimMolrRspInd m = posted[0].as<GnsLsimMolrRspInd>();
    lsimtest::ScriptedPeers gnm{kSizes};
    ASSERT_TRUE(gnm.spawned());
    traces.clear();
    Handle(lsim20_12HandleMolrRspInd, GNS_LSIM_MOLR_RSP_IND, m);
    EXPECT_TRUE(traces.lsim("lsim20_12HandleMolrRspInd:Invalid Session Id"));
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_TRUE(gnm.toGnm().empty());
}

TEST_F(Molr, AResponseReachesGnmWithItsWordsNarrowedAndStopsTheSession) {
    AddSession(2, 1, 40, 3);
    struct Case {
        uint32_t latIn, latOut;
        uint32_t lonIn, lonOut;
    } const cases[] = {
        {0x00FFFFFFu, 0x007FFFFFu, 0x00800001u, 0xFF800001u},
        {0x12345678u, 0x00345678u, 0xFF123456u, 0x00123456u},
        {0x00000001u, 0x00000001u, 0x7FFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        AddSession(2, 1, 40, 3);
        GadPosition pos{};
        pos.v_Latitude = c.latIn;
        pos.v_Longitude = int32_t(c.lonIn);
        pos.v_Confidence = 68;
        Respond(40, pos, 3);
    }
    const auto gnm = peers.toGnm();
    ASSERT_EQ(3u, gnm.size());
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(LSIM_GNM_MO_COMPLETE_IND, gnm[i].id);
        const auto done = gnm[i].as<LsimGnmMoCompleteInd>();
        EXPECT_EQ(40u, done.v_SessionId);
        EXPECT_EQ(cases[i].latOut, done.position.v_Latitude) << i;
        EXPECT_EQ(cases[i].lonOut, uint32_t(done.position.v_Longitude)) << i;
        EXPECT_EQ(68u, done.position.v_Confidence);
        EXPECT_EQ(0u, done.dateTime.v_Year);
    }
    const MoStop stop{40, 0, 1, 3};
    EXPECT_EQ(std::vector<MoStop>(3, stop), g_Stops);
    EXPECT_EQ(int(LSIM_NUM_CPMO_SESSIONS), FreeSessions());
}

TEST_F(Molr, AResponseRefusesAnotherSimOrAnInvalidType) {
    AddSession(0, 1, 40, 3);
    AddSession(1, 7, 41, 3);
    Respond(40, GadPosition{}, 2);
    EXPECT_TRUE(traces.lsim("lsim20_12HandleMolrRspInd:Invalid Sim Id"));
    Respond(41, GadPosition{}, 3);
    EXPECT_TRUE(traces.lsim("lsim20_12HandleMolrRspInd:Invalid SessionType"));
    EXPECT_TRUE(peers.toGnm().empty());
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_EQ(int(LSIM_NUM_CPMO_SESSIONS) - 2, FreeSessions());
}

TEST_F(Molr, AnAbortEndsTheSessionAtGnmWithoutAStopToTheModem) {
    AddSession(0, 0, 50, 1);
    AddSession(1, 2, 51, 1);
    AddSession(2, 1, 52, 1);
    Abort(50, 0, 0, 1);  // reason and type 0: completed without a position
    Abort(51, 1, 2, 1);
    Abort(52, 1, 1, 0);  // another SIM: nothing happens
    const auto gnm = peers.toGnm();
    ASSERT_EQ(2u, gnm.size());
    ASSERT_EQ(LSIM_GNM_MO_COMPLETE_IND, gnm[0].id);
    EXPECT_EQ(50u, gnm[0].as<LsimGnmMoCompleteInd>().v_SessionId);
    EXPECT_EQ(1u, gnm[0].as<LsimGnmMoCompleteInd>().position.v_NoPosition);
    ASSERT_EQ(LSIM_GNM_MO_ABORT_IND, gnm[1].id);
    EXPECT_EQ(51u, gnm[1].as<LsimGnmMoAbortInd>().v_SessionId);
    EXPECT_EQ(1u, gnm[1].as<LsimGnmMoAbortInd>().v_Reason);
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_EQ(int(LSIM_NUM_CPMO_SESSIONS) - 1, FreeSessions());
}

TEST_F(Molr, GnmsStopTellsTheModemOnly) {
    Stop(60);
    EXPECT_TRUE(traces.lsim("lsim20_32HandleMolrStopInd: MO Session not found!!!"));
    EXPECT_TRUE(traces.lsim("lsim20_32HandleMolrStopInd:Invalid/Unexpected SessionType"));
    AddSession(3, 2, 60, 2);
    Stop(60);
    EXPECT_TRUE(traces.lsim("-lsim20_32HandleMolrStopInd: Closed CP Session"));
    EXPECT_EQ(std::vector<MoStop>{(MoStop{60, 1, 2, 2})}, g_Stops);
    EXPECT_TRUE(peers.toGnm().empty());
    EXPECT_EQ(int(LSIM_NUM_CPMO_SESSIONS), FreeSessions());
}

TEST_F(Molr, ClosingAbortsEveryValidSessionAndSkipsAnInvalidOne) {
    AddSession(0, 0, 70, 0);
    AddSession(1, 9, 71, 0);
    AddSession(4, 2, 72, 1);
    lsim20_13CloseCpMoSessions();
    EXPECT_TRUE(traces.lsim("Invalid SessionType"));
    const auto gnm = peers.toGnm();
    ASSERT_EQ(2u, gnm.size());
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(LSIM_GNM_MO_ABORT_IND, gnm[i].id) << "reason 1 aborts also a type 0 session";
        EXPECT_EQ(1u, gnm[i].as<LsimGnmMoAbortInd>().v_Reason);
    }
    EXPECT_EQ(70u, gnm[0].as<LsimGnmMoAbortInd>().v_SessionId);
    EXPECT_EQ(72u, gnm[1].as<LsimGnmMoAbortInd>().v_SessionId);
    EXPECT_EQ((std::vector<MoStop>{{70, 1, 0, 0}, {72, 1, 2, 1}}), g_Stops);
    EXPECT_EQ(int(LSIM_NUM_CPMO_SESSIONS) - 1, FreeSessions());
}

}  // namespace
