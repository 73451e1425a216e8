// Network positioning sessions with GNM in its real states, the test in place of the chip on
// rings 0 and 1 and a stand-in LSIM module at 0x83 that keeps what GNM sends it. GNM's clock is
// the test's: time moves only when a case moves it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GnmChipRestart.h"
#include "GnmSessionFixture.h"
#include "LsimCapture.h"
#include "PorticoClock.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm05TimeUtils.h"
#include "gnm12NetPos.h"

namespace gnmtest {
namespace {

std::atomic<uint32_t> g_Now{500000};
uint32_t TestClock() {
    return g_Now.load();
}

constexpr uint32_t kSession = 3;

LocInfoRequest Qos(uint32_t locType, uint32_t reporting, uint32_t respTime) {
    LocInfoRequest q{};
    q.v_LocationType = locType;
    q.v_ReportingType = reporting;
    q.v_ResponseTime = respTime;
    q.v_HorAcc = 255;
    q.v_VerAcc = 255;
    q.v_Gnss = 33;
    return q;
}

class GnmNetPosTest : public GnmSessionTest {
protected:
    // The polls for the assistance status are counted apart.
    std::vector<SentFrame> Chip(uint8_t startResult = 0) { return ChipWithoutPolls(startResult); }
    void SetUp() override {
        g_Now.store(500000);
        g_GnmClockTicks.store(TestClock);
        memset(&g_UnSolicitedLsimPos, 0, sizeof g_UnSolicitedLsimPos);
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        GnmSessionTest::SetUp();
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        m_lsim.reset();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }

    static void Post(uint32_t id, void* payload) {
        ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, id, payload), 1);
    }
    static void Request(uint32_t id, uint32_t session, const LocInfoRequest& q,
                        uint8_t emergency = 0) {
        auto* m = static_cast<LsimGnmPosnStartReq*>(calloc(1, sizeof(LsimGnmPosnStartReq)));
        m->v_SessionId = session;
        m->v_Emergency = emergency;
        m->locInfo = q;
        Post(id, m);
    }
    static void Msb(const LocInfoRequest& q, uint8_t emergency = 0) {
        Request(LSIM_GNM_POSN_START_MSB_GNSS_REQ, kSession, q, emergency);
    }
    static void Msa(const LocInfoRequest& q) {
        Request(LSIM_GNM_POSN_START_MSA_GNSS_REQ, kSession, q);
    }
    static void Abort(uint32_t session) {
        auto* m = static_cast<GnmLsimSessionMsg*>(calloc(1, sizeof(GnmLsimSessionMsg)));
        m->v_SessionId = session;
        Post(LSIM_GNM_POSN_ABORT_REQ, m);
    }
    static void Register(uint8_t on, uint16_t seconds) {
        auto* m = static_cast<LsimGnmUnsolRegInd*>(calloc(1, sizeof(LsimGnmUnsolRegInd)));
        m->v_Register = on;
        m->v_MinIntervalS = seconds;
        Post(LSIM_GNM_UNSOL_UPDT_REG_IND, m);
    }
    // A position report of the chip for the session.
    static void Gad(uint16_t instanceId, uint8_t status) {
        GnmGadDataRec r{};
        r.v_SessionId = instanceId;
        r.v_RespStat = status;
        r.gad.v_LatSign = 1;
        r.gad.v_Latitude = 0x123456;
        r.gad.v_Longitude = -0x12345;
        r.gad.v_AltDir = 0;
        r.gad.v_Altitude = 545;
        r.gad.v_HorAccMajor = 20;
        r.gad.v_HorAccMinor = 10;
        r.gad.v_HorAccBearing = 30;
        r.gad.v_AltUnc = 40;
        r.gad.v_Confidence = 67;
        r.gad.v_GnssUsed = 1;
        r.gad.v_TowMs = 123456;
        r.gad.v_Year = 2026;
        r.gad.v_Month = 12;
        r.gad.v_Day = 12;
        Bytes b(reinterpret_cast<const uint8_t*>(&r),
                reinterpret_cast<const uint8_t*>(&r) + sizeof r);
        FromChip(ChipFrame('N', 'G', 0, b));
        Settle();
    }
    // A measurement report of the chip for the session, with one GPS and one GLONASS satellite.
    static void Meas(uint16_t instanceId, uint8_t status) {
        GnmMeasRec r{};
        r.v_SessionId = instanceId;
        r.v_RespStat = status;
        r.gps.v_TowMs = 7000;
        r.gps.v_NumMeas = 1;
        r.gps.a_Meas[0].v_SvId = 5;
        r.gnss.v_GnssId = 'G';
        r.gnss.v_NumMeas = 1;
        r.gnss.a_Meas[0].v_GnssId = 'R';
        r.gnss.a_Meas[0].v_SvId = 9;
        Bytes b(reinterpret_cast<const uint8_t*>(&r),
                reinterpret_cast<const uint8_t*>(&r) + sizeof r);
        FromChip(ChipFrame('N', 'M', 0, b));
        Settle();
    }
    static std::vector<LsimCapture::Message> Lsim(uint32_t id) {
        Settle();
        EXPECT_TRUE(LsimCapture::Drain());
        return LsimCapture::Messages(id);
    }
    static std::vector<GnmLsimStartCnf> Confirms(uint32_t id) {
        std::vector<GnmLsimStartCnf> out;
        for (const auto& m : Lsim(id)) {
            GnmLsimStartCnf c{};
            memcpy(&c.v_SessionId, m.payload.data(), 8);
            out.push_back(c);
        }
        return out;
    }
    static std::vector<GnssPositionResult> Positions() {
        std::vector<GnssPositionResult> out;
        for (const auto& m : Lsim(GNM_LSIM_POSN_GNSS_POS_IND)) {
            GnmLsimGnssPosInd p{};
            memcpy(&p.result, m.payload.data(), m.payload.size());
            EXPECT_EQ(p.v_SessionId, kSession);
            out.push_back(p.result);
        }
        return out;
    }
    // The frames that carried a positioning start, decoded.
    static std::vector<SentFrame> Starts(const std::vector<SentFrame>& frames) {
        std::vector<SentFrame> out;
        for (const SentFrame& f : frames)
            if (f.mc == 'N' && f.mid == 's') out.push_back(f);
        return out;
    }
    static std::string Letters(const std::vector<SentFrame>& frames) {
        std::string s;
        for (const SentFrame& f : frames) s += char(f.mid);
        return s;
    }
    static GnmAssistRecord Record() {
        GnmAssistRecord copy{};
        RunOnGnm([&] {
            for (GnmInstance* p : g_GnmInstances.ap_Instances)
                if (p != nullptr && p->u32_Kind == GNM_INSTN_KIND_ASSIST && p->p_Record != nullptr)
                    copy = *static_cast<const GnmAssistRecord*>(p->p_Record);
        });
        return copy;
    }
    static uint16_t InstanceCount() {
        uint16_t n = 0;
        RunOnGnm([&] { n = g_GnmInstances.u16_Count; });
        return n;
    }
    static uint32_t Deadline(uint16_t instanceId) {
        uint32_t due = 0;
        RunOnGnm([&] {
            for (const GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries)
                if (e.u8_Used && e.u16_InstanceId == instanceId) due = e.u32_DueTime;
        });
        return due;
    }

    std::unique_ptr<LsimCapture> m_lsim;
};

// ---------------------------------------------------------------------------------------------
// The quality of service into the session record

struct FillCase {
    const char* what;
    LocInfoRequest q;
    uint8_t accepted;
    uint8_t mode, flags;
    uint32_t interval, respTime, early, maxAge;
    uint16_t reports;
};

LocInfoRequest With(LocInfoRequest q, uint32_t age, uint32_t early, uint16_t amount = 0) {
    q.v_AgeLimit = age;
    q.v_EarlyResponseTime = early;
    q.v_ReportAmount = amount;
    return q;
}

TEST_F(GnmNetPosTest, QualityOfServiceFillsTheRecordOrRefuses) {
    LocInfoRequest noGnss = Qos(1, 1, 20000);
    noGnss.v_Gnss = 0;
    // {what, request, accepted, mode, flags, interval, response, early, age, reports}
    const FillCase cases[] = {
        {"no GNSS", noGnss, 0, 0, 0, 0, 0, 0, 0, 0},
        {"location type 2", Qos(2, 1, 20000), 0, 0, 0, 0, 0, 0, 0, 0},
        {"MS-assisted, one report", Qos(0, 1, 20000), 1, 1, 0x12, 0, 20000, 0, 0, 1},
        {"response time 1", Qos(0, 1, 1), 1, 1, 0x12, 0, 1, 0, 0, 1},
        {"response time 7200000", Qos(1, 1, 7200000), 1, 1, 0x14, 0, 7200000, 0, 0, 1},
        {"response time 7200001", Qos(0, 1, 7200001), 0, 1, 0x12, 0, 7200001, 0, 0, 1},
        {"MS-assisted, response time 0", With(Qos(0, 1, 0), 5000, 0), 0, 1, 0x12, 0, 0, 0, 5000, 1},
        {"MS-based, response time 0 without age limit", Qos(1, 1, 0), 0, 1, 0x14, 0, 0, 0, 0, 1},
        {"MS-based, response time 0 with an age limit", With(Qos(1, 1, 0), 5000, 0), 1, 1, 0x14, 0,
         0, 0, 5000, 1},
        {"early response below the response time", With(Qos(1, 1, 20000), 3000, 5000), 1, 4, 0x14,
         1000, 20000, 5000, 3000, 1},
        {"early response equal to the response time", With(Qos(1, 1, 20000), 0, 20000), 1, 1, 0x14,
         0, 20000, 0, 0, 1},
        {"early response above the response time", With(Qos(0, 1, 20000), 0, 30000), 1, 1, 0x12, 0,
         20000, 0, 0, 1},
        {"periodic", With(Qos(0, 2, 3000), 9000, 500, 5), 1, 2, 0x12, 3000, 0, 0, 0, 5},
        {"periodic, interval 0", With(Qos(0, 2, 0), 0, 0, 5), 0, 2, 0x12, 0, 0, 0, 0, 5},
        {"periodic, interval 7200001", With(Qos(1, 2, 7200001), 0, 0, 5), 0, 2, 0x14, 7200001, 0, 0,
         0, 5},
        {"no reporting", Qos(1, 0, 20000), 1, 0, 0x14, 0, 0, 0, 0, 0},
        {"reporting type 3", Qos(1, 3, 20000), 0, 0, 0x14, 0, 0, 0, 0, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        GnmAssistRecord r{};
        r.u32_AssistId = 9;
        EXPECT_EQ(Gnm12_02FillGnssReqParams(&r, &c.q), c.accepted);
        if (c.q.v_Gnss == 0 || c.q.v_LocationType > 1) continue;
        EXPECT_EQ(r.u32_AssistId, 9u);
        EXPECT_EQ(r.u8_ReportingMode, c.mode);
        EXPECT_EQ(r.u8_RequestType, c.flags);
        EXPECT_EQ(r.u32_Interval, c.interval);
        EXPECT_EQ(r.u32_ResponseTime, c.respTime);
        EXPECT_EQ(r.u32_EarlyResponseTime, c.early);
        EXPECT_EQ(r.u32_MaxAge, c.maxAge);
        EXPECT_EQ(r.u16_NumReports, c.reports);
        EXPECT_EQ(r.u8_AllowedGnss, 33u);
        EXPECT_EQ(r.u32_SessionStartTick, 500000u);
    }
}

TEST_F(GnmNetPosTest, AssistanceAllowedOnlyWhenTheNetworkDoesNotDeliverIt) {
    for (uint8_t available : {0, 1}) {
        LocInfoRequest q = Qos(1, 1, 20000);
        q.v_AsstAvailable = available;
        q.v_VelocityTypes = 0x0F;
        q.v_ShapeTypes = 0x06;
        q.v_HorAcc = 20;
        q.v_VerAcc = 30;
        GnmAssistRecord r{};
        ASSERT_EQ(Gnm12_02FillGnssReqParams(&r, &q), 1u);
        EXPECT_EQ(r.u8_AssistAllowed, available ? 0u : 1u);
        EXPECT_EQ(r.u32_VelocityTypes, 0x0Fu);
        EXPECT_EQ(r.u32_ShapeTypes, 0x06u);
        EXPECT_EQ(r.u8_HorAcc, 20u);
        EXPECT_EQ(r.u8_VerAcc, 30u);
    }
}

// ---------------------------------------------------------------------------------------------
// Start, confirm and the chip start

struct StartCase {
    const char* what;
    bool msb;
    LocInfoRequest q;
    // 'N' 's': mode, start, stop, repetitions, interval, response, age, hor, ver, output, gnss
    uint8_t mode;
    uint32_t startS, stopS;
    uint16_t reps;
    uint32_t interval, resp, age;
    uint16_t hor, ver;
    uint8_t output;
    uint16_t gnss;
};

LocInfoRequest Acc(LocInfoRequest q, uint8_t hor, uint8_t ver, uint8_t gnss = 33) {
    q.v_HorAcc = hor;
    q.v_VerAcc = ver;
    q.v_Gnss = gnss;
    return q;
}

TEST_F(GnmNetPosTest, AcceptedRequestStartsTheChipWithTheSessionFields) {
    const StartCase cases[] = {
        {"MS-based, one report", true, Acc(With(Qos(1, 1, 20000), 60000, 0), 20, 30, 97), 1, 0, 0,
         0, 0, 19950, 60000, 57, 49, 2, 97},
        {"MS-assisted, early response", false, With(Qos(0, 1, 30000), 0, 10000), 2, 0, 0, 0, 1000,
         29950, 0, 0, 0, 8, 33},
        {"MS-assisted, periodic", false, With(Qos(0, 2, 5000), 0, 0, 4), 0, 0, 0, 4, 5000, 0, 0, 0,
         0, 8, 33},
        {"age beyond a day, response below 50 ms", true, With(Qos(1, 1, 40), 86400001, 0), 1, 0, 0,
         0, 0, 0, 0, 0, 0, 2, 33},
        {"accuracy beyond 16 bits", true, Acc(Qos(1, 1, 20000), 127, 255), 1, 0, 0, 0, 0, 19950, 0,
         0xFFFF, 0, 2, 33},
        {"no reporting", true, Qos(1, 0, 20000), 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 33},
    };
    uint16_t instance = 0;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.msb ? Msb(c.q) : Msa(c.q);
        const auto starts = Starts(Chip());
        ++instance;
        ASSERT_EQ(starts.size(), 1u);
        const SentFrame& f = starts[0];
        EXPECT_EQ(f.u16(0), instance);
        EXPECT_EQ(f.record[2], c.mode);
        EXPECT_EQ(f.u32(4), c.startS);
        EXPECT_EQ(f.u32(8), c.stopS);
        EXPECT_EQ(f.u16(12), c.reps);
        EXPECT_EQ(f.u32(16), c.interval);
        EXPECT_EQ(f.u32(20), c.resp);
        EXPECT_EQ(f.u32(24), c.age);
        EXPECT_EQ(f.u16(28), c.hor);
        EXPECT_EQ(f.u16(30), c.ver);
        EXPECT_EQ(f.record[32], c.output);
        EXPECT_EQ(f.u16(34), c.gnss);
        const auto cnf =
            Confirms(c.msb ? LSIM_GNM_POSN_START_MSB_GNSS_CNF : LSIM_GNM_POSN_START_MSA_GNSS_CNF);
        ASSERT_FALSE(cnf.empty());
        EXPECT_EQ(cnf.back().v_SessionId, kSession);
        EXPECT_EQ(cnf.back().v_Status, 0u);
        EXPECT_EQ(State(), a_GnmActiveState);
        Abort(kSession);
        Chip();
    }
    EXPECT_EQ(Count("Gnm05_57 : Wrong Session Type "), 1u);
}

TEST_F(GnmNetPosTest, RecoveryDeadlineIsTheNextResultPlus300Ms) {
    Msb(Qos(1, 1, 20000));
    Chip();
    EXPECT_EQ(Deadline(1), 500000u + 20000u + 300u);
    Abort(kSession);
    Chip();
    Msa(With(Qos(0, 2, 4000), 0, 0, 3));
    Chip();
    EXPECT_EQ(Deadline(2), 500000u + 4000u + 300u);
}

TEST_F(GnmNetPosTest, RefusalsConfirmStatusOneAndLeaveNothing) {
    LocInfoRequest noGnss = Qos(1, 1, 20000);
    noGnss.v_Gnss = 0;
    const struct {
        const char* what;
        bool msb;
        LocInfoRequest q;
    } cases[] = {
        {"no GNSS", true, noGnss},
        {"location type 2", false, Qos(2, 1, 20000)},
        {"response time out of range", false, Qos(0, 1, 7200001)},
        {"periodic interval 0", true, Qos(1, 2, 0)},
        {"reporting type 3", false, Qos(0, 3, 1000)},
    };
    size_t msb = 0, msa = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.msb ? Msb(c.q) : Msa(c.q);
        EXPECT_EQ(Letters(Chip()), "");
        const auto cnf =
            Confirms(c.msb ? LSIM_GNM_POSN_START_MSB_GNSS_CNF : LSIM_GNM_POSN_START_MSA_GNSS_CNF);
        ASSERT_EQ(cnf.size(), c.msb ? ++msb : ++msa);
        EXPECT_EQ(cnf.back().v_SessionId, kSession);
        EXPECT_EQ(cnf.back().v_Status, 1u);
        EXPECT_EQ(InstanceCount(), 0u);
        EXPECT_EQ(State(), a_GnmIdleState);
    }
}

TEST_F(GnmNetPosTest, RequestsBeforeTheChipRunsAreRefused) {
    Stop();
    m_lsim = std::make_unique<LsimCapture>();
    ASSERT_TRUE(m_lsim->spawned());
    Spawn(a_GnmInitState);
    Msb(Qos(1, 1, 20000));
    Msa(Qos(0, 1, 20000));
    EXPECT_EQ(Letters(Chip()), "");
    const auto msb = Confirms(LSIM_GNM_POSN_START_MSB_GNSS_CNF);
    const auto msa = Confirms(LSIM_GNM_POSN_START_MSA_GNSS_CNF);
    ASSERT_EQ(msb.size(), 1u);
    ASSERT_EQ(msa.size(), 1u);
    EXPECT_EQ(msb[0].v_Status, 1u);
    EXPECT_EQ(msa[0].v_Status, 1u);
    EXPECT_EQ(InstanceCount(), 0u);
    EXPECT_EQ(State(), a_GnmInitState);
}

TEST_F(GnmNetPosTest, SecondRequestOfTheSessionRestartsTheChipWithoutAskingForAssistanceAgain) {
    Msb(Qos(1, 1, 20000), 1);
    EXPECT_EQ(Letters(Chip()), "s");
    Msb(Qos(1, 1, 40000));
    const auto frames = Chip();
    EXPECT_EQ(Letters(frames), "ts");
    ASSERT_EQ(Starts(frames).size(), 1u);
    EXPECT_EQ(Starts(frames)[0].u16(0), 1u);
    EXPECT_EQ(Starts(frames)[0].u32(20), 39950u);
    EXPECT_EQ(InstanceCount(), 1u);
    EXPECT_EQ(Count("Gnm02_12: MODIFY session request received - LSIM_GNM_POSN_START_MSB_GNSS_REQ"),
              1u);
    // Only the new session asked the chip for its assistance status.
    EXPECT_EQ(Record().u8_AssistNeeded, 1u);
    EXPECT_EQ(m_polls, 1u);
    bool emergency = false;
    RunOnGnm([&] { emergency = g_GnmInstances.ap_Instances[0]->u8_Emergency == 1; });
    EXPECT_TRUE(emergency);
    const auto cnf = Confirms(LSIM_GNM_POSN_START_MSB_GNSS_CNF);
    ASSERT_EQ(cnf.size(), 2u);
    EXPECT_EQ(cnf[1].v_Status, 0u);
}

// ---------------------------------------------------------------------------------------------
// Results

TEST_F(GnmNetPosTest, PositionsGoToLsimUntilTheFinalOneEndsTheSession) {
    LocInfoRequest q = Qos(1, 1, 20000);
    Msb(q);
    Chip();
    Gad(1, GNM_RESP_VALID_MORE);
    Gad(1, GNM_RESP_VALID_FINAL);
    const auto frames = Chip();
    EXPECT_EQ(Letters(frames), "t");
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_EQ(pos[0].v_FinalReport, 0u);
    EXPECT_EQ(pos[1].v_FinalReport, 1u);
    EXPECT_EQ(pos[1].position.v_Status, 0u);
    EXPECT_EQ(pos[1].position.v_LatSign, 1u);
    EXPECT_EQ(pos[1].position.v_Latitude, 0x123456u);
    EXPECT_EQ(pos[1].position.v_Longitude, -0x12345);
    EXPECT_EQ(pos[1].position.v_Altitude, 545u);
    EXPECT_EQ(pos[1].v_GpsTow, 123456u);
    EXPECT_EQ(InstanceCount(), 0u);
    Gad(1, GNM_RESP_VALID_MORE);
    EXPECT_EQ(Positions().size(), 2u) << "a report for an ended session is dropped";
}

TEST_F(GnmNetPosTest, FinalInvalidReportSendsNoPositionAndEndsTheSession) {
    Msb(Qos(1, 1, 20000));
    Chip();
    Gad(1, GNM_RESP_INVALID_FINAL);
    EXPECT_EQ(Letters(Chip()), "t");
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0].v_FinalReport, 1u);
    EXPECT_EQ(pos[0].position.v_Status, 1u);
    EXPECT_EQ(InstanceCount(), 0u);
}

// Early response time 5000 ms: a report is early enough once elapsed + 1000 ms pass it.
TEST_F(GnmNetPosTest, EarlyResponseSendsOneReportPastItsTimeThenOnlyTheFinal) {
    struct Step {
        uint32_t at;  // ms after the request
        uint8_t status;
        bool sent;
    };
    const Step steps[] = {
        {3000, GNM_RESP_VALID_MORE, false},  // 4000 < 5000
        {4000, GNM_RESP_VALID_MORE, false},  // 5000 is not past 5000
        {4001, GNM_RESP_VALID_MORE, true},   // the early response
        {6000, GNM_RESP_VALID_MORE, false},  // the early response time is spent
        {9000, GNM_RESP_VALID_FINAL, true},
    };
    for (bool msb : {true, false}) {
        SCOPED_TRACE(msb ? "positions" : "measurements");
        g_Now.store(500000);
        LsimCapture::Clear();
        const LocInfoRequest q = With(Qos(msb ? 1 : 0, 1, 20000), 0, 5000);
        msb ? Msb(q) : Msa(q);
        const auto starts = Starts(Chip());
        ASSERT_EQ(starts.size(), 1u);
        const uint16_t id = starts[0].u16(0);
        const uint32_t ind = msb ? GNM_LSIM_POSN_GNSS_POS_IND : GNM_LSIM_POSN_GNSS_MSR_RESULT_IND;
        size_t sent = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.at);
            g_Now.store(500000 + s.at);
            msb ? Gad(id, s.status) : Meas(id, s.status);
            sent += s.sent;
            EXPECT_EQ(Lsim(ind).size(), sent);
        }
        EXPECT_EQ(InstanceCount(), 0u);
        Chip();
    }
}

TEST_F(GnmNetPosTest, MeasurementsGoToLsimAndPeriodicReportsMoveTheDeadline) {
    Msa(With(Qos(0, 2, 4000), 0, 0, 3));
    Chip();
    g_Now.store(503000);
    Meas(1, GNM_RESP_VALID_MORE);
    EXPECT_EQ(Deadline(1), 503000u + 4000u + 300u);
    Meas(1, GNM_RESP_INVALID_FINAL);
    EXPECT_EQ(Letters(Chip()), "t");
    const auto msgs = Lsim(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND);
    ASSERT_EQ(msgs.size(), 2u);
    GnmLsimMsrResultInd first{}, last{};
    memcpy(&first.result, msgs[0].payload.data(), msgs[0].payload.size());
    memcpy(&last.result, msgs[1].payload.data(), msgs[1].payload.size());
    EXPECT_EQ(first.v_SessionId, kSession);
    EXPECT_EQ(first.result.v_FinalReport, 0u);
    EXPECT_EQ(first.result.v_NoGpsMeas, 0u);
    EXPECT_EQ(first.result.v_NumGpsMeas, 1u);
    EXPECT_EQ(first.result.a_GpsMeas[0].v_SvId, 5u);
    EXPECT_EQ(first.result.v_NumBlocks, 1u);
    EXPECT_EQ(first.result.a_Blocks[0].v_Gnss, 32u);
    EXPECT_EQ(last.v_SessionId, kSession);
    EXPECT_EQ(last.result.v_FinalReport, 1u);
    EXPECT_EQ(last.result.v_NoGpsMeas, 1u);
    EXPECT_EQ(last.result.v_NoGnssMeas, 1u);
    EXPECT_EQ(InstanceCount(), 0u);
}

TEST_F(GnmNetPosTest, ChipRefusingTheStartGivesLsimTheFinalResultWithoutOne) {
    for (bool msb : {true, false}) {
        SCOPED_TRACE(msb ? "MS-based" : "MS-assisted");
        LsimCapture::Clear();
        msb ? Msb(Qos(1, 1, 20000)) : Msa(Qos(0, 1, 20000));
        Chip(1);
        const uint32_t ind = msb ? GNM_LSIM_POSN_GNSS_POS_IND : GNM_LSIM_POSN_GNSS_MSR_RESULT_IND;
        EXPECT_EQ(Lsim(ind).size(), 1u);
        EXPECT_EQ(InstanceCount(), 0u);
    }
    EXPECT_EQ(Count("Gnm05_54: Clearing Assist Session Instance"), 2u);
}

// Client sessions and network-triggered sessions report through the triggered services (a final
// periodic report ends the network's); a network session that does not report through the
// positioning results only ends on its final report.
TEST_F(GnmNetPosTest, PositionsOfOtherSessionsAreHandedOverOrOnlyEndThem) {
    const struct {
        const char* what;
        uint32_t kind;
        uint32_t sessionType;
        uint8_t requestType;
        uint8_t status;
        bool handedOver;
        bool ended;
    } cases[] = {
        {"client session", GNM_INSTN_KIND_NAF, 0, 0, GNM_RESP_VALID_MORE, true, false},
        {"network-triggered session", GNM_INSTN_KIND_ASSIST, 1, 0x04, GNM_RESP_VALID_FINAL, true,
         true},
        {"network session without reports, not final", GNM_INSTN_KIND_ASSIST, 0, 0x04,
         GNM_RESP_VALID_MORE, false, false},
        {"network session without reports, final", GNM_INSTN_KIND_ASSIST, 0, 0x04,
         GNM_RESP_INVALID_FINAL, false, true},
    };
    size_t handedOver = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t id = 0;
        RunOnGnm([&] {
            GnmInstance* p = nullptr;
            if (c.kind == GNM_INSTN_KIND_NAF) {
                p = Gnm02_11ReqNewInstn();
                ASSERT_TRUE(Gnm02_13AddNafParams(p, 77, nullptr));
                // A periodic session whose reports go to other parties through the network.
                NafOf(p)->u8_PosType = 0x12;
                NafOf(p)->u32_MoReqType = 1;
            } else {
                uint8_t modify = 0;
                p = Gnm02_12ReqAssistInstn(8, "test", c.sessionType, &modify);
                ASSERT_NE(p, nullptr);
                auto* a = static_cast<GnmAssistRecord*>(p->p_Record);
                a->u8_RequestType = c.requestType;
                if (c.sessionType == 1) a->u8_ReportingMode = 2;  // periodic reports
            }
            id = p->u16_InstanceId;
        });
        const uint16_t before = InstanceCount();
        Gad(id, c.status);
        handedOver += c.handedOver;
        ASSERT_TRUE(LsimCapture::Drain());
        // Handed over: the position reaches LSIM as a trigger report.
        EXPECT_EQ(LsimCapture::Messages(GNM_LSIM_TRIGGER_REPORT_IND).size(), handedOver);
        EXPECT_EQ(InstanceCount(), c.ended ? before - 1 : before);
        EXPECT_EQ(Letters(Chip()), c.ended ? "t" : "");
    }
    EXPECT_EQ(Positions().size(), 0u);
    EXPECT_EQ(Count("Gnm05_28 : Provided session id is not valid "), 1u);
    Gad(999, GNM_RESP_VALID_MORE);
    EXPECT_EQ(Positions().size(), 0u);
}

TEST_F(GnmNetPosTest, MeasurementsOfAClientSessionAreNotSent) {
    RunOnGnm([] {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        ASSERT_TRUE(Gnm02_13AddNafParams(p, 77, nullptr));
    });
    Meas(1, GNM_RESP_VALID_FINAL);
    EXPECT_EQ(Lsim(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND).size(), 0u);
    EXPECT_EQ(Count("Gnm05_33 : GNSS Measurements Not sent "), 1u);
    EXPECT_EQ(InstanceCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Abort

TEST_F(GnmNetPosTest, AbortStopsTheChipConfirmsAndReturnsToIdleWhenNothingIsLeft) {
    Msb(Qos(1, 1, 20000));
    Request(LSIM_GNM_POSN_START_MSA_GNSS_REQ, 4, Qos(0, 1, 20000));
    Chip();
    Abort(7);
    EXPECT_EQ(Letters(Chip()), "");
    EXPECT_EQ(Count("Wrong session ID in LSIM_GNM_POSN_ABORT_REQ"), 1u);
    Abort(kSession);
    EXPECT_EQ(Letters(Chip()), "t");
    EXPECT_EQ(State(), a_GnmActiveState);
    Abort(4);
    EXPECT_EQ(Letters(Chip()), "t");
    EXPECT_EQ(State(), a_GnmIdleState);
    const auto cnf = Lsim(LSIM_GNM_POSN_ABORT_CNF);
    ASSERT_EQ(cnf.size(), 2u);
    EXPECT_EQ(cnf[0].as<uint32_t>(), kSession);
    EXPECT_EQ(cnf[1].as<uint32_t>(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Chip reset

// An abort while the chip restarts ends the session at once, with no chip to tell: it is
// confirmed and GNM stays in Reset until the chip is back.
TEST_F(GnmNetPosTest, AbortDuringAChipResetIsConfirmedWithoutAChipFrame) {
    GnmChipRestart restart;
    ASSERT_TRUE(restart.ok());
    Msb(Qos(1, 1, 20000));
    Chip();
    GnmChipRestart::Fail();
    ASSERT_EQ(State(), a_GnmResetState);
    Take();
    Abort(7);
    Abort(kSession);
    EXPECT_EQ(State(), a_GnmResetState);
    EXPECT_TRUE(Take().empty()) << "no frame for a chip that is being restarted";
    const auto cnf = Lsim(LSIM_GNM_POSN_ABORT_CNF);
    ASSERT_EQ(cnf.size(), 1u);
    EXPECT_EQ(cnf[0].as<uint32_t>(), kSession);
    EXPECT_EQ(InstanceCount(), 0u);
    EXPECT_EQ(Count("Wrong session ID in LSIM_GNM_POSN_ABORT_REQ"), 1u);
    GnmChipRestart::Stopped();
    Settle();
    GnmChipRestart::Started();
    EXPECT_EQ(State(), a_GnmIdleState);
}

// The restarted chip runs none of the network sessions: each gets its final result without a
// position or measurements and ends. A response deadline that passed during the reset does not
// hold back those of later sessions.
TEST_F(GnmNetPosTest, RestartEndsEveryNetworkSessionAndLaterDeadlinesStillFire) {
    GnmChipRestart restart;
    ASSERT_TRUE(restart.ok());
    Msb(Qos(1, 1, 3000));  // its deadline passes 3300 ms after the start
    Request(LSIM_GNM_POSN_START_MSA_GNSS_REQ, 4, Qos(0, 1, 20000));
    Chip();
    GnmChipRestart::Fail();
    ASSERT_EQ(State(), a_GnmResetState);
    // The first deadline expires in Reset.
    const auto expired = [this] {
        const auto t = Texts();
        return std::any_of(t.begin(), t.end(), [](const std::string& s) {
            return s.find("Unexpected message received. MID : 802C06") != std::string::npos;
        });
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!expired() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(expired());
    GnmChipRestart::Stopped();
    Settle();
    GnmChipRestart::Started();
    EXPECT_EQ(State(), a_GnmIdleState);
    EXPECT_EQ(InstanceCount(), 0u);
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0].v_FinalReport, 1u);
    EXPECT_EQ(pos[0].position.v_Status, 1u);
    const auto meas = Lsim(GNM_LSIM_POSN_GNSS_MSR_RESULT_IND);
    ASSERT_EQ(meas.size(), 1u);
    GnmLsimMsrResultInd m{};
    memcpy(&m.result, meas[0].payload.data(), meas[0].payload.size());
    EXPECT_EQ(m.v_SessionId, 4u);
    EXPECT_EQ(m.result.v_FinalReport, 1u);
    EXPECT_EQ(m.result.v_NoGpsMeas, 1u);
    EXPECT_EQ(m.result.v_NoGnssMeas, 1u);

    // A later session whose deadline comes after the one that expired in Reset.
    g_Now.store(510000);
    Request(LSIM_GNM_POSN_START_MSB_GNSS_REQ, 5, Qos(1, 1, 1));
    Chip();
    uint16_t id = 0;
    RunOnGnm([&] { id = Gnm02_33GetInstnFromAssistId(5, 0)->u16_InstanceId; });
    const std::string fired =
        "Gnm05_31 : Response timeout, Recovery may be required. InstnId =" + std::to_string(id);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Count(fired) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count(fired), 1u) << "the new session's deadline fires";
}

// ---------------------------------------------------------------------------------------------
// Confirms and the chip's stop answer

TEST_F(GnmNetPosTest, ConfirmsWithUnknownStatusOrTypeAreNotSent) {
    RunOnGnm([] {
        Gnm02_31SendGnssReqCnf(12, 1, 4);
        Gnm02_31SendGnssReqCnf(13, 2, 4);
        Gnm02_31SendGnssReqCnf(0, 3, 3);
        Gnm02_31SendGnssReqCnf(0, 4, 2);
    });
    const auto msb = Confirms(LSIM_GNM_POSN_START_MSB_GNSS_CNF);
    const auto msa = Confirms(LSIM_GNM_POSN_START_MSA_GNSS_CNF);
    ASSERT_EQ(msb.size(), 1u);
    EXPECT_EQ(msb[0].v_SessionId, 1u);
    EXPECT_EQ(msb[0].v_Status, 12u);
    ASSERT_EQ(msa.size(), 1u);
    EXPECT_EQ(msa[0].v_SessionId, 4u);
    EXPECT_EQ(Count("Gnm02_31 : Unknown Status Code"), 1u);
    EXPECT_EQ(Count("Gnm02_31 : Unhandled request type"), 1u);
}

TEST_F(GnmNetPosTest, ChipStopAnswerIsTracedByItsResult) {
    FromChip(ChipFrame('N', 'T', 0, {5, 0, 0, 0}));
    FromChip(ChipFrame('N', 'T', 0, {6, 0, 1, 0}));
    Settle();
    EXPECT_EQ(Count("Gnm05_55: Pos request Response for Session 5"), 1u);
    EXPECT_EQ(Count("Gnm05_55: Stop Pos request Accepted"), 1u);
    EXPECT_EQ(Count("Gnm05_55: Pos request Response for Session 6"), 1u);
    EXPECT_EQ(Count("Gnm05_55: Stop Pos request Failed"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Unsolicited positions

struct UnsolCase {
    const char* what;
    uint8_t registerByte;
    uint16_t seconds;
    std::vector<uint32_t> at;    // ms after the registration
    std::vector<uint32_t> sent;  // those that reach LSIM
    uint32_t storedMs;
};

TEST_F(GnmNetPosTest, UnsolicitedPositionsKeepTheMinimumInterval) {
    const UnsolCase cases[] = {
        {"5 s", 1, 5, {0, 3000, 6000}, {0, 6000}, 5000},
        {"exactly the interval is not more", 1, 5, {0, 5000, 5001}, {0, 5001}, 5000},
        {"70 s stays 70000 ms", 1, 70, {0, 4465, 65536, 70000, 70001}, {0, 70001}, 70000},
        {"deregistered", 0, 5, {0, 6000}, {}, 5000},
        {"any other first byte deregisters", 2, 1, {0, 6000}, {}, 1000},
    };
    for (const UnsolCase& c : cases) {
        SCOPED_TRACE(c.what);
        LsimCapture::Clear();
        RunOnGnm([] { memset(&g_UnSolicitedLsimPos, 0, sizeof g_UnSolicitedLsimPos); });
        const uint32_t t0 = 0xFFFFF000u;  // across the wrap of the tick counter
        g_Now.store(t0);
        Register(c.registerByte, c.seconds);
        Settle();
        uint32_t stored = 0;
        RunOnGnm([&] { stored = g_UnSolicitedLsimPos.u32_IntervalMs; });
        EXPECT_EQ(stored, c.storedMs);
        std::vector<uint32_t> sentAt;
        for (uint32_t at : c.at) {
            g_Now.store(t0 + at);
            GnssRefPosition p{};
            p.v_Latitude = at;
            RunOnGnm([&] { Gnm02_74SendUnSolicitedPosToLsim(&p); });
        }
        for (const auto& m : Lsim(GNM_LSIM_UNSOL_POS_UPDT_IND))
            sentAt.push_back(m.as<GnssRefPosition>().v_Latitude);
        EXPECT_EQ(sentAt, c.sent);
    }
    EXPECT_EQ(Count("Gnm12_41: g_UnSolicitedLsimPosUpdtReq=1, Interval=70000"), 1u);
}

// A client's periodic fixes from the chip reach LSIM as unsolicited positions, no closer together
// than its minimum interval.
TEST_F(GnmNetPosTest, ClientFixesReachLsimAsUnsolicitedPositions) {
    Register(1, 5);
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(
                  5, [](uint32_t, uint32_t, GnmFixData) {}, 1, 0, 1000),
              0u);
    Chip();
    for (uint32_t at : {0u, 3000u, 6000u}) {
        g_Now.store(600000 + at);
        const uint32_t tag = 1000 + at;
        GnmNavDataRec nav{};
        nav.v_SessionId = 1;
        nav.fix.v_TimeTag = tag;
        nav.fix.v_TimeValid = 1;
        nav.fix.v_DateValid = 1;
        nav.fix.v_Year = 2026;
        nav.fix.v_Month = 12;
        nav.fix.v_Day = 12;
        nav.fix.v_Latitude = 0x40000000;    // 45 degrees
        nav.fix.v_Longitude = -0x40000000;  // -90 degrees
        nav.fix.v_AltEllipsoid = 1234;      // dm
        nav.fix.v_FixType = 3;
        nav.fix.v_FixValid = 1;
        nav.fix.v_PosValid = 1;
        nav.fix.v_ManualMode = 2;
        GnmSvStatusRec sv{};
        sv.v_SessionId = 1;
        sv.list.v_TimeTag = tag;
        GnmAsstStatusRec asst{};
        asst.v_SessionId = 1;
        asst.status.v_TimeTag = tag;
        asst.status.v_NumGnss = 1;
        asst.status.a_Gnss[0].v_GnssId = 'G';
        asst.status.a_Gnss[0].v_AlmModel = 1;
        asst.status.a_Gnss[0].v_NavModel = 1;
        asst.status.a_Gnss[0].v_ClockModel = 1;
        const uint8_t* n = reinterpret_cast<const uint8_t*>(&nav);
        const uint8_t* v = reinterpret_cast<const uint8_t*>(&sv);
        const uint8_t* a = reinterpret_cast<const uint8_t*>(&asst);
        FromChip(ChipFrame('N', 'N', 0, Bytes(n, n + sizeof nav)));
        FromChip(ChipFrame('N', 'V', 0, Bytes(v, v + sizeof sv)));
        FromChip(ChipFrame('N', 'A', 0, Bytes(a, a + sizeof asst)));
        Settle();
    }
    const auto sent = Lsim(GNM_LSIM_UNSOL_POS_UPDT_IND);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& m : sent) {
        const GnssRefPosition p = m.as<GnssRefPosition>();
        EXPECT_EQ(p.v_Status, 0u);
        EXPECT_EQ(p.v_3DFix, 1u);
        EXPECT_EQ(p.v_LatSign, 0u);
        EXPECT_EQ(p.v_Latitude, 4194304u);
        EXPECT_EQ(p.v_Longitude, -4194304);
        EXPECT_EQ(p.v_Altitude, 123u);
    }
}

// The chip's geofence event reports carry a position that LSIM gets as an unsolicited one.
TEST_F(GnmNetPosTest, GeofenceEventPositionsReachLsimAsUnsolicitedPositions) {
    Register(1, 5);
    RunOnGnm([] {
        GnmInstance* p = Gnm02_11ReqNewInstn();
        ASSERT_TRUE(Gnm02_13AddNafParams(p, 77, nullptr));
    });
    Bytes r(44, 0);
    r[0] = 1;  // instance 1
    r[2] = 2;  // event type
    uint8_t* p = &r[4];
    p[0] = 1;  // south
    const uint32_t lat = 4194304;
    const int32_t lon = -4194304;
    const int16_t alt = -321;
    memcpy(p + 4, &lat, 4);
    memcpy(p + 8, &lon, 4);
    memcpy(p + 12, &alt, 2);
    p[20] = 10;  // semi-major code
    p[21] = 93;  // semi-minor code
    p[22] = 45;  // orientation
    p[23] = 3;   // item C
    p[24] = 4;   // item D
    const uint16_t year = 2020;
    memcpy(p + 28, &year, 2);
    p[30] = 1;
    p[31] = 2;
    FromChip(ChipFrame('F', 'E', 0, r));
    g_Now.store(g_Now.load() + 1000);  // inside the minimum interval
    FromChip(ChipFrame('F', 'E', 1, r));
    Settle();
    const auto sent = Lsim(GNM_LSIM_UNSOL_POS_UPDT_IND);
    ASSERT_EQ(sent.size(), 1u);
    const GnssRefPosition got = sent[0].as<GnssRefPosition>();
    EXPECT_EQ(got.v_Status, 0u);
    EXPECT_EQ(got.v_LatSign, 1u);
    EXPECT_EQ(got.v_Latitude, lat);
    EXPECT_EQ(got.v_Longitude, lon);
    EXPECT_EQ(got.v_Altitude, 321u);
    EXPECT_EQ(got.v_UncSemiMajor, 10u);
    EXPECT_EQ(got.v_UncSemiMinor, 93u);
    EXPECT_EQ(got.v_AltUnc, 3u);
    EXPECT_EQ(got.v_Confidence, 4u);
    EXPECT_EQ(got.v_Shape, uint32_t(GAD_SHAPE_CIRCLE));
    EXPECT_EQ(got.v_InnerRadius, -1);
}

}  // namespace
}  // namespace gnmtest
