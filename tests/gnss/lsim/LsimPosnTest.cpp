// Network positioning requests: the checks of a request at their boundaries, the session start,
// GNM's replies, the abort, the aid-request filter and the client events, with a scripted GNM at
// 0x80 (and a scripted module in LSIM's place that takes what the calls post); the control-plane
// calls and the closing of control-plane sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "LsimTraces.h"
#include "LsimWithScriptedGnm.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04asst.h"
#include "lsim04cp.h"
#include "lsim04posn.h"
#include "lsim05notif.h"
#include "lsim09posp.h"
#include "lsim11sessions.h"
#include "lsim13config.h"

namespace {

constexpr uint8_t kGnm = 0x80;
constexpr size_t kBlock = 165184;

struct Seen {
    uint32_t id;
    std::vector<uint8_t> payload;
    template <typename T>
    T as() const {
        T t{};
        memcpy(&t, payload.data(), std::min(sizeof t, payload.size()));
        return t;
    }
};

// An event as the control-plane client saw it during the call.
struct Event {
    uint32_t event;
    uint32_t length;
    std::vector<uint8_t> data;  // the first `length` bytes
    bool restZero;              // the rest of the 165184-byte block
    AidRequest aid;             // for an aid request: the pointers, and copies of what they held
    std::vector<uint8_t> flags;
    GnssAidRequest gps, glonass;
    bool hasGps = false, hasGlonass = false, hasBeidou = false;
    uint32_t word(size_t i) const {
        uint32_t w;
        memcpy(&w, data.data() + i * 4, 4);
        return w;
    }
};

std::mutex g_Mu;
std::vector<Seen>* g_Seen = nullptr;
std::vector<Event> g_Events;

void Record(uint32_t id, const void* p, size_t size) {
    std::lock_guard<std::mutex> lock(g_Mu);
    if (g_Seen == nullptr || p == nullptr) return;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    g_Seen->push_back(Seen{id, std::vector<uint8_t>(b, b + size)});
}

size_t SizeOf(uint32_t id) {
    switch (id) {
        case LSIM_GNM_POSN_START_MSB_GNSS_REQ:
        case LSIM_GNM_POSN_START_MSA_GNSS_REQ:
            return sizeof(LsimGnmPosnStartReq);
        case LSIM_GNM_POSN_ABORT_REQ:
            return sizeof(GnmLsimSessionMsg);
        case GNS_LSIM_LOC_INFO_REQ:
            return sizeof(GnsLsimLocInfoReq);
        case GNS_LSIM_ABORT_IND:
            return sizeof(GnsLsimAbortInd);
        case LSIM_LOC_NOTIFY_REQ:
            return sizeof(LsimLocNotifyReq);
        case LSIM_LOC_NOTIFY_ABORT_IND:
            return sizeof(LsimLocNotifyAbortInd);
        case GNS_LSIM_MODEM_NOTIF_IND:
            return sizeof(GnsLsimModemNotifInd);
        default:
            return sizeof(AgpsFsmMsgHdr);
    }
}

const AgpsFsmStateRow* Scripted(AgpsFsmObject* p_Obj) {
    Record(p_Obj->msgId, p_Obj->p_MsgData, SizeOf(p_Obj->msgId));
    return nullptr;
}

const AgpsFsmStateRow kScriptedRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, Scripted, 0u},
};

void CpClient(uint32_t event, uint32_t length, void* p_Data) {
    const uint8_t* b = static_cast<const uint8_t*>(p_Data);
    Event e{event, length, std::vector<uint8_t>(b, b + length), true, {}, {}, {}, {}};
    for (size_t i = length; i < kBlock; ++i)
        if (b[i] != 0) e.restZero = false;
    if (event == E_gnsCP_GNSS_AID_REQ) {
        memcpy(&e.aid, b, sizeof e.aid);
        if (e.aid.p_Flags != nullptr) e.flags.assign(e.aid.p_Flags, e.aid.p_Flags + 8);
        if ((e.hasGps = e.aid.p_Gps != nullptr)) e.gps = *e.aid.p_Gps;
        if ((e.hasGlonass = e.aid.p_Glonass != nullptr)) e.glonass = *e.aid.p_Glonass;
        e.hasBeidou = e.aid.p_Beidou != nullptr;
    }
    g_Events.push_back(std::move(e));
}

std::atomic<uint32_t> g_Now{1};
uint32_t TestTicks() {
    return g_Now.load();
}

// A request every check accepts: MS-based, GPS and GLONASS.
LocInfoRequest GoodRequest() {
    LocInfoRequest r{};
    r.v_LocationType = 1;
    r.v_ReportAmount = 1;
    r.v_HorAcc = 20;
    r.v_HorAccConf = 68;
    r.v_VerAcc = 255;
    r.v_VerAccConf = 255;
    r.v_ResponseTime = 16000;
    r.v_ReportingType = 1;
    r.v_VelocityTypes = 1;
    r.v_ShapeTypes = 31;
    r.v_Gnss = 0x21;
    return r;
}

// The scripted GNM and the scripted module in LSIM's place; LSIM's handlers run on the test's
// thread. The control-plane client is registered; the configuration is LSIM's start state.
class Posn : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_Mu);
            g_Seen = &m_seen;
        }
        g_Events.clear();
        g_LsimClockTicks.store(TestTicks);
        g_Now = 100000;
        memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
        memset(&g_lsimAsstDelivered, 0, sizeof g_lsimAsstDelivered);
        lsim11_21ClearAsstReqTime();
        lsim11_01InitSessionMgmt();
        lsim13_11InitAidReqMasks();
        GNS_CpInitialize(CpClient);
        const AgpsFsmEntry table[] = {
            {0xAE, kGnm, kScriptedRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, LSIM_MODULE_ID, kScriptedRows, nullptr, nullptr, 22, {nullptr, nullptr}},
            {0xAE, 0, nullptr, nullptr, nullptr, 22, {nullptr, nullptr}},
        };
        ASSERT_EQ(1, AgpsSpawnFsm(table));
        m_spawned = true;
    }
    void TearDown() override {
        stop();
        GNS_CpInitialize(nullptr);
        g_LsimClockTicks.store(AgpsLinuxGetClockTicks);
        std::lock_guard<std::mutex> lock(g_Mu);
        g_Seen = nullptr;
    }
    // Everything posted so far has been taken.
    const std::vector<Seen>& stop() {
        if (m_spawned) AgpsShutdownAllFsm();
        m_spawned = false;
        return m_seen;
    }
    std::vector<Seen> seen(uint32_t id) {
        stop();
        std::vector<Seen> out;
        for (const Seen& s : m_seen)
            if (s.id == id) out.push_back(s);
        return out;
    }
    static void AllowNetworkSessions() { g_LsimUserConfig.u32_Capabilities = 0x81; }

    lsimtest::LsimTraces traces;

private:
    std::vector<Seen> m_seen;
    bool m_spawned = false;
};

// ---------------------------------------------------------------------------------------------
// Checks of a request, on the caller's thread

TEST_F(Posn, RequestChecksAtTheirBoundaries) {
    struct Case {
        const char* what;
        void (*change)(LocInfoRequest&);
        const char* refusal;  // null: posted
    } cases[] = {
        {"RespTime 999", [](LocInfoRequest& r) { r.v_ResponseTime = 999; },
         "RespTime Out of Range[1000..7200000]: 999"},
        {"RespTime 1000", [](LocInfoRequest& r) { r.v_ResponseTime = 1000; }, nullptr},
        {"RespTime 7200000", [](LocInfoRequest& r) { r.v_ResponseTime = 7200000; }, nullptr},
        {"RespTime 7200001", [](LocInfoRequest& r) { r.v_ResponseTime = 7200001; },
         "RespTime Out of Range[1000..7200000]: 7200001"},
        {"EarlyRespTime 0", [](LocInfoRequest& r) { r.v_EarlyResponseTime = 0; }, nullptr},
        {"EarlyRespTime 999", [](LocInfoRequest& r) { r.v_EarlyResponseTime = 999; },
         "EarlyRespTime Out of Range[1000..7200000]: 999"},
        {"EarlyRespTime 1000", [](LocInfoRequest& r) { r.v_EarlyResponseTime = 1000; }, nullptr},
        {"EarlyRespTime 7200001", [](LocInfoRequest& r) { r.v_EarlyResponseTime = 7200001; },
         "EarlyRespTime Out of Range[1000..7200000]: 7200001"},
        {"AgeLimit, MS-based, PosRepType 1", [](LocInfoRequest& r) { r.v_AgeLimit = 5000; },
         nullptr},
        {"AgeLimit with PosRepType 2",
         [](LocInfoRequest& r) {
             r.v_AgeLimit = 5000;
             r.v_ReportingType = 2;
         },
         "Invalid AgeLimit Request. AgeLimit[5000], PosReportType{2], LocInfoType[1]"},
        {"AgeLimit with LocInfoType 0",
         [](LocInfoRequest& r) {
             r.v_AgeLimit = 5000;
             r.v_LocationType = 0;
         },
         "Invalid AgeLimit Request. AgeLimit[5000], PosReportType{1], LocInfoType[0]"},
        {"GnssID 0", [](LocInfoRequest& r) { r.v_Gnss = 0; }, "v_GnssID Out of Range 0"},
        {"GnssID 127", [](LocInfoRequest& r) { r.v_Gnss = 127; }, nullptr},
        {"GnssID 128", [](LocInfoRequest& r) { r.v_Gnss = 128; }, "v_GnssID Out of Range 128"},
        {"HorAcc 127", [](LocInfoRequest& r) { r.v_HorAcc = 127; }, nullptr},
        {"HorAcc 128", [](LocInfoRequest& r) { r.v_HorAcc = 128; },
         "HorAcc Out of Range[0..127,255]: 128"},
        {"HorAcc 255", [](LocInfoRequest& r) { r.v_HorAcc = 255; }, nullptr},
        {"VertAcc 254", [](LocInfoRequest& r) { r.v_VerAcc = 254; },
         "VertAcc Out of Range[0..127,255]: 254"},
        {"VertAcc 127", [](LocInfoRequest& r) { r.v_VerAcc = 127; }, nullptr},
        {"HorAccConf 100", [](LocInfoRequest& r) { r.v_HorAccConf = 100; }, nullptr},
        {"HorAccConf 101", [](LocInfoRequest& r) { r.v_HorAccConf = 101; },
         "HorAccConf Out of Range[0..100,255]: 101"},
        {"HorAccConf 255", [](LocInfoRequest& r) { r.v_HorAccConf = 255; }, nullptr},
        {"VertAccConf 100", [](LocInfoRequest& r) { r.v_VerAccConf = 100; }, nullptr},
        {"VertAccConf 101", [](LocInfoRequest& r) { r.v_VerAccConf = 101; },
         "VertAccConf Out of Range[0..100,255]: 101"},
        {"LocInfoType 2", [](LocInfoRequest& r) { r.v_LocationType = 2; }, "Unsupported LocType 2"},
        {"PosRepType 0", [](LocInfoRequest& r) { r.v_ReportingType = 0; },
         "Unsupported Pos Report Type 0"},
        {"PosRepType 3", [](LocInfoRequest& r) { r.v_ReportingType = 3; },
         "Unsupported Pos Report Type 3"},
        {"LocShapeTypes 32", [](LocInfoRequest& r) { r.v_ShapeTypes = 32; },
         "LocShapeTypes Out of Range 32"},
        {"VelReqType 16", [](LocInfoRequest& r) { r.v_VelocityTypes = 16; },
         "VelReqType Out of Range 16"},
        {"LocInfoType 2 and GnssID 0: the first check speaks",
         [](LocInfoRequest& r) {
             r.v_LocationType = 2;
             r.v_Gnss = 0;
         },
         "Unsupported LocType 2"},
    };
    uint32_t id = 1;
    std::vector<uint32_t> posted;
    for (const Case& c : cases) {
        LocInfoRequest r = GoodRequest();
        c.change(r);
        lsim4_38SendLocInfoReq(id, &r, 0, 0);
        if (c.refusal != nullptr)
            EXPECT_TRUE(traces.has(LBS_OSA_TRACE_MOD_LSIM,
                                   std::string("lsim4_38SendLocInfoReq: ") + c.refusal))
                << c.what;
        else
            posted.push_back(id);
        ++id;
    }
    // Only the first failing check speaks.
    const auto t = traces.texts(LBS_OSA_TRACE_MOD_LSIM);
    EXPECT_EQ(1, std::count(t.begin(), t.end(),
                            std::string("lsim4_38SendLocInfoReq: v_GnssID Out of Range 0")));
    std::vector<uint32_t> got;
    for (const Seen& s : seen(GNS_LSIM_LOC_INFO_REQ))
        got.push_back(uint32_t(s.as<GnsLsimLocInfoReq>().v_NativeId));
    EXPECT_EQ(posted, got);
}

TEST_F(Posn, ANullRequestOrAnUnknownSourceIsRefusedAndAnAcceptedOneIsCarriedWhole) {
    lsim4_38SendLocInfoReq(7, nullptr, 0, 0);
    EXPECT_TRUE(traces.lsim("lsim4_38SendLocInfoReq: Invalid Location Request. SessionId:7"));
    LocInfoRequest r = GoodRequest();
    lsim4_38SendLocInfoReq(8, &r, 2, 0);
    EXPECT_TRUE(traces.lsim("lsim4_38SendLocInfoReq: Unsupported Source 2"));
    r.v_AsstAvailable = 9;
    r.v_EarlyResponseTime = 4000;
    lsim4_38SendLocInfoReq(9, &r, 1, 1);
    const std::vector<Seen> got = seen(GNS_LSIM_LOC_INFO_REQ);
    ASSERT_EQ(1u, got.size());
    const GnsLsimLocInfoReq m = got[0].as<GnsLsimLocInfoReq>();
    EXPECT_EQ(9, m.v_NativeId);
    EXPECT_EQ(1u, m.v_Source);
    EXPECT_EQ(1u, m.v_Emergency);
    EXPECT_EQ(0, memcmp(&r, &m.req, sizeof r));
}

// ---------------------------------------------------------------------------------------------
// Session start and GNM's replies

TEST_F(Posn, WithoutAUserRecordOnlyAnEmergencyRequestReachesGnm) {
    LocInfoRequest msb = GoodRequest();
    LocInfoRequest msa = GoodRequest();
    msa.v_LocationType = 0;
    lsim4_32LocInfoReqInd(11, &msb, LSIM_SOURCE_CP, 0);
    lsim4_32LocInfoReqInd(12, &msa, LSIM_SOURCE_CP, 0);
    ASSERT_EQ(2u, g_Events.size());
    EXPECT_TRUE(traces.lsim("Non-Emergency Session not allowed as per Configuration"));
    // A position failure: native id, final report, status "no position".
    EXPECT_EQ(uint32_t(E_gnsCP_POSN_RES_IND), g_Events[0].event);
    EXPECT_EQ(92u, g_Events[0].length);
    GnssPositionResult pos{};
    memcpy(&pos, g_Events[0].data.data(), sizeof pos);
    EXPECT_EQ(11u, pos.v_Session);
    EXPECT_EQ(1u, pos.v_FinalReport);
    EXPECT_EQ(1u, pos.position.v_Status);
    EXPECT_TRUE(g_Events[0].restZero);
    // A measurement failure: native id, final report, no GPS and no GNSS measurements.
    EXPECT_EQ(uint32_t(E_gnsCP_MEAS_RES_IND), g_Events[1].event);
    EXPECT_EQ(165180u, g_Events[1].length);
    const GnssMeasurementResult* meas =
        reinterpret_cast<const GnssMeasurementResult*>(g_Events[1].data.data());
    EXPECT_EQ(12u, meas->v_Session);
    EXPECT_EQ(1u, meas->v_FinalReport);
    EXPECT_EQ(1u, meas->v_NoGpsMeas);
    EXPECT_EQ(1u, meas->v_NoGnssMeas);
    EXPECT_EQ(0u, meas->v_NumGpsMeas);
    EXPECT_TRUE(g_Events[1].restZero);
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));

    g_Events.clear();
    lsim4_32LocInfoReqInd(13, &msa, LSIM_SOURCE_CP, 0);
    lsim4_32LocInfoReqInd(14, &msb, LSIM_SOURCE_CP, 1);
    EXPECT_EQ(1u, g_Events.size());  // only the non-emergency one failed
    const std::vector<Seen> starts = seen(LSIM_GNM_POSN_START_MSB_GNSS_REQ);
    ASSERT_EQ(1u, starts.size());
    const LsimGnmPosnStartReq s = starts[0].as<LsimGnmPosnStartReq>();
    EXPECT_EQ(0u, s.v_SessionId);
    EXPECT_EQ(1u, s.v_Emergency);
    EXPECT_EQ(0, memcmp(&msb, &s.locInfo, sizeof msb));
    EXPECT_TRUE(seen(LSIM_GNM_POSN_START_MSA_GNSS_REQ).empty());
}

TEST_F(Posn, TheConfigurationMustAllowBothGnssAndNetworkSessions) {
    struct Case {
        uint32_t mask;
        bool reaches;
    } cases[] = {{0x01, false}, {0x80, false}, {0x81, true}, {0xFFFFFFFF, true}};
    LocInfoRequest r = GoodRequest();
    r.v_LocationType = 0;
    int32_t id = 20;
    size_t expected = 0;
    for (const Case& c : cases) {
        g_LsimUserConfig.u32_Capabilities = c.mask;
        g_Events.clear();
        lsim4_32LocInfoReqInd(id++, &r, LSIM_SOURCE_CP, 0);
        EXPECT_EQ(c.reaches ? 0u : 1u, g_Events.size()) << std::hex << c.mask;
        if (c.reaches) ++expected;
    }
    EXPECT_EQ(expected, seen(LSIM_GNM_POSN_START_MSA_GNSS_REQ).size());
}

TEST_F(Posn, SlotsAreReusedByNativeIdAndFreedByARefusedConfirm) {
    AllowNetworkSessions();
    LocInfoRequest r = GoodRequest();
    lsim4_32LocInfoReqInd(7, &r, LSIM_SOURCE_CP, 0);
    lsim4_32LocInfoReqInd(8, &r, LSIM_SOURCE_CP, 0);
    lsim4_32LocInfoReqInd(7, &r, LSIM_SOURCE_CP, 0);
    EXPECT_TRUE(traces.lsim("Session Id[0] already in use: Re-using same session"));
    // The same native id from the other client is another session.
    lsim4_32LocInfoReqInd(7, &r, LSIM_SOURCE_POSP, 0);

    GnmLsimStartCnf cnf{};
    cnf.v_SessionId = 0;
    cnf.v_Status = 1;
    AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_POSN_START_MSB_GNSS_CNF, &cnf};
    lsim2_16HandleGnssMsBasedCnf(&obj);
    EXPECT_TRUE(traces.lsim("lsim2_16HandleGnssMsBasedCnf:MSB session request failed"));
    ASSERT_EQ(1u, g_Events.size());
    EXPECT_EQ(uint32_t(E_gnsCP_POSN_RES_IND), g_Events[0].event);
    EXPECT_EQ(7u, g_Events[0].word(0));
    uint8_t slot = 9;
    EXPECT_EQ(0, lsim11_07GnmGetSessionFromNativeId(7, LSIM_SESSION_CP, &slot));
    // An accepted confirm changes nothing.
    cnf.v_SessionId = 1;
    cnf.v_Status = 0;
    lsim2_16HandleGnssMsBasedCnf(&obj);
    EXPECT_EQ(1u, g_Events.size());
    EXPECT_EQ(1, lsim11_07GnmGetSessionFromNativeId(8, LSIM_SESSION_CP, &slot));

    traces.clear();
    lsim4_32LocInfoReqInd(7, &r, LSIM_SOURCE_CP, 0);
    EXPECT_FALSE(traces.lsim("Session Id[0] already in use: Re-using same session"));
    std::vector<uint32_t> slots;
    for (const Seen& s : seen(LSIM_GNM_POSN_START_MSB_GNSS_REQ))
        slots.push_back(s.as<LsimGnmPosnStartReq>().v_SessionId);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 0, 2, 0}), slots);
}

TEST_F(Posn, ARefusedMsaConfirmSendsAMeasurementFailureAndNoFreeSlotFailsTheRequest) {
    AllowNetworkSessions();
    LocInfoRequest r = GoodRequest();
    r.v_LocationType = 0;
    for (int32_t id = 0; id < 10; ++id) lsim4_32LocInfoReqInd(100 + id, &r, LSIM_SOURCE_CP, 0);
    EXPECT_TRUE(g_Events.empty());
    lsim4_32LocInfoReqInd(200, &r, LSIM_SOURCE_CP, 0);
    EXPECT_TRUE(traces.lsim("Unable to create LSIM <=> GNM session"));
    ASSERT_EQ(1u, g_Events.size());
    EXPECT_EQ(uint32_t(E_gnsCP_MEAS_RES_IND), g_Events[0].event);
    EXPECT_EQ(200u, g_Events[0].word(0));

    GnmLsimStartCnf cnf{};
    cnf.v_SessionId = 4;
    cnf.v_Status = 2;
    AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_POSN_START_MSA_GNSS_CNF, &cnf};
    lsim2_15HandleGnssMsAssistedCnf(&obj);
    ASSERT_EQ(2u, g_Events.size());
    EXPECT_EQ(uint32_t(E_gnsCP_MEAS_RES_IND), g_Events[1].event);
    EXPECT_EQ(104u, g_Events[1].word(0));
    EXPECT_EQ(9u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    // A confirm for a slot not in use ends there.
    lsim2_15HandleGnssMsAssistedCnf(&obj);
    EXPECT_EQ(2u, g_Events.size());
}

TEST_F(Posn, ResultsReachTheClientUnderItsIdAndAFinalOneFreesTheSlot) {
    AllowNetworkSessions();
    LocInfoRequest r = GoodRequest();
    lsim4_32LocInfoReqInd(0x4242, &r, LSIM_SOURCE_CP, 0);
    GnmLsimGnssPosInd* pos = static_cast<GnmLsimGnssPosInd*>(calloc(1, sizeof *pos));
    pos->v_SessionId = 0;
    pos->result.v_Session = 0;
    pos->result.v_FinalReport = 0;
    pos->result.position.v_Latitude = 1970935;
    pos->result.position.v_Longitude = -3685775;
    pos->result.v_Gnss = 0x21;
    AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_POS_IND, pos};
    lsim2_13HandleGnssPosInd(&obj);
    EXPECT_TRUE(traces.lsim("lsim2_13HandleGnssPosInd : Updt GNSS Ref Pos in CBRP"));
    EXPECT_EQ(1u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    pos->result.v_FinalReport = 1;
    lsim2_13HandleGnssPosInd(&obj);
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    lsim2_13HandleGnssPosInd(&obj);  // slot no longer in use
    ASSERT_EQ(2u, g_Events.size());
    for (const Event& e : g_Events) {
        EXPECT_EQ(uint32_t(E_gnsCP_POSN_RES_IND), e.event);
        EXPECT_EQ(92u, e.length);
        GnssPositionResult got{};
        memcpy(&got, e.data.data(), sizeof got);
        EXPECT_EQ(0x4242u, got.v_Session);
        EXPECT_EQ(1970935u, got.position.v_Latitude);
        EXPECT_EQ(-3685775, got.position.v_Longitude);
        EXPECT_EQ(0x21u, got.v_Gnss);
        EXPECT_TRUE(e.restZero);
    }
    free(pos);

    r.v_LocationType = 0;
    lsim4_32LocInfoReqInd(77, &r, LSIM_SOURCE_CP, 0);
    GnmLsimMsrResultInd* meas = static_cast<GnmLsimMsrResultInd*>(calloc(1, sizeof *meas));
    meas->v_SessionId = 0;
    meas->result.v_NumGpsMeas = 3;
    meas->result.a_GpsMeas[2].v_SvId = 17;
    meas->result.a_Blocks[15].a_Filler[0] = 0xAB;  // the last byte region of the result
    meas->result.v_FinalReport = 1;
    AgpsFsmObject mobj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_MSR_RESULT_IND, meas};
    lsim2_12HandleGnssMsrResultInd(&mobj);
    ASSERT_EQ(3u, g_Events.size());
    const Event& e = g_Events[2];
    EXPECT_EQ(uint32_t(E_gnsCP_MEAS_RES_IND), e.event);
    EXPECT_EQ(165180u, e.length);
    const GnssMeasurementResult* got =
        reinterpret_cast<const GnssMeasurementResult*>(e.data.data());
    EXPECT_EQ(77u, got->v_Session);
    EXPECT_EQ(3u, got->v_NumGpsMeas);
    EXPECT_EQ(17u, got->a_GpsMeas[2].v_SvId);
    EXPECT_EQ(0xABu, got->a_Blocks[15].a_Filler[0]);
    EXPECT_TRUE(e.restZero);
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    free(meas);
}

TEST_F(Posn, AnAbortAsksGnmAndTheConfirmTellsTheClientAndFreesTheSlot) {
    AllowNetworkSessions();
    LocInfoRequest r = GoodRequest();
    lsim4_32LocInfoReqInd(31, &r, LSIM_SOURCE_CP, 0);
    lsim4_32LocInfoReqInd(32, &r, LSIM_SOURCE_CP, 0);
    g_lsimAsstDelivered.v_Gps = LSIM_ASST_ACQ;
    g_lsimAsstDelivered.v_LastUpdate = 99000;
    lsim11_22SetAsstReqTime();
    lsim4_14AbortInd(32, LSIM_SOURCE_CP);
    lsim4_14AbortInd(99, LSIM_SOURCE_CP);  // no session: nothing
    lsim4_14AbortInd(31, 2);               // unknown source: nothing
    EXPECT_TRUE(traces.lsim("lsim4_14AbortInd:Unknown/Unsupported Source"));
    EXPECT_TRUE(traces.lsim("lsim4_14: SessionId:32, GnmSessionId:1, Source:0"));
    EXPECT_EQ(0u, g_LsimLastAidReqTick);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_Gps);
    EXPECT_EQ(0u, g_lsimAsstDelivered.v_LastUpdate);
    EXPECT_EQ(2u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));  // until GNM confirms
    EXPECT_TRUE(g_Events.empty());

    GnmLsimSessionMsg cnf{};
    cnf.v_SessionId = 1;
    AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_POSN_ABORT_CNF, &cnf};
    lsim2_04HandleGnssAbortCnf(&obj);
    EXPECT_TRUE(traces.lsim("lsim2_04HandleGnssAbortCnf: SessionId:32, GnmSessionId:1, isCp:1"));
    ASSERT_EQ(1u, g_Events.size());
    EXPECT_EQ(uint32_t(E_gnsCP_ABORT_CNF), g_Events[0].event);
    EXPECT_EQ(4u, g_Events[0].length);
    EXPECT_EQ(32u, g_Events[0].word(0));
    EXPECT_TRUE(g_Events[0].restZero);
    EXPECT_EQ(1u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));

    const std::vector<Seen> aborts = seen(LSIM_GNM_POSN_ABORT_REQ);
    ASSERT_EQ(1u, aborts.size());
    EXPECT_EQ(1u, aborts[0].as<GnmLsimSessionMsg>().v_SessionId);
}

bool FailInLocInfoReqInd(void*, const char* function) {
    return strcmp(function, "lsim4_32LocInfoReqInd") == 0;
}

TEST_F(Posn, AStartRequestThatCannotBeBuiltEndsTheSessionItWouldHaveStarted) {
    AllowNetworkSessions();
    GNS_PospInitialize(CpClient);
    LocInfoRequest r = GoodRequest();
    // A session that already runs keeps its slot: only the failed request is answered.
    lsim4_32LocInfoReqInd(0x61, &r, LSIM_SOURCE_CP, 0);
    portico_SetCallocFailHook(FailInLocInfoReqInd, nullptr);
    lsim4_32LocInfoReqInd(0x62, &r, LSIM_SOURCE_CP, 0);  // MS-based, new slot
    r.v_LocationType = 0;
    lsim4_32LocInfoReqInd(0x63, &r, LSIM_SOURCE_POSP, 0);  // MS-assisted, new slot
    lsim4_32LocInfoReqInd(0x61, &r, LSIM_SOURCE_CP, 0);    // re-uses the running session's slot
    portico_SetCallocFailHook(nullptr, nullptr);

    ASSERT_EQ(3u, g_Events.size());
    const struct {
        uint32_t event, nativeId;
    } expect[] = {{E_gnsCP_POSN_RES_IND, 0x62},
                  {1u /* positioning protocol: measurements */, 0x63},
                  {E_gnsCP_MEAS_RES_IND, 0x61}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expect[i].event, g_Events[i].event);
        EXPECT_EQ(expect[i].nativeId, g_Events[i].word(0));
    }
    EXPECT_EQ(1u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_POSP));
    // The next request takes the freed slot 1 and reaches GNM.
    lsim4_32LocInfoReqInd(0x64, &r, LSIM_SOURCE_CP, 0);
    const std::vector<Seen> starts = seen(LSIM_GNM_POSN_START_MSA_GNSS_REQ);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(1u, starts[0].as<LsimGnmPosnStartReq>().v_SessionId);
    EXPECT_EQ(1u, seen(LSIM_GNM_POSN_START_MSB_GNSS_REQ).size());
    GNS_PospInitialize(nullptr);
}

TEST_F(Posn, AnAbortConfirmGnmOwesForAClosedSessionFreesNothingAndReportsNothing) {
    AllowNetworkSessions();
    GNS_PospInitialize(CpClient);
    LocInfoRequest r = GoodRequest();
    auto confirm = [](uint32_t slot) {
        GnmLsimSessionMsg cnf{};
        cnf.v_SessionId = slot;
        AgpsFsmObject obj{LSIM_MODULE_ID, LSIM_GNM_POSN_ABORT_CNF, &cnf};
        lsim2_04HandleGnssAbortCnf(&obj);
    };
    lsim4_32LocInfoReqInd(0x71, &r, LSIM_SOURCE_POSP, 0);
    lsim4_32LocInfoReqInd(0x72, &r, LSIM_SOURCE_POSP, 0);
    // Both closed at once, their slots free before GNM confirms; two new sessions take them.
    lsim1_44ClosePospSessions(LSIM_POSP_CLOSE_ALL);
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_POSP));
    lsim4_32LocInfoReqInd(0x73, &r, LSIM_SOURCE_POSP, 0);
    lsim4_32LocInfoReqInd(0x74, &r, LSIM_SOURCE_CP, 0);
    g_Events.clear();
    // The confirms of the closed sessions arrive: the new sessions keep their slots.
    confirm(1);
    confirm(0);
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ(1u, lsim11_06GnmGetSessionCount(LSIM_SESSION_POSP));
    EXPECT_EQ(1u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    // Each owed confirm is taken once: the new sessions' own confirms end them.
    lsim4_14AbortInd(0x73, LSIM_SOURCE_POSP);
    lsim4_14AbortInd(0x74, LSIM_SOURCE_CP);
    confirm(0);
    confirm(1);
    ASSERT_EQ(2u, g_Events.size());
    EXPECT_EQ(0u, g_Events[0].event);  // positioning protocol: abort confirmed
    EXPECT_EQ(0x73u, g_Events[0].word(0));
    EXPECT_EQ(uint32_t(E_gnsCP_ABORT_CNF), g_Events[1].event);
    EXPECT_EQ(0x74u, g_Events[1].word(0));
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_POSP));
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));

    // A closed session's final position crossed the abort: GNM ended it itself and confirms
    // nothing, and the position is not the new session's; what follows is the new session's.
    lsim4_32LocInfoReqInd(0x75, &r, LSIM_SOURCE_POSP, 0);
    lsim1_44ClosePospSessions(LSIM_POSP_CLOSE_ALL);
    lsim4_32LocInfoReqInd(0x76, &r, LSIM_SOURCE_POSP, 0);
    g_Events.clear();
    GnmLsimGnssPosInd pos{};
    pos.v_SessionId = 0;
    pos.result.v_FinalReport = 1;
    AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_POS_IND, &pos};
    lsim2_13HandleGnssPosInd(&obj);
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ(1u, lsim11_06GnmGetSessionCount(LSIM_SESSION_POSP));
    lsim2_13HandleGnssPosInd(&obj);
    ASSERT_EQ(1u, g_Events.size());
    EXPECT_EQ(2u, g_Events[0].event);  // positioning protocol: position
    EXPECT_EQ(0x76u, g_Events[0].word(0));
    EXPECT_EQ(0u, lsim11_06GnmGetSessionCount(LSIM_SESSION_POSP));
    GNS_PospInitialize(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Aid requests from GNM

// An aid request from GNM as it posts it, with the given flag bytes and GPS and GLONASS items.
GnmLsimGnssAidReqInd* AidReq(uint32_t slot, std::initializer_list<uint32_t> flags,
                             void (*gps)(GnssAidRequest&) = nullptr,
                             void (*glonass)(GnssAidRequest&) = nullptr) {
    GnmLsimGnssAidReqInd* m = static_cast<GnmLsimGnssAidReqInd*>(calloc(1, sizeof *m));
    m->v_SessionId = slot;
    m->aidReq.p_Flags = static_cast<uint8_t*>(calloc(AID_REQ_NUM_FLAGS, 1));
    for (uint32_t f : flags) m->aidReq.p_Flags[f] = 1;
    if (gps != nullptr) {
        m->aidReq.p_Gps = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
        m->aidReq.p_Gps->v_Gnss = 1;
        gps(*m->aidReq.p_Gps);
    }
    if (glonass != nullptr) {
        m->aidReq.p_Glonass = static_cast<GnssAidRequest*>(calloc(1, sizeof(GnssAidRequest)));
        glonass(*m->aidReq.p_Glonass);
    }
    return m;
}

// Hands the request to LSIM's handler; true when the client got an aid-request event. The
// message's blocks are freed by the handler, as every block GNM sends.
bool Deliver(GnmLsimGnssAidReqInd* m) {
    const size_t before = g_Events.size();
    AgpsFsmObject obj{LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_AID_REQ_IND, m};
    lsim2_14HandleGnssAidRequInd(&obj);
    const bool nulled = m->aidReq.p_Flags == nullptr && m->aidReq.p_Gps == nullptr &&
                        m->aidReq.p_Glonass == nullptr;
    free(m);
    EXPECT_TRUE(nulled);
    return g_Events.size() > before;
}

void EphAndAcq(GnssAidRequest& r) {
    r.v_NavModel = 1;
    r.v_RefMeas = 1;
}
void EphOnly(GnssAidRequest& r) {
    r.v_NavModel = 1;
}

class AidReqs : public Posn {
protected:
    void Start(uint8_t locType, uint8_t gnss) {
        AllowNetworkSessions();
        LocInfoRequest r = GoodRequest();
        r.v_LocationType = locType;
        r.v_Gnss = gnss;
        lsim4_32LocInfoReqInd(55, &r, LSIM_SOURCE_CP, 0);
    }
};

TEST_F(AidReqs, TheDefaultMsaMaskKeepsAcquisitionAssistanceOnly) {
    Start(0, LSIM_GNSS_GPS);
    ASSERT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
    const Event& e = g_Events.back();
    EXPECT_EQ(uint32_t(E_gnsCP_GNSS_AID_REQ), e.event);
    EXPECT_EQ(56u, e.length);
    EXPECT_EQ(55u, e.word(0));
    EXPECT_EQ(0u, e.word(1));
    EXPECT_TRUE(e.restZero);
    ASSERT_TRUE(e.hasGps);
    EXPECT_EQ(1u, e.gps.v_RefMeas);
    EXPECT_EQ(0u, e.gps.v_NavModel);
    EXPECT_EQ(1u, e.gps.v_Gnss);
    EXPECT_EQ(1u, e.flags[AID_REQ_FLAG_GPS]);

    g_Now += 10001;
    EXPECT_FALSE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphOnly)));
    EXPECT_TRUE(traces.lsim("AR no longer valid after applying Masks"));
    EXPECT_TRUE(traces.lsim("AR Rejected after Mask check"));
}

TEST_F(AidReqs, TheGapBetweenTwoAcceptedRequestsMustExceedTenSeconds) {
    struct Case {
        uint32_t gap;
        bool second;
    } cases[] = {{5000, false}, {10000, false}, {10001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        lsim11_01InitSessionMgmt();
        lsim11_21ClearAsstReqTime();
        Start(0, LSIM_GNSS_GPS);
        g_Now = 200000;
        EXPECT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
        g_Now = 200000 + c.gap;
        EXPECT_EQ(c.second, Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
    }
    EXPECT_TRUE(traces.lsim(
        "-lsim11_20CheckAsstReqStatus: AR was done 5000(ms) earlier.Min Gap should be 10000(ms)"));
    // Across the wrap of the tick.
    lsim11_21ClearAsstReqTime();
    g_Now = 0xFFFFF000u;
    EXPECT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
    g_Now = 0x100u;
    EXPECT_FALSE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
    g_Now = 0xFFFFF000u + 10002u;
    EXPECT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
}

TEST_F(AidReqs, AGpsGlonassSessionAlwaysAsksTheGpsUtcModelUnlessJustDelivered) {
    Start(1, LSIM_GNSS_GPS | LSIM_GNSS_GLONASS);
    // Only GLONASS ephemeris wanted, which the MSB mask keeps.
    ASSERT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GLONASS}, nullptr, EphOnly)));
    const Event& e = g_Events.back();
    ASSERT_TRUE(e.hasGps);
    EXPECT_EQ(1u, e.flags[AID_REQ_FLAG_GPS]);
    EXPECT_EQ(1u, e.gps.v_UtcModel);
    EXPECT_TRUE(e.hasGlonass);
    EXPECT_EQ(1u, e.glonass.v_NavModel);

    lsim11_21ClearAsstReqTime();
    lsim02_29UpdateAsstBitmask(LSIM_GNSS_GPS, LSIM_ASST_UTC_MODEL);
    g_Now += 9999;
    // GPS UTC delivered 9999 ms ago, nothing else wanted: nothing is left to ask.
    EXPECT_FALSE(Deliver(AidReq(0, {})));
    g_Now += 1;
    EXPECT_TRUE(Deliver(AidReq(0, {})));
    EXPECT_EQ(1u, g_Events.back().gps.v_UtcModel);
}

TEST_F(AidReqs, IonosphereAloneIsNotWorthARequest) {
    Start(1, LSIM_GNSS_GPS);
    g_LsimAsstReqMaskMsb[LSIM_AID_MASK_COMMON] = 0x07;
    EXPECT_FALSE(Deliver(AidReq(0, {AID_REQ_FLAG_IONO})));
    EXPECT_TRUE(traces.lsim("AR no longer valid after applying Masks"));
    ASSERT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_IONO, AID_REQ_FLAG_REF_POS})));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 0, 0}), g_Events.back().flags);
}

TEST_F(AidReqs, AfterAnAbortNeitherTheGapNorTheDeliveredRecordHoldsARequestBack) {
    Start(0, LSIM_GNSS_GPS);
    lsim02_29UpdateAsstBitmask(LSIM_GNSS_GPS, LSIM_ASST_ACQ);
    EXPECT_FALSE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
    g_lsimAsstDelivered = LsimAsstDelivered{};
    EXPECT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
    lsim02_29UpdateAsstBitmask(LSIM_GNSS_GPS, LSIM_ASST_ACQ);
    g_Now += 1000;
    lsim4_14AbortInd(55, LSIM_SOURCE_CP);
    EXPECT_TRUE(Deliver(AidReq(0, {AID_REQ_FLAG_GPS}, EphAndAcq)));
}

TEST_F(AidReqs, ARequestForASlotNotInUseIsDroppedAndItsBlocksFreed) {
    EXPECT_FALSE(Deliver(AidReq(3, {AID_REQ_FLAG_GPS}, EphAndAcq, EphOnly)));
    EXPECT_EQ(0u, g_LsimLastAidReqTick);
}

// ---------------------------------------------------------------------------------------------
// The control-plane calls and the closing of its sessions

TEST_F(Posn, WithoutACallbackEveryControlPlaneCallIsRefusedAndPostsNothing) {
    GNS_CpInitialize(nullptr);
    EXPECT_TRUE(traces.lsim("GNS_CpInitialize:Null callback Pointer, De-registering"));
    LocInfoRequest r = GoodRequest();
    const uint32_t id = 5;
    uint8_t notif[LSIM_NOTIF_REQ_BYTES] = {};
    const uint32_t modem[2] = {1, 2};
    GNS_CpLocReq(id, &r, 0);
    GNS_CpLocAbort(&id);
    GNS_CpNotifReq(id, notif);
    GNS_CpModemNotif(modem);
    GNS_CpNotifAbortReq(id);
    GNS_CpClearData();
    uint8_t data[4] = {};
    GNS_ExecuteCpCb(0, 4, data);
    for (const char* fn : {"GNS_CpLocReq", "GNS_CpLocAbort", "GNS_CpNotifReq", "GNS_CpModemNotif",
                           "GNS_CpNotifAbortReq", "GNS_CpClearData", "GNS_ExecuteCpCb"})
        EXPECT_TRUE(traces.lsim(std::string(fn) + ":CP Functionality Not Registered")) << fn;
    EXPECT_FALSE(traces.lsim("Control Plane and/or SUPL sessions are not supported"));
    EXPECT_TRUE(stop().empty());
    EXPECT_TRUE(g_Events.empty());
}

TEST_F(Posn, ControlPlaneCallsPostWhatTheyCarry) {
    LocInfoRequest r = GoodRequest();
    GNS_CpLocReq(41, &r, 1);
    GNS_CpLocAbort(nullptr);
    EXPECT_TRUE(traces.lsim("GNS_CpLocAbort:Invalid data for CP Abort"));
    const uint32_t id = 42;
    GNS_CpLocAbort(&id);
    GNS_CpNotifReq(43, nullptr);
    EXPECT_TRUE(traces.lsim("GNS_CpNotifReq:Invalid data for CP Notif Request"));
    uint8_t notif[LSIM_NOTIF_REQ_BYTES];
    for (size_t i = 0; i < sizeof notif; ++i) notif[i] = uint8_t(i * 7);
    const uint32_t timeout = 70000;
    memcpy(notif + 260, &timeout, 4);
    GNS_CpNotifReq(44, notif);
    GNS_CpModemNotif(nullptr);
    EXPECT_TRUE(traces.lsim("GNS_CpModemNotif:Invalid data for Modem Notif"));
    const uint32_t modem[2] = {0xDEAD, 0xBEEF};
    GNS_CpModemNotif(modem);
    GNS_CpNotifAbortReq(45);
    EXPECT_TRUE(traces.lsim("LSIM-MSC:LSIM_LOC_NOTIFY_ABORT_IND --> GNM"));
    GNS_CpClearData();
    EXPECT_TRUE(traces.lsim("Control Plane and/or SUPL sessions are not supported"));

    const std::vector<Seen> all = stop();
    ASSERT_EQ(5u, all.size());
    EXPECT_EQ(GNS_LSIM_LOC_INFO_REQ, all[0].id);
    EXPECT_EQ(41, all[0].as<GnsLsimLocInfoReq>().v_NativeId);
    EXPECT_EQ(0u, all[0].as<GnsLsimLocInfoReq>().v_Source);
    EXPECT_EQ(1u, all[0].as<GnsLsimLocInfoReq>().v_Emergency);
    EXPECT_EQ(GNS_LSIM_ABORT_IND, all[1].id);
    EXPECT_EQ(42, all[1].as<GnsLsimAbortInd>().v_NativeId);
    EXPECT_EQ(0u, all[1].as<GnsLsimAbortInd>().v_Source);
    EXPECT_EQ(LSIM_LOC_NOTIFY_REQ, all[2].id);
    const LsimLocNotifyReq n = all[2].as<LsimLocNotifyReq>();
    EXPECT_EQ(44u, n.v_NativeId);
    EXPECT_EQ(70000u, n.v_TimeoutMs);
    EXPECT_EQ(0u, n.v_Origin);
    EXPECT_EQ(0, memcmp(notif, n.a_Request, sizeof notif));
    EXPECT_EQ(GNS_LSIM_MODEM_NOTIF_IND, all[3].id);
    EXPECT_EQ(0xDEADu, all[3].as<GnsLsimModemNotifInd>().v_Type);
    EXPECT_EQ(0xBEEFu, all[3].as<GnsLsimModemNotifInd>().v_PosMethod);
    EXPECT_EQ(LSIM_LOC_NOTIFY_ABORT_IND, all[4].id);
    EXPECT_EQ(45u, all[4].as<LsimLocNotifyAbortInd>().v_NativeId);
}

TEST_F(Posn, ClosingByCategory) {
    struct Case {
        uint32_t category;
        std::vector<uint32_t> closed;  // native ids, in slot order
    } cases[] = {
        {1, {1, 4}}, {4, {1, 4}}, {255, {1, 2, 4}}, {2, {}}, {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        lsim11_01InitSessionMgmt();
        uint8_t slot;
        lsim11_02GnmCreateSession(1, LSIM_SESSION_CP, 2, 0, 1, &slot);    // MS-based
        lsim11_02GnmCreateSession(2, LSIM_SESSION_CP, 1, 1, 1, &slot);    // MS-assisted, emergency
        lsim11_02GnmCreateSession(3, LSIM_SESSION_POSP, 2, 0, 1, &slot);  // not the control plane
        lsim11_02GnmCreateSession(4, LSIM_SESSION_CP, 0, 0, 1, &slot);    // no method
        g_Events.clear();
        lsim1_40CloseCpNiSessions(c.category);
        // A final empty result by method, none for the slot without one.
        std::vector<uint32_t> results;
        for (const Event& e : g_Events) {
            results.push_back(e.word(0));
            EXPECT_EQ(
                e.word(0) == 1 ? uint32_t(E_gnsCP_POSN_RES_IND) : uint32_t(E_gnsCP_MEAS_RES_IND),
                e.event);
        }
        std::vector<uint32_t> expectResults;
        for (uint32_t id : c.closed)
            if (id != 4) expectResults.push_back(id);
        EXPECT_EQ(expectResults, results);
        // The slots wait for GNM's confirm.
        EXPECT_EQ(3u, lsim11_06GnmGetSessionCount(LSIM_SESSION_CP));
    }
    EXPECT_TRUE(traces.lsim("-lsim1_40CloseCpNiSessions: Unsupported Session Category: 2"));
    // GNM itself is asked, by GNM session id (native ids 1, 2 and 4 hold slots 0, 1 and 3): a
    // message to LSIM's own queue would wait behind LSIM's stop and never be handled.
    std::vector<uint32_t> aborted;
    for (const Seen& s : seen(LSIM_GNM_POSN_ABORT_REQ))
        aborted.push_back(s.as<GnmLsimSessionMsg>().v_SessionId);
    EXPECT_EQ((std::vector<uint32_t>{0, 3, 0, 3, 0, 1, 3}), aborted);
    EXPECT_TRUE(seen(GNS_LSIM_ABORT_IND).empty());
}

TEST_F(Posn, SwitchingNetworkSessionsOrGnssOffClosesTheNonEmergencyOnes) {
    struct Case {
        uint32_t from, to;
        size_t closed;
    } cases[] = {
        {0x81, 0x01, 1}, {0x81, 0x80, 1}, {0x81, 0x81, 0}, {0x01, 0x00, 1}, {0x00, 0x00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        lsim11_01InitSessionMgmt();
        g_LsimUserConfig.u32_Capabilities = c.from;
        uint8_t slot;
        lsim11_02GnmCreateSession(61, LSIM_SESSION_CP, 2, 0, 1, &slot);
        lsim11_02GnmCreateSession(62, LSIM_SESSION_CP, 2, 1, 1, &slot);
        g_Events.clear();
        GnmLsimUserCfg* cfg = static_cast<GnmLsimUserCfg*>(calloc(1, sizeof *cfg));
        cfg->u32_Capabilities = c.to;
        lsim13_04SetUserConfig(cfg);
        free(cfg);
        ASSERT_EQ(c.closed, g_Events.size());
        if (c.closed == 1) {
            EXPECT_EQ(61u, g_Events[0].word(0));
        }
    }
}

TEST_F(Posn, EmergencyCheckByOwnerAndTheStopStepClearsTheCallbackLast) {
    uint8_t slot;
    EXPECT_EQ(0u, lsim1_41CheckEmergencySessions(2));
    lsim11_02GnmCreateSession(1, LSIM_SESSION_POSP, 2, 1, 1, &slot);
    EXPECT_EQ(0u, lsim1_41CheckEmergencySessions(2));
    EXPECT_EQ(1u, lsim1_41CheckEmergencySessions(1));
    lsim11_02GnmCreateSession(2, LSIM_SESSION_CP, 2, 0, 1, &slot);
    EXPECT_EQ(0u, lsim1_41CheckEmergencySessions(2));
    lsim11_02GnmCreateSession(3, LSIM_SESSION_CP, 2, 1, 1, &slot);
    EXPECT_EQ(1u, lsim1_41CheckEmergencySessions(2));
    EXPECT_TRUE(traces.lsim("-lsim1_41CheckEmergencySessions: Emergency Session"));

    lsim04_01DeInitCp();
    // Both control-plane sessions got their final result before the callback went.
    ASSERT_EQ(2u, g_Events.size());
    EXPECT_EQ(2u, g_Events[0].word(0));
    EXPECT_EQ(3u, g_Events[1].word(0));
    EXPECT_EQ(nullptr, vg_GnsCpCallback.load());
    EXPECT_EQ(2u, seen(LSIM_GNM_POSN_ABORT_REQ).size());
}

TEST_F(Posn, ANotificationAnswerIsAnEightByteEventInAFullBlock) {
    lsim4_17SendLocNotifyRsp(0x1234, 1);
    ASSERT_EQ(1u, g_Events.size());
    EXPECT_EQ(uint32_t(E_gnsCP_NOTIFY_RSP), g_Events[0].event);
    EXPECT_EQ(8u, g_Events[0].length);
    EXPECT_EQ(0x1234u, g_Events[0].word(0));
    EXPECT_EQ(1u, g_Events[0].word(1));
    EXPECT_TRUE(g_Events[0].restZero);
}

// ---------------------------------------------------------------------------------------------
// Through LSIM's table row, beside a GNM that answers

std::condition_variable g_Cv;
std::vector<Event> g_RowEvents;  // raised on LSIM's thread

void RowClient(uint32_t event, uint32_t length, void* p_Data) {
    std::lock_guard<std::mutex> lock(g_Mu);
    const uint8_t* b = static_cast<const uint8_t*>(p_Data);
    g_RowEvents.push_back(
        Event{event, length, std::vector<uint8_t>(b, b + length), true, {}, {}, {}, {}});
    g_Cv.notify_all();
}

std::vector<uint32_t> g_GnmTook;  // ids the answering GNM took, in order

// Answers a start with an accepted confirm and one final position, an abort with its confirm.
const AgpsFsmStateRow* AnsweringGnm(AgpsFsmObject* p_Obj) {
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        g_GnmTook.push_back(p_Obj->msgId);
        g_Cv.notify_all();
    }
    if (p_Obj->msgId == LSIM_GNM_POSN_START_MSB_GNSS_REQ) {
        const LsimGnmPosnStartReq* req = static_cast<const LsimGnmPosnStartReq*>(p_Obj->p_MsgData);
        GnmLsimStartCnf* cnf = static_cast<GnmLsimStartCnf*>(calloc(1, sizeof *cnf));
        cnf->v_SessionId = req->v_SessionId;
        AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, LSIM_GNM_POSN_START_MSB_GNSS_CNF, cnf);
        if (req->locInfo.v_ResponseTime == 1000) {
            GnmLsimGnssPosInd* pos = static_cast<GnmLsimGnssPosInd*>(calloc(1, sizeof *pos));
            pos->v_SessionId = req->v_SessionId;
            pos->result.v_FinalReport = 1;
            pos->result.position.v_Latitude = 4000000;
            AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, GNM_LSIM_POSN_GNSS_POS_IND, pos);
        }
    } else if (p_Obj->msgId == LSIM_GNM_POSN_ABORT_REQ) {
        GnmLsimSessionMsg* cnf = static_cast<GnmLsimSessionMsg*>(calloc(1, sizeof *cnf));
        cnf->v_SessionId = static_cast<const GnmLsimSessionMsg*>(p_Obj->p_MsgData)->v_SessionId;
        AgpsSendFsmMsg(kGnm, LSIM_MODULE_ID, LSIM_GNM_POSN_ABORT_CNF, cnf);
    }
    return nullptr;
}
const AgpsFsmStateRow kAnsweringGnmRows[] = {
    {AGPS_FSM_END_ROW_ID, nullptr, 0u},
    {AGPS_FSM_DEFAULT_ROW_ID, AnsweringGnm, 0u},
};
// LSIM with the product's table, start and stop, beside the GNM above.
const lsimtest::LsimWithScriptedGnm::Modules kProductLsimBesideAnsweringGnm = {
    kAnsweringGnmRows, a_LSIMInitState, lsim0_01Init, false, lsim0_02DeInit};

TEST(PosnRows, AnEmergencyRequestGetsItsPositionAndAnAbortItsConfirmThroughLsimsRow) {
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        g_RowEvents.clear();
    }
    memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
    GNS_CpInitialize(RowClient);
    lsimtest::LsimWithScriptedGnm modules(kProductLsimBesideAnsweringGnm);
    ASSERT_TRUE(modules.start());
    auto waitFor = [](size_t n) {
        std::unique_lock<std::mutex> lock(g_Mu);
        // Waits for the events, not for a time: the bound only ends a broken run.
        return g_Cv.wait_for(lock, std::chrono::minutes(2),
                             [&] { return g_RowEvents.size() >= n; });
    };
    LocInfoRequest r = GoodRequest();
    r.v_ResponseTime = 1000;
    GNS_CpLocReq(0x77, &r, 1);
    ASSERT_TRUE(waitFor(1));
    r.v_ResponseTime = 60000;
    GNS_CpLocReq(0x78, &r, 1);
    const uint32_t id = 0x78;
    GNS_CpLocAbort(&id);
    ASSERT_TRUE(waitFor(2));
    modules.stop();
    std::lock_guard<std::mutex> lock(g_Mu);
    ASSERT_EQ(2u, g_RowEvents.size());
    EXPECT_EQ(uint32_t(E_gnsCP_POSN_RES_IND), g_RowEvents[0].event);
    EXPECT_EQ(92u, g_RowEvents[0].length);
    GnssPositionResult pos{};
    memcpy(&pos, g_RowEvents[0].data.data(), sizeof pos);
    EXPECT_EQ(0x77u, pos.v_Session);
    EXPECT_EQ(1u, pos.v_FinalReport);
    EXPECT_EQ(4000000u, pos.position.v_Latitude);
    EXPECT_EQ(uint32_t(E_gnsCP_ABORT_CNF), g_RowEvents[1].event);
    EXPECT_EQ(4u, g_RowEvents[1].length);
    EXPECT_EQ(0x78u, g_RowEvents[1].word(0));
    // LSIM's stop cleared the callback.
    EXPECT_EQ(nullptr, vg_GnsCpCallback.load());
}

TEST(PosnRows, LsimsStopAsksGnmToAbortEveryOpenControlPlaneSession) {
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        g_RowEvents.clear();
        g_GnmTook.clear();
    }
    memset(&g_LsimUserConfig, 0, sizeof g_LsimUserConfig);
    GNS_CpInitialize(RowClient);
    lsimtest::LsimWithScriptedGnm modules(kProductLsimBesideAnsweringGnm);
    ASSERT_TRUE(modules.start());
    LocInfoRequest r = GoodRequest();
    r.v_ResponseTime = 60000;
    GNS_CpLocReq(0x91, &r, 1);
    {
        std::unique_lock<std::mutex> lock(g_Mu);
        // Waits for GNM to take the start, not for a time: the bound only ends a broken run.
        ASSERT_TRUE(g_Cv.wait_for(lock, std::chrono::minutes(2), [] {
            return std::find(g_GnmTook.begin(), g_GnmTook.end(),
                             LSIM_GNM_POSN_START_MSB_GNSS_REQ) != g_GnmTook.end();
        }));
    }
    // LSIM stops first (spawned last); GNM, still running, takes what LSIM's stop sends it.
    modules.stop();
    std::lock_guard<std::mutex> lock(g_Mu);
    EXPECT_EQ((std::vector<uint32_t>{LSIM_GNM_POSN_START_MSB_GNSS_REQ, LSIM_GNM_POSN_ABORT_REQ}),
              g_GnmTook);
    ASSERT_EQ(1u, g_RowEvents.size());
    EXPECT_EQ(uint32_t(E_gnsCP_POSN_RES_IND), g_RowEvents[0].event);
    EXPECT_EQ(0x91u, g_RowEvents[0].word(0));
}

std::vector<std::vector<uint8_t>> g_RowRecords;  // shown to the user on LSIM's thread

void RowUser(const uint8_t* p_Record) {
    std::lock_guard<std::mutex> lock(g_Mu);
    g_RowRecords.emplace_back(p_Record, p_Record + LSIM_NOTIF_RECORD_BYTES);
    g_Cv.notify_all();
}

TEST(PosnRows, AVerificationThroughLsimsRowKeepsItsSeventySecondsAndGetsTheUsersAnswer) {
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        g_RowEvents.clear();
        g_RowRecords.clear();
    }
    GNS_CpInitialize(RowClient);
    GNS_NotificationInitialize(RowUser);
    lsimtest::LsimWithScriptedGnm modules(kProductLsimBesideAnsweringGnm);
    ASSERT_TRUE(modules.start());
    auto waitFor = [](size_t events, size_t records) {
        std::unique_lock<std::mutex> lock(g_Mu);
        // Waits for what LSIM raises, not for a time: the bound only ends a broken run.
        return g_Cv.wait_for(lock, std::chrono::minutes(2), [&] {
            return g_RowEvents.size() >= events && g_RowRecords.size() >= records;
        });
    };
    uint8_t req[LSIM_NOTIF_REQ_BYTES] = {};
    // Verification, refused when unanswered: the user's refusal and an expiry (on a machine slow
    // enough for 70 s to pass) give the network the same answer, so nothing here races the timer.
    const uint32_t words[] = {1, 2};
    memcpy(req, words, sizeof words);
    const uint32_t timeout = 70000;
    memcpy(req + 260, &timeout, 4);
    GNS_CpNotifReq(0x501, req);
    ASSERT_TRUE(waitFor(0, 1));
    uint32_t handle, shown;
    {
        std::lock_guard<std::mutex> lock(g_Mu);
        memcpy(&handle, g_RowRecords[0].data() + 4, 4);
        memcpy(&shown, g_RowRecords[0].data() + 320, 4);
    }
    EXPECT_EQ(70u, shown);
    GNS_NotificationUserAnswer(0, handle);
    ASSERT_TRUE(waitFor(1, 1));
    // A kind that is neither allowed nor refused, withdrawn when LSIM stops (or on expiry).
    const uint32_t kind3 = 3;
    memcpy(req + 4, &kind3, 4);
    GNS_CpNotifReq(0x502, req);
    ASSERT_TRUE(waitFor(1, 2));
    modules.stop();
    GNS_NotificationInitialize(nullptr);
    std::lock_guard<std::mutex> lock(g_Mu);
    ASSERT_EQ(2u, g_RowEvents.size());
    EXPECT_EQ(uint32_t(E_gnsCP_NOTIFY_RSP), g_RowEvents[0].event);
    EXPECT_EQ(0x501u, g_RowEvents[0].word(0));
    EXPECT_EQ(0u, g_RowEvents[0].word(1));
    EXPECT_EQ(0x502u, g_RowEvents[1].word(0));
    EXPECT_EQ(0u, g_RowEvents[1].word(1));
    uint32_t type;
    memcpy(&type, g_RowRecords.back().data() + 8, 4);
    EXPECT_EQ(5u, type);  // withdrawn at the stop
}

}  // namespace
