// The data store's merge of one epoch's class 'N' reports and the delivery to client sessions:
// the reports come from the test in place of the chip, through ring 0, the decoder and the
// dispatch, with GNM in its real states.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "GnmClientNavRecord.h"
#include "GnmSessionFixture.h"
#include "NMEA_Encode.h"
#include "PorticoClock.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm05TimeUtils.h"
#include "gnm15DataStore.h"

namespace gnmtest {
namespace {

struct Delivery {
    uint32_t status, handle, kind, navStatus;
    std::string data;
};

std::mutex g_Mutex;
std::vector<Delivery> g_Deliveries;

void FixCb(uint32_t status, uint32_t handle, GnmFixData d) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Deliveries.push_back(
        {status, handle, d.u32_DataKind, d.u32_NavStatus,
         d.p_Data ? std::string(static_cast<const char*>(d.p_Data), d.u16_Length) : std::string()});
}

std::vector<Delivery> Deliveries() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Deliveries;
}

// Update callback: (handle, status, data kind, qualifier).
struct Update {
    uint32_t handle, status, kind, qualifier;
    bool hasData;
    bool operator==(const Update& o) const {
        return handle == o.handle && status == o.status && kind == o.kind &&
               qualifier == o.qualifier && hasData == o.hasData;
    }
};
std::vector<Update> g_Updates;

void UpdateCb(uint32_t handle, uint32_t status, uint32_t kind, const void* data, uint32_t q) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Updates.push_back({handle, status, kind, q, data != nullptr});
}

std::vector<Update> Updates() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Updates;
}

std::string Kinds(const std::vector<Delivery>& ds) {
    std::string s;
    for (const Delivery& d : ds) s += char('0' + d.kind);
    return s;
}

std::atomic<uint32_t> g_Now{500000};
uint32_t FrozenClock() {
    return g_Now.load();
}

template <class T>
Bytes BytesOf(const T& rec) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    return Bytes(p, p + sizeof rec);
}

constexpr uint16_t k_Session = 1;  // the first instance

GnmNavDataRec Nav(uint32_t tag, uint8_t stat = GNM_RESP_VALID_MORE, uint16_t sid = k_Session) {
    GnmNavDataRec r{};
    r.v_SessionId = sid;
    r.v_RespStat = stat;
    r.fix.v_TimeTag = tag;
    r.fix.v_BBTick = tag + 7;
    r.fix.v_TimeValid = 1;
    r.fix.v_DateValid = 1;
    r.fix.v_Year = 2016;
    r.fix.v_Month = 2;
    r.fix.v_Day = 29;
    r.fix.v_Hour = 12;
    r.fix.v_Minute = 34;
    r.fix.v_Second = 56;
    r.fix.v_Latitude = 0x40000000;    // 45.00000002095476 degrees
    r.fix.v_Longitude = -0x40000000;  // -90 degrees
    r.fix.v_AltEllipsoid = 1234;
    r.fix.v_AltMsl = 1200;
    r.fix.v_HorAccMajor = 40;
    r.fix.v_HorAccMinor = 20;
    r.fix.v_AltAcc = 30;
    r.fix.v_Hdop = 12;
    r.fix.v_FixType = 3;
    r.fix.v_FixValid = 1;
    r.fix.v_PosValid = 1;
    r.fix.v_ManualMode = 2;
    return r;
}

GnmSvStatusRec Sv(uint32_t tag, uint8_t stat = GNM_RESP_VALID_MORE, uint16_t sid = k_Session) {
    GnmSvStatusRec r{};
    r.v_SessionId = sid;
    r.v_RespStat = stat;
    r.list.v_TimeTag = tag;
    r.list.v_NumSv = 5;
    r.list.v_NumUsed = 4;
    for (uint8_t i = 0; i < 5; ++i) {
        GnmSvEntry& e = r.list.a_Sv[i];
        e.v_GnssId = 'G';
        e.v_Signal = 1;
        e.v_SvId = uint8_t(3 + i);
        e.v_Cn0 = uint8_t(30 + i);
        e.v_Azimuth = int16_t(40 * i);
        e.v_Elevation = int8_t(10 + 5 * i);
        e.v_Used = i < 4;
    }
    return r;
}

GnmAsstStatusRec Asst(uint32_t tag, uint8_t stat = GNM_RESP_VALID_MORE, uint16_t sid = k_Session) {
    GnmAsstStatusRec r{};
    r.v_SessionId = sid;
    r.v_RespStat = stat;
    r.status.v_TimeTag = tag;
    r.status.v_NumGnss = 1;
    r.status.a_Gnss[0].v_GnssId = 'G';
    r.status.a_Gnss[0].v_NumNav = 4;
    r.status.a_Gnss[0].v_AlmModel = 1;
    r.status.a_Gnss[0].v_NavModel = 1;
    r.status.a_Gnss[0].v_ClockModel = 1;
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

class GnmDeliveryTest : public GnmSessionTest {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Deliveries.clear();
            g_Updates.clear();
        }
        g_Now.store(500000);
        g_GnmClockTicks.store(FrozenClock);
        GnmSessionTest::SetUp();
        LbsOsaTraceModuleCfg nmea{LBS_OSA_DEST_FILE, 0, 0x0F};
        LbsOsaTrace_UpdateModuleConfig(1, &nmea);
        RunOnGnm([] { Gnm15_00InitializeGNSSData(); });
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }

    // A started periodic session of handle 5 (instance 1) whose start the chip accepted.
    void StartPeriodic(uint8_t outputType, uint16_t mask, uint32_t interval = 1000) {
        ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
        ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, outputType, mask, interval), 0u);
        ASSERT_FALSE(Chip().empty());
    }
    void StartSingle(uint8_t outputType) {
        ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
        ASSERT_EQ(Gnm_RegisterSingleShotFix(5, FixCb, outputType, 0, 30000, 0, 0, 0), 0u);
        ASSERT_FALSE(Chip().empty());
    }
    template <class T>
    static void Report(uint8_t mid, const T& rec) {
        FromChip(ChipFrame('N', mid, 0, BytesOf(rec)));
    }
    static void Epoch(uint32_t tag, uint8_t stat = GNM_RESP_VALID_MORE) {
        Report('N', Nav(tag, stat));
        Report('V', Sv(tag, stat));
        Report('A', Asst(tag, stat));
        Settle();
    }
    GnmNavSolution Delivered() {
        GnmNavSolution s;
        RunOnGnm([&] { s = g_NavUpdateList[0]; });
        return s;
    }
    uint32_t Deadline(uint16_t instanceId) {
        uint32_t due = 0;
        RunOnGnm([&] {
            for (const GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries)
                if (e.u8_Used && e.u16_InstanceId == instanceId) due = e.u32_DueTime;
        });
        return due;
    }
    std::vector<std::string> NmeaTrace() const { return m_trace->texts(1); }
};

TEST_F(GnmDeliveryTest, OneEpochGivesTheRecordThenTheNmeaOnce) {
    StartPeriodic(2, 511);
    Epoch(1000);
    auto ds = Deliveries();
    ASSERT_EQ(Kinds(ds), "10");
    for (const Delivery& d : ds) {
        EXPECT_EQ(d.status, 0u);
        EXPECT_EQ(d.handle, 5u);
        EXPECT_EQ(d.navStatus, 0u);
    }
    ASSERT_EQ(ds[0].data.size(), size_t(GNM_CLIENT_NAV_RECORD_SIZE));
    GnmClientNavRecord rec;
    memcpy(&rec, ds[0].data.data(), sizeof rec);
    EXPECT_EQ(rec.v_TimeTag, 1000u);
    EXPECT_DOUBLE_EQ(rec.v_Latitude, 45.00000002095476);
    EXPECT_DOUBLE_EQ(rec.v_Longitude, -90.0);
    EXPECT_EQ(ds[1].data.compare(0, 7, "$GPGGA,"), 0) << ds[1].data;
    // Mask 511: the client gets exactly the traced text.
    const auto traced = NmeaTrace();
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], ds[1].data);

    // The same time tag again, in part or in whole, is not a new epoch.
    Report('A', Asst(1000));
    Epoch(1000);
    EXPECT_EQ(Deliveries().size(), 2u);
    // The next one is.
    Epoch(2000);
    EXPECT_EQ(Kinds(Deliveries()), "1010");
}

TEST_F(GnmDeliveryTest, PeriodicDeliveryMovesTheDeadlineToTheNextUpdate) {
    StartPeriodic(1, 0, 2000);
    g_Now.store(510000);
    Epoch(1000);
    ASSERT_EQ(Kinds(Deliveries()), "1");
    EXPECT_EQ(Deadline(k_Session), 510000u + 2000u + 300u);
}

TEST_F(GnmDeliveryTest, AssistanceOfAnotherTagIsClearedAndMarkedInvalid) {
    StartPeriodic(1, 0);
    Report('N', Nav(3000));
    Report('V', Sv(3000));
    Report('A', Asst(2999));
    Settle();
    ASSERT_EQ(Kinds(Deliveries()), "1");
    const GnmNavSolution s = Delivered();
    EXPECT_EQ(s.nav.fix.v_TimeTag, 3000u);
    GnmAsstStatusRec zero{};
    zero.v_RespStat = GNM_RESP_INVALID_MORE;
    EXPECT_EQ(memcmp(&s.asst, &zero, sizeof zero), 0);
    EXPECT_EQ(s.v_MergeTick, 500000u);
}

TEST_F(GnmDeliveryTest, ReportsThatCannotMergeDeliverNothing) {
    struct Case {
        const char* what;
        GnmNavDataRec nav;
        GnmSvStatusRec sv;
    } cases[] = {
        {"satellite time tag 0", Nav(0), Sv(0)},
        {"time tags differ", Nav(4000), Sv(4001)},
        {"session ids differ", Nav(4000), Sv(4000, GNM_RESP_VALID_MORE, 2)},
    };
    StartPeriodic(2, 511);
    for (const Case& c : cases) {
        RunOnGnm([] { Gnm15_00InitializeGNSSData(); });
        Report('N', c.nav);
        Report('V', c.sv);
        Report('A', Asst(c.nav.fix.v_TimeTag));
        Settle();
        EXPECT_TRUE(Deliveries().empty()) << c.what;
    }
}

TEST_F(GnmDeliveryTest, AssistanceAfterInvalidReportsDoesNotRepeatTheLastEpoch) {
    StartPeriodic(1, 0);
    Epoch(1000);
    ASSERT_EQ(Deliveries().size(), 1u);
    // The chip has no fix now: the store keeps the last epoch's data under invalid statuses.
    Report('N', Nav(2000, GNM_RESP_INVALID_MORE));
    Report('V', Sv(2000, GNM_RESP_INVALID_MORE));
    Report('A', Asst(2000));
    Settle();
    EXPECT_EQ(Deliveries().size(), 1u);
    Epoch(3000);
    EXPECT_EQ(Deliveries().size(), 2u);
}

TEST_F(GnmDeliveryTest, NmeaOnlySessionGetsItsTextAtTheSatelliteStatusOnce) {
    StartPeriodic(0, 511);
    Report('N', Nav(1000));
    Report('V', Sv(1000));
    Settle();
    auto ds = Deliveries();
    ASSERT_EQ(Kinds(ds), "0");
    EXPECT_EQ(ds[0].navStatus, 0u);
    EXPECT_EQ(ds[0].data.compare(0, 7, "$GPGGA,"), 0);
    Report('A', Asst(1000));
    Settle();
    EXPECT_EQ(Deliveries().size(), 1u) << "the assistance status of the same epoch";
}

TEST_F(GnmDeliveryTest, NmeaOnlySessionHearsOfInvalidSatelliteStatus) {
    StartPeriodic(0, NMEA_MASK_GGA);
    Report('V', Sv(1000, GNM_RESP_INVALID_MORE));
    Settle();
    auto ds = Deliveries();
    ASSERT_EQ(Kinds(ds), "0");
    EXPECT_EQ(ds[0].navStatus, 0u);
    EXPECT_EQ(ds[0].data.compare(0, 7, "$GPGGA,"), 0) << ds[0].data;
    // An invalid final report is the session's last.
    Report('V', Sv(2000, GNM_RESP_INVALID_FINAL));
    Settle();
    ds = Deliveries();
    ASSERT_EQ(Kinds(ds), "00");
    EXPECT_EQ(ds[1].navStatus, 1u);
    Epoch(3000);
    EXPECT_EQ(Deliveries().size(), 2u);
}

TEST_F(GnmDeliveryTest, MaskOfGgaSendsOnlyGgaSentences) {
    StartPeriodic(0, NMEA_MASK_GGA);
    Epoch(1000);
    auto ds = Deliveries();
    ASSERT_EQ(Kinds(ds), "0");
    const auto lines = Lines(ds[0].data);
    ASSERT_EQ(lines.size(), 3u) << ds[0].data;
    EXPECT_EQ(lines[0].compare(0, 7, "$GPGGA,"), 0);
    EXPECT_EQ(lines[1].compare(0, 7, "$GNGGA,"), 0);
    EXPECT_EQ(lines[2], "");
    // The trace still carries every sentence.
    const auto traced = NmeaTrace();
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("$GPRMC,"), std::string::npos);
}

TEST_F(GnmDeliveryTest, FinalValidSingleFixDeliversOnceAndEndsTheSession) {
    StartSingle(1);
    Report('N', Nav(1000, GNM_RESP_VALID_FINAL));
    Report('V', Sv(1000, GNM_RESP_VALID_FINAL));
    Report('A', Asst(1000, GNM_RESP_VALID_FINAL));
    const auto frames = Chip();
    auto ds = Deliveries();
    ASSERT_EQ(Kinds(ds), "1");
    EXPECT_EQ(ds[0].navStatus, 1u);
    // The chip is told to stop the session, and nothing more reaches the client.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].mid, 't');
    EXPECT_EQ(frames[0].u16(0), k_Session);
    Epoch(2000);
    EXPECT_EQ(Deliveries().size(), 1u);
}

// An invalid final report keeps no time tag of its own; whatever the store holds from earlier
// epochs, it reaches its session once, as a final solution without a position, and ends it.
struct InvalidFinalCase {
    const char* name;
    bool single;
    uint8_t outputType;
    int validEpochs;  // delivered before it (a single fix: an earlier request's final fix)
    const char* kinds;
};

void PrintTo(const InvalidFinalCase& c, std::ostream* os) {
    *os << c.name;
}

class GnmInvalidFinalTest : public GnmDeliveryTest,
                            public ::testing::WithParamInterface<InvalidFinalCase> {};

TEST_P(GnmInvalidFinalTest, EndsTheSessionWithOneFinalDelivery) {
    const InvalidFinalCase& c = GetParam();
    uint32_t tag = 1000;
    if (c.single) {
        if (c.validEpochs > 0) {
            StartSingle(c.outputType);
            Report('N', Nav(tag, GNM_RESP_VALID_FINAL));
            Report('V', Sv(tag, GNM_RESP_VALID_FINAL));
            Report('A', Asst(tag, GNM_RESP_VALID_FINAL));
            Chip();
            ASSERT_EQ(Gnm_RegisterSingleShotFix(5, FixCb, c.outputType, 0, 30000, 0, 0, 0), 0u);
            Chip();
            tag += 1000;
        } else {
            StartSingle(c.outputType);
        }
    } else {
        StartPeriodic(c.outputType, 511);
        for (int i = 0; i < c.validEpochs; ++i, tag += 1000) Epoch(tag);
    }
    const size_t before = Deliveries().size();
    Report('N', Nav(tag, GNM_RESP_INVALID_FINAL));
    Report('V', Sv(tag, GNM_RESP_INVALID_FINAL));
    Report('A', Asst(tag, GNM_RESP_INVALID_FINAL));
    const auto frames = Chip();

    const auto ds = Deliveries();
    ASSERT_EQ(Kinds(ds), c.kinds);
    for (size_t i = 0; i < ds.size(); ++i) {
        SCOPED_TRACE(i);
        // The earlier single fix ended with its own final fix.
        const bool final = i >= before || c.single;
        EXPECT_EQ(ds[i].navStatus, final ? 1u : 0u);
        if (i < before || ds[i].kind != 1) continue;
        ASSERT_EQ(ds[i].data.size(), size_t(GNM_CLIENT_NAV_RECORD_SIZE));
        GnmClientNavRecord rec;
        memcpy(&rec, ds[i].data.data(), sizeof rec);
        EXPECT_EQ(rec.v_FixValid, 0u) << "no position in an invalid report";
        EXPECT_EQ(rec.v_PosValid, 0u);
        EXPECT_EQ(rec.v_Latitude, 0.0);
    }
    // The chip is told to stop the session, and nothing more reaches the client.
    size_t stops = 0;
    for (const SentFrame& f : frames) stops += f.mc == 'N' && f.mid == 't' && f.u16(0) == k_Session;
    EXPECT_EQ(stops, 1u);
    Report('A', Asst(tag, GNM_RESP_INVALID_FINAL));
    Epoch(tag + 1000);
    EXPECT_EQ(Deliveries().size(), ds.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, GnmInvalidFinalTest,
    ::testing::Values(InvalidFinalCase{"PeriodicRecordAfterTwoEpochs", false, 1, 2, "111"},
                      InvalidFinalCase{"PeriodicRecordAndNmeaAfterTwoEpochs", false, 2, 2,
                                       "101010"},
                      InvalidFinalCase{"PeriodicNmeaOnlyAfterTwoEpochs", false, 0, 2, "000"},
                      InvalidFinalCase{"PeriodicRecordWithNoEpochBefore", false, 1, 0, "1"},
                      InvalidFinalCase{"SingleFixWithNothingStored", true, 1, 0, "1"},
                      InvalidFinalCase{"SingleFixAfterAnEarlierFinalFix", true, 1, 1, "11"}),
    [](const ::testing::TestParamInfo<InvalidFinalCase>& i) { return std::string(i.param.name); });

TEST_F(GnmDeliveryTest, InvalidFinalReportEndsOnlyItsOwnSession) {
    StartPeriodic(1, 0);  // handle 5, instance 1
    ASSERT_EQ(Gnm_ServiceStartReq(6, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(6, FixCb, 1, 0, 1000), 0u);
    ASSERT_FALSE(Chip().empty());
    constexpr uint16_t k_Other = 2;
    Epoch(1000);  // the first session's epoch is the one the store holds
    ASSERT_EQ(Deliveries().size(), 1u);
    Report('N', Nav(2000, GNM_RESP_INVALID_FINAL, k_Other));
    Report('V', Sv(2000, GNM_RESP_INVALID_FINAL, k_Other));
    Report('A', Asst(2000, GNM_RESP_INVALID_FINAL, k_Other));
    const auto frames = Chip();
    const auto ds = Deliveries();
    ASSERT_EQ(ds.size(), 2u);
    EXPECT_EQ(ds[1].handle, 6u);
    EXPECT_EQ(ds[1].navStatus, 1u);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].mid, 't');
    EXPECT_EQ(frames[0].u16(0), k_Other);
    // The first session goes on.
    Epoch(3000);
    ASSERT_EQ(Deliveries().size(), 3u);
    EXPECT_EQ(Deliveries()[2].handle, 5u);
    EXPECT_EQ(Deliveries()[2].navStatus, 0u);
}

TEST_F(GnmDeliveryTest, ReportsOfUnknownSessionsAreDropped) {
    StartPeriodic(2, 511);
    Report('N', Nav(1000, GNM_RESP_VALID_MORE, 9));
    Report('V', Sv(1000, GNM_RESP_VALID_MORE, 9));
    Report('A', Asst(1000, GNM_RESP_VALID_MORE, 9));
    Settle();
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ(Count("Gnm15_05 : p_GnmInstance is NULL"), 1u);
    EXPECT_EQ(Count("Gnm15_06 : p_GnmInstance is NULL"), 2u);
}

TEST_F(GnmDeliveryTest, MeasurementsGoToTheUpdateCallbackAndTheFinalReportEnds) {
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    PositioningParams p{};
    p.v_Timeout = 15000;
    p.v_AgeLimit = 500;
    p.v_FixInterval = 1000;
    p.v_NumberOfFixes = 3;
    ASSERT_EQ(Gnm_ReqPeriodicUpdates(5, UpdateCb, 20, 1, p), 0u);
    ASSERT_FALSE(Chip().empty());
    GnmDetailMeasRec r{};
    r.v_SessionId = k_Session;
    r.meas.v_TimeTag = 1000;
    r.meas.v_Year = 2020;
    r.meas.v_Month = 1;
    r.meas.v_Day = 1;
    Report('R', r);
    Settle();
    const std::vector<Update> more{{5, 0, 4, 0, true}, {5, 0, 16, 1, true}};
    EXPECT_EQ(Updates(), more);
    r.v_RespStat = GNM_RESP_VALID_FINAL;
    r.meas.v_TimeTag = 2000;
    Report('R', r);
    const auto frames = Chip();
    std::vector<Update> all = more;
    all.push_back({5, 0, 4, 0, true});
    all.push_back({5, 0, 16, 2, true});
    EXPECT_EQ(Updates(), all);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].mid, 't');
    EXPECT_TRUE(Deliveries().empty());
}

TEST(GnmUnsolicitedPosition, FixInGadCoding) {
    GnmNavFix fix{};
    fix.v_Latitude = int32_t(48.1173 / 90.0 * 2147483647.0);  // 48.1173 N
    fix.v_Longitude = -0x40000000;                            // 90 W
    fix.v_AltEllipsoid = -1234;                               // dm
    fix.v_HorAccMajor = 40;
    fix.v_HorAccMinor = 2;
    fix.v_HorAccBearing = 91;
    fix.v_AltAcc = 45;
    fix.v_FixType = 2;
    GnssRefPosition p;
    Gnm15_14EncodeGadPosition(&fix, &p);
    EXPECT_EQ(p.v_LatSign, 0u);
    EXPECT_EQ(p.v_Latitude, 4484857u);
    EXPECT_EQ(p.v_Longitude, -4194304);
    EXPECT_EQ(p.v_Altitude, 123u);
    EXPECT_EQ(p.v_AltDirection, 1u);
    EXPECT_EQ(p.v_UncSemiMajor, 16u);  // ln(5) / ln(1.1) = 16.9
    EXPECT_EQ(p.v_UncSemiMinor, 1u);   // ln(1.2) / ln(1.1) = 1.9
    EXPECT_EQ(p.v_AltUnc, 28u);        // ln(2) / ln(1.025) = 28.07
    EXPECT_EQ(p.v_Orientation, 45u);
    EXPECT_EQ(p.v_Confidence, 67u);
    EXPECT_EQ(p.v_3DFix, 0u);
    EXPECT_EQ(p.v_IncludedAngle, 255u);
    EXPECT_EQ(p.v_OffsetAngle, 255u);

    fix.v_Latitude = -2147483647;  // 90 S
    fix.v_Longitude = INT32_MIN;   // 180 W
    fix.v_FixType = 3;
    Gnm15_14EncodeGadPosition(&fix, &p);
    EXPECT_EQ(p.v_LatSign, 1u);
    EXPECT_EQ(p.v_Latitude, 8388607u) << "90 degrees is the largest 23-bit code";
    EXPECT_EQ(p.v_Longitude, -8388608);
    EXPECT_EQ(p.v_3DFix, 1u);
}

}  // namespace
}  // namespace gnmtest
