// Fine-time assistance: the confirmation checks, the pulse request (gap, stuck request, trigger,
// cell-time type and identity), the stores ignored while a request is out, and the delta that
// reaches GNM for SIB16, GSM, WCDMA and LTE cell times, and the network results and aborts that
// clear the stored times. LSIM's handlers run on the test's thread beside a scripted GNM; LSIM's
// millisecond tick is the test's.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "LsimScriptedPeers.h"
#include "LsimTraces.h"
#include "PorticoClock.h"
#include "lsim01main.h"
#include "lsim02asstdlv.h"
#include "lsim04posn.h"
#include "lsim07fta.h"
#include "lsim11sessions.h"
#include "lsim13config.h"

namespace {

using lsimtest::Handle;

std::vector<GnsFtaPulseReq> g_Requests;
uint32_t g_Now = 0;

uint32_t Now() {
    return g_Now;
}

void FtaClient(uint32_t event, uint32_t length, void* p_Data) {
    ASSERT_EQ(0u, event);
    ASSERT_EQ(12u, length);
    GnsFtaPulseReq r;
    memcpy(&r, p_Data, sizeof r);
    g_Requests.push_back(r);
}

const std::vector<lsimtest::PayloadSize> kSizes = {
    {LSIM_GNM_FTA_PULSE_IND, sizeof(LsimGnmFtaPulseInd)},
    {GNS_LSIM_FTA_PULSE_CNF, sizeof(GnsLsimFtaPulseCnf)},
    {GNS_LSIM_FTA_INIT_IND, sizeof(GnsLsimFtaInitInd)},
};

template <typename T>
void Put(uint8_t* p_Bytes, size_t offset, T v) {
    memcpy(p_Bytes + offset, &v, sizeof v);
}

// Cell times: the stored one (a cell-time block) and the confirmed one share their 20 bytes.
CellTime Gsm(uint32_t frame, uint16_t qbit, uint8_t slot) {
    CellTime c{};
    c.v_Type = LSIM_FTA_CELL_GSM;
    Put(c.a_Rest, LSIM_FTA_GSM_FRAME, frame);
    Put(c.a_Rest, LSIM_FTA_GSM_QBIT, qbit);
    c.a_Rest[LSIM_FTA_GSM_SLOT] = slot;
    return c;
}
CellTime Wcdma(uint32_t type, uint32_t low, uint16_t high, uint16_t sfn, uint16_t psc,
               uint8_t cpid) {
    CellTime c{};
    c.v_Type = type;
    Put(c.a_Rest, LSIM_FTA_WCDMA_TIME_LOW, low);
    Put(c.a_Rest, LSIM_FTA_WCDMA_TIME_HIGH, high);
    Put(c.a_Rest, LSIM_FTA_WCDMA_SFN, sfn);
    Put(c.a_Rest, LSIM_FTA_WCDMA_PSC, psc);
    c.a_Rest[LSIM_FTA_WCDMA_CPID] = cpid;
    return c;
}
NetworkTime Lte(uint16_t secs, uint32_t frac, uint16_t earfcn, uint32_t type = 4) {
    NetworkTime n{};
    n.v_Type = type;
    Put(n.a_CellIdentity, LSIM_FTA_NWT_EARFCN, earfcn);
    n.v_Secs = secs;
    n.v_FracSecs = frac;
    return n;
}
GnsFtaPulseCnf Cnf(const CellTime& c, uint32_t trigger = 0) {
    GnsFtaPulseCnf cnf{};
    cnf.v_CellTimeType = c.v_Type;
    memcpy(cnf.a_CellTime, c.a_Rest, sizeof cnf.a_CellTime);
    cnf.v_TriggerSource = trigger;
    return cnf;
}
GnsFtaPulseCnf LteCnf(uint16_t frame, uint32_t trigger = 0) {
    GnsFtaPulseCnf cnf{};
    cnf.v_CellTimeType = LSIM_FTA_CELL_LTE;
    Put(cnf.a_CellTime, LSIM_FTA_LTE_FRAME, frame);
    cnf.v_TriggerSource = trigger;
    return cnf;
}

GpsRefTime RefTime() {
    GpsRefTime t{};
    t.v_Tow = 216017000;
    t.v_Week = 1886;
    t.v_NumTowAssist = 2;
    return t;
}

class Fta : public ::testing::Test {
protected:
    void SetUp() override {
        g_Requests.clear();
        g_Now = 50000;
        g_LsimClockTicks.store(Now);
        lsim7_08FtaClearInfo();
        vg_FtaPulseReqOngoing = 0;
        vg_LastPulseCnfOsTime = 0;
        vg_FtaPulseReqOsTime = 0;
        vg_GnsFtaCallback.store(FtaClient);
        ASSERT_TRUE(peers.spawned());
    }
    void TearDown() override {
        peers.drain();
        vg_GnsFtaCallback.store(nullptr);
        g_LsimClockTicks.store(AgpsLinuxGetClockTicks);
        g_LsimUserConfig.u32_Capabilities = 0;
        lsim7_08FtaClearInfo();
        vg_FtaPulseReqOngoing = 0;
        vg_LastPulseCnfOsTime = 0;
    }
    static void Confirm(const GnsFtaPulseCnf& cnf, uint8_t simId = 1) {
        GnsLsimFtaPulseCnf m{};
        m.cnf = cnf;
        m.v_SimId = simId;
        Handle(lsim7_20HandleFtaPulseCnf, GNS_LSIM_FTA_PULSE_CNF, m);
    }
    // A GPS reference time with its cell time, asked for a pulse on SIM 1 and confirmed.
    static void Pulse(const CellTime* p_Cell, const NetworkTime* p_Nwt, const GnsFtaPulseCnf& cnf) {
        const GpsRefTime t = RefTime();
        lsim7_09FtaUpdateGpsRefTime(&t);
        lsim7_04FtaStoreCelltime(p_Cell, p_Nwt, nullptr);
        lsim7_01HandleFtaPulseReq(0, 1);
        Confirm(cnf);
    }
    std::vector<LsimGnmFtaPulseInd> ToGnm() {
        std::vector<LsimGnmFtaPulseInd> out;
        for (const auto& p : peers.toGnm())
            if (p.id == LSIM_GNM_FTA_PULSE_IND) out.push_back(p.as<LsimGnmFtaPulseInd>());
        return out;
    }

    lsimtest::LsimTraces traces;
    lsimtest::ScriptedPeers peers{kSizes};
};

TEST_F(Fta, ConfirmationChecks) {
    const CellTime gsm = Gsm(1, 2, 3);
    struct Case {
        GnsFtaPulseCnf cnf;
        const char* refusal;  // null: posted
    } const cases[] = {
        {Cnf(CellTime{}, 0), "GNS_FtaPulseCnf:Invalid Cell Time Type[0]"},
        {Cnf(CellTime{5, {}}, 1), "GNS_FtaPulseCnf:Invalid Cell Time Type[5]"},
        {Cnf(gsm, 2), "GNS_FtaPulseCnf:Unexpected CellTime Type[1]"},
        {Cnf(gsm, 3), "GNS_FtaPulseCnf:Invalid Trigger Source[3]"},
        {Cnf(gsm, 1), nullptr},
        {LteCnf(7, 2), nullptr},
    };
    for (const Case& c : cases) {
        traces.clear();
        GNS_FtaPulseCnf(&c.cnf, 2);
        if (c.refusal != nullptr) {
            EXPECT_EQ(std::vector<std::string>{c.refusal}, traces.texts(LBS_OSA_TRACE_MOD_LSIM));
        }
    }
    GNS_FtaPulseCnf(nullptr, 2);
    EXPECT_TRUE(traces.lsim("GNS_FtaPulseCnf:Invalid data for FTA Pulse"));
    vg_GnsFtaCallback.store(nullptr);
    GNS_FtaPulseCnf(&cases[4].cnf, 2);
    EXPECT_TRUE(traces.lsim("GNS_FtaPulseCnf:FTA Functionality Not Registered"));
    const auto lsim = peers.toLsim();
    ASSERT_EQ(2u, lsim.size());
    const auto m = lsim[0].as<GnsLsimFtaPulseCnf>();
    EXPECT_EQ(0, memcmp(&cases[4].cnf, &m.cnf, sizeof m.cnf));
    EXPECT_EQ(2u, m.v_SimId);
}

TEST_F(Fta, RegistrationClearsTheStoredTimesOnLsimsThread) {
    EXPECT_EQ(1u, GNS_FtaInitialize(FtaClient));
    EXPECT_EQ(1u, GNS_FtaInitialize(nullptr));
    EXPECT_EQ(nullptr, vg_GnsFtaCallback.load());
    const auto lsim = peers.toLsim();
    ASSERT_EQ(2u, lsim.size());
    EXPECT_EQ(1u, lsim[0].as<GnsLsimFtaInitInd>().v_Registered);
    EXPECT_EQ(0u, lsim[1].as<GnsLsimFtaInitInd>().v_Registered);

    const GpsRefTime t = RefTime();
    lsim7_09FtaUpdateGpsRefTime(&t);
    const uint16_t frame = 9;
    lsim7_04FtaStoreCelltime(nullptr, nullptr, &frame);
    GnsLsimFtaInitInd m = lsim[0].as<GnsLsimFtaInitInd>();
    Handle(lsim7_21HandleFtaInitInd, GNS_LSIM_FTA_INIT_IND, m);
    EXPECT_EQ(uint32_t(LSIM_FTA_REF_NONE), vg_FtaInfo.v_RefTimeKind);
    EXPECT_EQ(uint32_t(LSIM_FTA_ORIGIN_NONE), vg_FtaInfo.v_CellTimeOrigin);
}

TEST_F(Fta, RequestsKeepTheirGapFromTheLastConfirmation) {
    const uint16_t frame = 1;
    lsim7_04FtaStoreCelltime(nullptr, nullptr, &frame);
    struct Case {
        uint32_t last, now;
        bool granted;
        const char* refusal;
    } const cases[] = {
        {0, 50000, true, nullptr},  // the first request
        {47000, 50000, false,
         "-lsim7_01HandleFtaPulseReq: FTA Req was done 3000(ms) earlier. Min Gap should be "
         "4000(ms)"},
        {46000, 50000, false,
         "-lsim7_01HandleFtaPulseReq: FTA Req was done 4000(ms) earlier. Min Gap should be "
         "4000(ms)"},
        {45999, 50000, true, nullptr},
        {0xFFFFF000u, 0x100u, true, nullptr},  // 4352 ms across the wrap
        {0xFFFFFF00u, 0x100u, false,
         "-lsim7_01HandleFtaPulseReq: FTA Req was done 512(ms) earlier. OsTimeRollover "
         "Occured. Min Gap should be 4000(ms)"},
    };
    for (const Case& c : cases) {
        traces.clear();
        g_Requests.clear();
        vg_FtaPulseReqOngoing = 0;
        vg_LastPulseCnfOsTime = c.last;
        g_Now = c.now;
        lsim7_01HandleFtaPulseReq(4, 1);
        EXPECT_EQ(c.granted ? 1u : 0u, g_Requests.size()) << c.last;
        EXPECT_EQ(c.granted ? 1u : 0u, vg_FtaPulseReqOngoing) << c.last;
        if (c.refusal != nullptr) {
            EXPECT_TRUE(traces.lsim(c.refusal)) << c.last;
        }
    }
    // Without a clock the request goes.
    vg_FtaPulseReqOngoing = 0;
    vg_LastPulseCnfOsTime = 49999;
    g_Now = 0;
    g_Requests.clear();
    lsim7_01HandleFtaPulseReq(4, 1);
    EXPECT_EQ(1u, g_Requests.size());
    EXPECT_TRUE(
        traces.lsim("-lsim7_01HandleFtaPulseReq: Could not get OS Ms Count, Allowing FTA Request"));
}

TEST_F(Fta, AStuckRequestIsGivenUpAfterTenSeconds) {
    const uint16_t frame = 1;
    lsim7_04FtaStoreCelltime(nullptr, nullptr, &frame);
    g_Now = 100000;
    lsim7_01HandleFtaPulseReq(4, 1);
    ASSERT_EQ(1u, g_Requests.size());

    // While it is out: later requests and every store are refused.
    g_Now = 110000;
    lsim7_01HandleFtaPulseReq(0, 1);
    EXPECT_TRUE(traces.lsim(
        "lsim7_01HandleFtaPulseReq :FTA Session Ongoing, rejecting new FTA request from SRC:0"));
    const GpsRefTime t = RefTime();
    lsim7_09FtaUpdateGpsRefTime(&t);
    EXPECT_TRUE(traces.lsim("lsim7_09FtaUpdateGpsRefTime: FTA is in progress, Update ignored"));
    const CellTime gsm = Gsm(5, 0, 0);
    lsim7_04FtaStoreCelltime(&gsm, nullptr, nullptr);
    EXPECT_TRUE(traces.lsim("lsim7_04FtaStoreCelltime: FTA request is progress, Update ignored"));
    EXPECT_EQ(uint32_t(LSIM_FTA_REF_NONE), vg_FtaInfo.v_RefTimeKind);
    EXPECT_EQ(uint32_t(LSIM_FTA_ORIGIN_SIB16), vg_FtaInfo.v_CellTimeOrigin);
    EXPECT_EQ(1u, g_Requests.size());

    g_Now = 110001;
    lsim7_01HandleFtaPulseReq(4, 2);
    EXPECT_TRUE(
        traces.lsim("lsim7_01HandleFtaPulseReq: FTA request unanswered for 10001(ms), given up"));
    ASSERT_EQ(2u, g_Requests.size());
    EXPECT_EQ(2u, g_Requests[1].v_SimId);
    EXPECT_EQ(1u, vg_FtaPulseReqOngoing);
}

TEST_F(Fta, TheRequestNamesTheStoredCellTimeAndTheTrigger) {
    const CellTime gsm = Gsm(1, 0, 0);
    const CellTime fdd = Wcdma(2, 0, 0, 0, 0x1A2, 0);
    const CellTime tdd = Wcdma(3, 0, 0, 0, 0, 77);
    const NetworkTime lte = Lte(3, 0, 6300);
    const uint16_t frame = 9;
    struct Case {
        const CellTime* cell;
        const NetworkTime* nwt;
        const uint16_t* sib16;
        uint32_t source;
        uint32_t type;
        uint16_t identity;
        uint32_t trigger;
    } const cases[] = {
        {&gsm, nullptr, nullptr, 0, 1, 0xFFFF, 0},   {&fdd, nullptr, nullptr, 1, 2, 0x1A2, 1},
        {&tdd, nullptr, nullptr, 0, 3, 77, 0},       {nullptr, &lte, nullptr, 1, 4, 6300, 1},
        {nullptr, nullptr, &frame, 4, 4, 0xFFFF, 2},
    };
    for (const Case& c : cases) {
        g_Requests.clear();
        vg_FtaPulseReqOngoing = 0;
        lsim7_04FtaStoreCelltime(c.cell, c.nwt, c.sib16);
        lsim7_01HandleFtaPulseReq(c.source, 3);
        ASSERT_EQ(1u, g_Requests.size()) << c.type;
        EXPECT_EQ(c.type, g_Requests[0].v_CellTimeType);
        EXPECT_EQ(c.identity, g_Requests[0].v_CellIdentity) << c.type;
        EXPECT_EQ(3u, g_Requests[0].v_SimId);
        EXPECT_EQ(c.trigger, g_Requests[0].v_Trigger);
    }

    // No request: an unknown source, a network time that is not LTE, no stored cell time, no
    // client (and then nothing is out).
    vg_FtaPulseReqOngoing = 0;
    g_Requests.clear();
    lsim7_01HandleFtaPulseReq(3, 3);
    EXPECT_TRUE(traces.lsim("lsim7_01HandleFtaPulseReq:Unsupported Src[3]"));
    const NetworkTime gsmNwt = Lte(3, 0, 1, LSIM_FTA_CELL_GSM);
    lsim7_04FtaStoreCelltime(nullptr, &gsmNwt, nullptr);
    lsim7_01HandleFtaPulseReq(0, 3);
    EXPECT_TRUE(
        traces.lsim("lsim7_01HandleFtaPulseReq: Inconsistent time format received or No "
                    "previous network time info. FTA request not sent with Network time type"));
    lsim7_08FtaClearInfo();
    traces.clear();
    lsim7_01HandleFtaPulseReq(0, 3);
    EXPECT_TRUE(traces.texts(LBS_OSA_TRACE_MOD_LSIM).empty()) << "silent without a cell time";
    EXPECT_TRUE(g_Requests.empty());
    lsim7_04FtaStoreCelltime(&gsm, nullptr, nullptr);
    vg_GnsFtaCallback.store(nullptr);
    lsim7_01HandleFtaPulseReq(0, 3);
    EXPECT_TRUE(traces.lsim("lsim7_01HandleFtaPulseReq:FTA Functionality Not Registered"));
    EXPECT_EQ(0u, vg_FtaPulseReqOngoing);
}

TEST_F(Fta, DeltasByCellTime) {
    const CellTime gsm1000 = Gsm(1000, 0, 0);
    const CellTime gsm1000q1 = Gsm(1000, 1, 0);
    const CellTime gsmLate = Gsm(0x96000, 0, 0);
    const CellTime gsmHigh = Gsm(0x97000, 0, 0);
    const CellTime fdd = Wcdma(2, 0, 1, 4000, 5, 0);
    const CellTime tdd = Wcdma(3, 0, 1, 4000, 0, 5);
    const NetworkTime lte5 = Lte(5, 400000, 100);
    const NetworkTime lte21 = Lte(21, 0, 100);
    const NetworkTime lte5000 = Lte(5000, 0, 100);
    struct Case {
        const char* what;
        const CellTime* cell;
        const NetworkTime* nwt;
        GnsFtaPulseCnf cnf;
        uint32_t delta;
    } const cases[] = {
        {"GSM quarter bits 65", &gsm1000, nullptr, Cnf(Gsm(1000, 65, 0)), 60},
        {"GSM one slot and a frame", &gsm1000, nullptr, Cnf(Gsm(1001, 0, 1)),
         (5000 + 625) * 60 / 65},
        // 20000 frames after the stored one, across the wrap: 20000 x 5000 x 60 is past 32 bits.
        {"GSM across the hyperframe", &gsmLate, nullptr, Cnf(Gsm(15904, 0, 0)), 92307692},
        {"GSM earlier frame", &gsm1000, nullptr, Cnf(Gsm(500, 0, 0)), 0xFFFFFFFF},
        // Less than a microsecond, but earlier all the same.
        {"GSM one quarter bit earlier", &gsm1000q1, nullptr, Cnf(Gsm(1000, 0, 0)), 0xFFFFFFFF},
        {"GSM wrong frame numbers", &gsmHigh, nullptr, Cnf(Gsm(10, 0, 0)), 0xFFFFFFFF},
        {"WCDMA SFN wrap", &fdd, nullptr, Cnf(Wcdma(2, 0, 0, 10, 5, 0)), 1060000},
        {"WCDMA TDD pulse on FDD time", &fdd, nullptr, Cnf(Wcdma(3, 0, 0, 4001, 0, 5)), 10000},
        {"WCDMA on TDD time", &tdd, nullptr, Cnf(Wcdma(3, 0, 0, 4001, 0, 5)), 0xFFFFFFFF},
        {"LTE", nullptr, &lte5, LteCnf(600), 900000},
        {"LTE seconds 21", nullptr, &lte21, LteCnf(1023), 0xFFFFFFFF},
        {"LTE seconds 5000", nullptr, &lte5000, LteCnf(0), 0xFFFFFFFF},
        {"GSM pulse on LTE time", nullptr, &lte5, Cnf(Gsm(1, 0, 0)), 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        vg_LastPulseCnfOsTime = 0;
        Pulse(c.cell, c.nwt, c.cnf);
    }
    const auto gnm = ToGnm();
    ASSERT_EQ(std::size(cases), gnm.size());
    for (size_t i = 0; i < gnm.size(); ++i) {
        EXPECT_EQ(cases[i].delta, gnm[i].gpsTime.v_Time) << cases[i].what;
        EXPECT_EQ(1u, gnm[i].v_Valid);
        EXPECT_EQ(uint32_t(LSIM_FTA_REF_GPS), gnm[i].v_Kind);
        EXPECT_EQ(1886u, gnm[i].gpsTime.v_Week);
        EXPECT_EQ(0u, gnm[i].gpsTime.v_NumTowAssist);
    }
    // A WCDMA cell time gives the GPS time of week: 2^32 chips / 3840 chips per ms.
    EXPECT_EQ(1118481u, gnm[6].gpsTime.v_Tow);
    EXPECT_EQ(216017000u, gnm[0].gpsTime.v_Tow);
    EXPECT_TRUE(traces.lsim("lsim7_05FtaComputeDelta: Delta time couldnt be computed"));
}

TEST_F(Fta, Sib16AndGnssTimesCarryTheirDeltaAndKind) {
    // SIB16: frame 5 after 1020 is (5 x 10000 + 10240000) - 10200000 us.
    GpsRefTime t = RefTime();
    lsim7_11FtaUpdateSib16RefTime(&t);
    const uint16_t frame = 1020;
    lsim7_04FtaStoreCelltime(nullptr, nullptr, &frame);
    lsim7_01HandleFtaPulseReq(4, 1);
    Confirm(LteCnf(5, LSIM_FTA_TRIGGER_SIB16));

    // A GNSS time is not stored over a GPS one; stored otherwise, with its source value.
    g_Now += 5000;
    GnssRefTime g{};
    g.v_DayNumber = 77;
    lsim7_09FtaUpdateGpsRefTime(&t);
    EXPECT_FALSE(lsim7_15FtaUpdateGnssRefTime(&g, 4));
    lsim7_08FtaClearInfo();
    EXPECT_TRUE(lsim7_15FtaUpdateGnssRefTime(&g, 4));
    const CellTime gsm = Gsm(1000, 0, 0);
    lsim7_04FtaStoreCelltime(&gsm, nullptr, nullptr);
    lsim7_01HandleFtaPulseReq(1, 1);
    Confirm(Cnf(Gsm(1000, 65, 0)));

    // Nothing stored: GNM gets an empty indication.
    g_Now += 5000;
    lsim7_04FtaStoreCelltime(&gsm, nullptr, nullptr);
    lsim7_01HandleFtaPulseReq(1, 1);
    lsim7_08FtaClearInfo();
    Confirm(Cnf(Gsm(1000, 65, 0)), 0);

    const auto gnm = ToGnm();
    ASSERT_EQ(3u, gnm.size());
    EXPECT_EQ(uint32_t(LSIM_FTA_REF_SIB16), gnm[0].v_Kind);
    EXPECT_EQ(90000u, gnm[0].gpsTime.v_Time);
    EXPECT_EQ(216017000u, gnm[0].gpsTime.v_Tow);
    EXPECT_EQ(1u, gnm[1].v_Valid);
    EXPECT_EQ(uint32_t(LSIM_FTA_REF_GNSS), gnm[1].v_Kind);
    EXPECT_EQ(4u, gnm[1].v_GnssSource);
    EXPECT_EQ(77u, gnm[1].gnssTime.v_DayNumber);
    EXPECT_EQ(60u, gnm[1].gnssTime.v_CellTime);
    EXPECT_EQ(0u, gnm[1].gpsTime.v_Time);
    EXPECT_EQ(0u, gnm[2].v_Valid);
    EXPECT_EQ(0u, gnm[2].v_Kind);
    EXPECT_EQ(0u, gnm[2].gpsTime.v_Time);
}

TEST_F(Fta, AConfirmationFromAnotherSimOrOfAnUnknownTypeIsDropped) {
    const CellTime gsm = Gsm(1000, 0, 0);
    lsim7_04FtaStoreCelltime(&gsm, nullptr, nullptr);
    lsim7_01HandleFtaPulseReq(0, 1);
    Confirm(Cnf(Gsm(1000, 65, 0)), 2);
    EXPECT_TRUE(traces.lsim("lsim7_20HandleFtaPulseCnf: Unexpected SimId[2] Valid SimId[1]"));
    EXPECT_EQ(0u, vg_FtaPulseReqOngoing);
    GnsFtaPulseCnf odd = Cnf(Gsm(1000, 65, 0));
    odd.v_CellTimeType = 5;
    Confirm(odd, 1);
    EXPECT_TRUE(traces.lsim("-lsim7_20HandleFtaPulseCnf: Unexpected Type"));
    EXPECT_TRUE(ToGnm().empty());
    EXPECT_EQ(0u, vg_LastPulseCnfOsTime) << "a dropped confirmation leaves no gap";
}

TEST_F(Fta, NetworkResultsAndAbortsClearTheStoredTimesWhenOn) {
    const CellTime gsm = Gsm(1000, 0, 0);
    // Native id 21 holds a control-plane session, 22 a positioning-protocol one.
    struct Case {
        const char* what;
        void (*run)();
        bool clears;  // with fine-time assistance on; with it off nothing is cleared
    } const cases[] = {
        {"position result", [] { lsim4_34GnssPosnResultInd(1, nullptr, LSIM_SOURCE_CP); }, true},
        {"measurement result", [] { lsim4_33GnssMeasResultInd(1, nullptr, LSIM_SOURCE_CP); }, true},
        {"abort of a control-plane session", [] { lsim4_14AbortInd(21, LSIM_SOURCE_CP); }, true},
        {"abort of a positioning-protocol session", [] { lsim4_14AbortInd(22, LSIM_SOURCE_POSP); },
         true},
        {"abort of a session not held", [] { lsim4_14AbortInd(23, LSIM_SOURCE_CP); }, false},
        {"abort from an unknown source", [] { lsim4_14AbortInd(21, 2); }, false},
    };
    for (bool on : {false, true}) {
        g_LsimUserConfig.u32_Capabilities = on ? uint32_t(GNM_LSIM_CAP_CP_FTA) : 0u;
        for (const Case& c : cases) {
            lsim11_01InitSessionMgmt();
            uint8_t slot = 0;
            ASSERT_EQ(1, lsim11_02GnmCreateSession(21, LSIM_SESSION_CP, 2, 0, 1, &slot));
            ASSERT_EQ(1, lsim11_02GnmCreateSession(22, LSIM_SESSION_POSP, 1, 0, 1, &slot));
            lsim7_04FtaStoreCelltime(&gsm, nullptr, nullptr);
            c.run();
            EXPECT_EQ(on && c.clears ? uint32_t(LSIM_FTA_ORIGIN_NONE)
                                     : uint32_t(LSIM_FTA_ORIGIN_CELL_TIME),
                      vg_FtaInfo.v_CellTimeOrigin)
                << c.what << (on ? ", on" : ", off");
        }
    }
    lsim11_01InitSessionMgmt();
}

}  // namespace
