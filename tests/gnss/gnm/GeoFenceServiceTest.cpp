// Geofence service: the checks on the caller's thread, registration, update and removal with GNM
// in its real states, and the chip's class F reports reaching the client's callbacks.
#include <cmath>
#include <mutex>
#include <vector>

#include "GnmSessionFixture.h"
#include "gnm00ApiHandler.h"
#include "gnm03HwStatus.h"
#include "gnm41GeoFence.h"

namespace gnmtest {
namespace {

struct StatusCall {
    uint32_t handle, status;
};
struct EventCall {
    uint32_t handle, type;
    GnmGeoEventRecord rec;
};
std::mutex g_Mutex;
std::vector<StatusCall> g_Statuses;
std::vector<EventCall> g_Events;

void StatusCb(uint32_t handle, uint32_t status) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Statuses.push_back({handle, status});
}
void EventCb(uint32_t handle, uint32_t type, GnmGeoEventRecord rec) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Events.push_back({handle, type, rec});
}
const GnmGeoFenceCallbacks k_Cbs{EventCb, StatusCb};

GnmGeoFenceRequest Circle() {
    GnmGeoFenceRequest r{};
    r.u8_NumTargetAreas = 1;
    r.u8_AreaEventType = 1;
    r.u32_NotificationLatency = 100;
    r.u32_InitialState = 0;
    r.params.v_FixInterval = 1000;
    r.area.u32_Shape = GNM_GEOF_SHAPE_CIRCLE;
    r.area.a_Lat[0] = 4000000;
    r.area.a_Lon[0] = -1000000;
    r.area.u32_Radius = 1000;
    return r;
}

GnmGeoFenceRequest Polygon(uint8_t points) {
    GnmGeoFenceRequest r = Circle();
    r.area.u32_Shape = GNM_GEOF_SHAPE_POLYGON;
    r.area.u8_NumPoints = points;
    for (unsigned i = 0; i < GNM_GEOF_MAX_POINTS; ++i) {
        r.area.a_LatSign[i] = uint8_t(i % 2);
        r.area.a_Lat[i] = 100000 + 1000 * i;
        r.area.a_Lon[i] = -200000 - int32_t(1000 * i);
    }
    return r;
}

class GnmGeoFenceTest : public GnmSessionTest {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Statuses.clear();
            g_Events.clear();
        }
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
        GnmSessionTest::SetUp();
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
    }
    static std::vector<SentFrame> FFrames() {
        Settle();
        std::vector<SentFrame> out;
        for (const SentFrame& f : Take())
            if (f.mc == 'F') out.push_back(f);
        return out;
    }
    static std::vector<StatusCall> Statuses() {
        Settle();
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Statuses;
    }
    static std::vector<EventCall> Events() {
        Settle();
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Events;
    }
    static uint16_t SessionOf(uint32_t handle) {
        uint16_t id = 0;
        RunOnGnm([&] { id = Gnm02_32GetInstnFromNafId(handle)->u16_InstanceId; });
        return id;
    }
    static uint32_t NafState(uint32_t handle) {
        uint32_t s = 0;
        RunOnGnm([&] {
            s = static_cast<GnmNafRecord*>(Gnm02_32GetInstnFromNafId(handle)->p_Record)->u32_State;
        });
        return s;
    }
    // A registered handle with its geofence on the chip; returns the chip's session id.
    uint16_t Registered(uint32_t handle, const GnmGeoFenceRequest& r = Circle()) {
        EXPECT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        EXPECT_EQ(Gnm_RegisterGeoFence(handle, &r, &k_Cbs), 0u);
        FFrames();
        return SessionOf(handle);
    }
    static void ChipReport(uint8_t mid, uint16_t session, uint8_t code) {
        FromChip(ChipFrame('F', mid, 1, {uint8_t(session), uint8_t(session >> 8), code, 0}));
        Settle();
    }
};

TEST_F(GnmGeoFenceTest, RequestsOutsideTheirRangesAreRefusedBeforeAnythingIsPosted) {
    struct Case {
        const char* what;
        GnmGeoFenceRequest r;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, GnmGeoFenceRequest r) { cases.push_back({what, r}); };
    add("16 points", Polygon(16));
    add("2 points", Polygon(2));
    GnmGeoFenceRequest r = Circle();
    r.area.u32_Radius = 0;
    add("radius 0", r);
    r.area.u32_Radius = 1000001;
    add("radius 1000001", r);
    r = Circle();
    r.area.u32_Shape = GNM_GEOF_SHAPE_ELLIPSE;
    r.area.u32_SemiMajor = 2000;
    r.area.u32_SemiMinor = 1000;
    r.area.u8_Angle = 180;
    add("angle 180", r);
    r = Circle();
    r.area.a_Lat[0] = 8388608;
    add("latitude 8388608", r);
    r = Polygon(5);
    r.area.a_LatSign[3] = 2;
    add("polygon point sign 2", r);
    r = Circle();
    r.area.u32_Shape = 3;
    add("shape 3", r);
    r = Circle();
    r.params.v_StartTime = 100;
    r.params.v_StopTime = 100 + 8640000;
    add("stop = start + 8640000", r);
    r.params.v_StopTime = 50;
    add("stop before start", r);
    r = Circle();
    r.params.v_FixInterval = 604800001;
    add("fix interval", r);
    r = Circle();
    r.u32_NotificationLatency = 20;
    add("latency 20", r);
    r.u32_NotificationLatency = 520;
    add("latency 520", r);
    r.u32_NotificationLatency = 1001;
    add("latency 1001", r);
    r = Circle();
    r.u8_AreaEventType = 0;
    add("event type 0", r);
    r.u8_AreaEventType = 64;
    add("event type 64", r);
    r = Circle();
    r.u32_InitialState = 4;
    add("initial state 4", r);
    r = Circle();
    r.u8_DwellTime = 31;
    add("dwell 31", r);
    r = Circle();
    r.u32_UnknownTimerLimit = 30001;
    add("unknown timer 30001", r);

    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    for (const Case& c : cases) EXPECT_EQ(Gnm_RegisterGeoFence(5, &c.r, &k_Cbs), 1u) << c.what;
    const GnmGeoFenceRequest ok = Circle();
    EXPECT_EQ(Gnm_RegisterGeoFence(5, &ok, nullptr), 1u) << "no callbacks";
    EXPECT_TRUE(FFrames().empty());
    EXPECT_EQ(NafState(5), uint32_t(GNM_NAF_STATE_REGISTERED));
}

TEST_F(GnmGeoFenceTest, AcceptedAreasReachTheChipInTheAddRecord) {
    struct Case {
        const char* what;
        GnmGeoFenceRequest r;
        uint32_t chipLatency;
    };
    GnmGeoFenceRequest stop0 = Circle();
    stop0.params.v_StartTime = 2678400;
    stop0.params.v_StopTime = 0;
    GnmGeoFenceRequest late = Circle();
    late.u32_NotificationLatency = 600;
    GnmGeoFenceRequest longest = Circle();
    longest.params.v_StartTime = 100;
    longest.params.v_StopTime = 100 + 8639999;
    const Case cases[] = {{"stop 0", stop0, 100},
                          {"latency 600", late, 100},
                          {"longest run", longest, 100},
                          {"latency 50",
                           [] {
                               GnmGeoFenceRequest r = Circle();
                               r.u32_NotificationLatency = 50;
                               return r;
                           }(),
                           50}};
    uint32_t handle = 10;
    for (const Case& c : cases) {
        ++handle;
        ASSERT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        EXPECT_EQ(Gnm_RegisterGeoFence(handle, &c.r, &k_Cbs), 0u) << c.what;
        const auto f = FFrames();
        ASSERT_EQ(f.size(), 1u) << c.what;
        EXPECT_EQ(f[0].mid, 'a');
        EXPECT_EQ(f[0].u32(4), c.r.params.v_StartTime) << c.what;
        EXPECT_EQ(f[0].u32(8), c.r.params.v_StopTime) << c.what;
        EXPECT_EQ(f[0].u32(28), c.chipLatency) << c.what;
        EXPECT_EQ(NafState(handle), uint32_t(GNM_NAF_STATE_POSITIONING)) << c.what;
    }
}

TEST_F(GnmGeoFenceTest, AddRecordCarriesTheRequestAndThePolygon) {
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    GnmGeoFenceRequest r = Polygon(5);
    r.u32_NotificationLatency = 600;
    r.u8_AreaEventType = 5;
    r.u32_InitialState = 2;
    r.u32_UnknownTimerLimit = 30000;
    r.u8_DwellTime = 30;
    r.params.v_StartTime = 10;
    r.params.v_StopTime = 20;
    r.params.v_NumberOfFixes = 3;
    r.params.v_FixInterval = 2000;
    ASSERT_EQ(Gnm_RegisterGeoFence(7, &r, &k_Cbs), 0u);
    EXPECT_EQ(State(), a_GnmActiveState);
    const auto frames = FFrames();
    ASSERT_EQ(frames.size(), 1u);
    const SentFrame& a = frames[0];
    EXPECT_EQ(a.mid, 'a');
    EXPECT_EQ(a.u16(0), SessionOf(7));
    EXPECT_EQ(a.u32(4), 10u);
    EXPECT_EQ(a.u32(8), 20u);
    EXPECT_EQ(a.u16(12), 3u);
    EXPECT_EQ(a.u32(16), 2000u);
    EXPECT_EQ(a.u16(20), 100u) << "horizontal accuracy 0 becomes 100";
    EXPECT_EQ(a.u16(22), 150u) << "vertical accuracy 0 becomes 150";
    EXPECT_EQ(a.record[24], 5u);
    EXPECT_EQ(a.record[25], 2u);
    EXPECT_EQ(a.u32(28), 100u) << "600 with 500 off";
    EXPECT_EQ(a.u32(32), 30000u);
    EXPECT_EQ(a.record[38], 30u);
    EXPECT_EQ(a.record[39], 2u) << "polygon";
    EXPECT_EQ(a.record[40], 5u);
    for (unsigned i = 0; i < 15; ++i) {
        const bool used = i < 5;
        EXPECT_EQ(a.record[41 + i], used ? i % 2 : 0u) << i;
        EXPECT_EQ(a.u32(56 + 4 * i), used ? 100000 + 1000 * i : 0u) << i;
        EXPECT_EQ(int32_t(a.u32(116 + 4 * i)), used ? -200000 - int32_t(1000 * i) : 0) << i;
    }
}

TEST_F(GnmGeoFenceTest, CircleAndEllipseLayouts) {
    ASSERT_EQ(Gnm_ServiceStartReq(1, nullptr), 0u);
    ASSERT_EQ(Gnm_ServiceStartReq(2, nullptr), 0u);
    GnmGeoFenceRequest c = Circle();
    c.area.a_LatSign[0] = 1;
    ASSERT_EQ(Gnm_RegisterGeoFence(1, &c, &k_Cbs), 0u);
    GnmGeoFenceRequest e = Circle();
    e.area.u32_Shape = GNM_GEOF_SHAPE_ELLIPSE;
    e.area.u8_Angle = 179;
    e.area.u32_SemiMajor = 1000000;
    e.area.u32_SemiMinor = 1;
    ASSERT_EQ(Gnm_RegisterGeoFence(2, &e, &k_Cbs), 0u);
    const auto f = FFrames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].record[39], 0u);
    EXPECT_EQ(f[0].record[40], 1u);
    EXPECT_EQ(f[0].u32(44), 4000000u);
    EXPECT_EQ(int32_t(f[0].u32(48)), -1000000);
    EXPECT_EQ(f[0].u32(52), 1000u);
    EXPECT_EQ(f[1].record[39], 1u);
    EXPECT_EQ(f[1].record[40], 179u);
    EXPECT_EQ(f[1].record[41], 0u);
    EXPECT_EQ(f[1].u32(44), 4000000u);
    EXPECT_EQ(int32_t(f[1].u32(48)), -1000000);
    EXPECT_EQ(f[1].u32(52), 1000000u);
    EXPECT_EQ(f[1].u32(56), 1u);
}

TEST_F(GnmGeoFenceTest, RegistrationNeedsARegisteredHandleAndAnEnabledReceiver) {
    const GnmGeoFenceRequest r = Circle();
    EXPECT_EQ(Gnm_RegisterGeoFence(9, &r, &k_Cbs), 3u) << "no session";
    ASSERT_EQ(Gnm_ServiceStartReq(9, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterGeoFence(9, &r, &k_Cbs), 0u);
    EXPECT_EQ(Gnm_RegisterGeoFence(9, &r, &k_Cbs), 3u) << "the session already watches an area";
    ASSERT_EQ(Gnm_ServiceStartReq(8, nullptr), 0u);
    RunOnGnm([] { g_UsrConfig.u32_ConfigMask &= ~uint32_t(GNM_USR_CFG_GNSS_ENABLED); });
    EXPECT_EQ(Gnm_RegisterGeoFence(8, &r, &k_Cbs), 8u);
    EXPECT_EQ(FFrames().size(), 1u);
}

TEST_F(GnmGeoFenceTest, Fenrix30WithoutANetworkRouteIsUnsupported) {
    RunOnGnm([] {
        g_HWStatus.u8_RevisionKnown = 1;
        g_HWStatus.revision.u32_ProductId = 5;
        g_HWStatus.revision.u32_SubId = 1;
        g_UsrConfig.u32_SuplMask &= ~uint32_t(GNM_USR_SUPL_V2);
    });
    ASSERT_EQ(Gnm_ServiceStartReq(4, nullptr), 0u);
    const GnmGeoFenceRequest r = Circle();
    EXPECT_EQ(Gnm_RegisterGeoFence(4, &r, &k_Cbs), 2u);
    EXPECT_TRUE(FFrames().empty());
    EXPECT_EQ(NafState(4), uint32_t(GNM_NAF_STATE_REGISTERED));
}

TEST_F(GnmGeoFenceTest, UpdatesAreCheckedStoredAndSent) {
    const uint16_t id = Registered(3);
    struct Case {
        GnmGeoFenceUpdate u;
        uint32_t status;
        bool sent;
    };
    const Case cases[] = {
        {{0, 4, 0, 0}, 2, false},  {{1, 0, 0, 0}, 1, false}, {{3, 0, 0, 0}, 1, false},
        {{2, 64, 0, 0}, 1, false}, {{2, 7, 2, 0}, 1, false}, {{2, 7, 0, 4}, 1, false},
        {{1, 9, 0, 0}, 0, false},  {{2, 7, 1, 3}, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gnm_UpdateGeoFence(3, c.u), c.status) << int(c.u.u8_Flags);
        const auto f = FFrames();
        ASSERT_EQ(f.size(), c.sent ? 1u : 0u) << int(c.u.u8_Flags);
        if (!c.sent) continue;
        EXPECT_EQ(f[0].mid, 'u');
        EXPECT_EQ(f[0].u16(0), id);
        EXPECT_EQ(f[0].record[2], c.u.u8_Flags);
        EXPECT_EQ(f[0].record[3], c.u.u8_AreaEventType);
        EXPECT_EQ(f[0].record[4], c.u.u32_FirstValue);
        EXPECT_EQ(f[0].record[5], c.u.u32_SecondValue);
    }
    uint8_t stored = 0;
    RunOnGnm([&] {
        stored =
            static_cast<GnmNafRecord*>(Gnm02_32GetInstnFromNafId(3)->p_Record)->u8_AreaEventType;
    });
    EXPECT_EQ(stored, 9u);
    EXPECT_EQ(Gnm_UpdateGeoFence(77, {1, 2, 0, 0}), 3u);
}

TEST_F(GnmGeoFenceTest, DeregistrationRemovesTheChipGeofenceWhichEndsItWithStatusOne) {
    const uint16_t id = Registered(6);
    EXPECT_EQ(Gnm_DeregisterGeoFence(66), 3u);
    EXPECT_EQ(Gnm_DeregisterGeoFence(6), 0u);
    const auto f = FFrames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].mid, 'r');
    EXPECT_EQ(f[0].u16(0), id);
    ChipReport('R', id, 1);
    ASSERT_EQ(Statuses().size(), 1u);
    EXPECT_EQ(Statuses()[0].handle, 6u);
    EXPECT_EQ(Statuses()[0].status, 1u);
    EXPECT_EQ(NafState(6), uint32_t(GNM_NAF_STATE_REGISTERED));
    // Not running on the chip any more: GNM ends it itself, with status 1.
    EXPECT_EQ(Gnm_DeregisterGeoFence(6), 0u);
    EXPECT_TRUE(FFrames().empty());
    ASSERT_EQ(Statuses().size(), 2u);
    EXPECT_EQ(Statuses()[1].status, 1u);
    const GnmGeoFenceRequest r = Circle();
    EXPECT_EQ(Gnm_RegisterGeoFence(6, &r, &k_Cbs), 0u) << "registered again";
}

TEST_F(GnmGeoFenceTest, ChipStatusAndStopCodesReachTheStatusCallback) {
    const uint16_t id = Registered(2);
    struct Case {
        uint8_t mid, code;
        int status;  // -1: no call
    };
    const Case cases[] = {{'R', 0, 0}, {'R', 2, 2}, {'R', 3, 3}, {'R', 4, 4},
                          {'R', 5, 5}, {'R', 6, 8}, {'R', 9, 8}, {'R', 255, 8},
                          {'S', 1, 6}, {'S', 2, 7}, {'S', 0, -1}};
    for (const Case& c : cases) {
        const size_t before = Statuses().size();
        ChipReport(c.mid, id, c.code);
        const auto s = Statuses();
        if (c.status < 0) {
            EXPECT_EQ(s.size(), before) << c.mid << int(c.code);
            continue;
        }
        ASSERT_EQ(s.size(), before + 1) << c.mid << int(c.code);
        EXPECT_EQ(s.back().handle, 2u);
        EXPECT_EQ(s.back().status, uint32_t(c.status)) << c.mid << int(c.code);
    }
    RunOnGnm([] { Gnm02_32GetInstnFromNafId(2)->u8_Emergency = 1; });
    const size_t before = Statuses().size();
    ChipReport('R', id, 0);
    EXPECT_EQ(Statuses().size(), before) << "status 0 is held back in an emergency";
    ChipReport('R', uint16_t(id + 50), 3);
    EXPECT_EQ(Statuses().size(), before) << "unknown session";
    EXPECT_EQ(Count("Gnm05_36 : Provided session id is not valid "), 1u);
}

Bytes EventRecord(uint16_t session, uint8_t type, uint8_t sign, uint32_t lat, int32_t lon,
                  uint8_t uncMajor, uint8_t uncMinor) {
    Bytes r(44, 0);
    r[0] = uint8_t(session);
    r[1] = uint8_t(session >> 8);
    r[2] = type;
    uint8_t* p = &r[4];
    p[0] = sign;
    memcpy(p + 4, &lat, 4);
    memcpy(p + 8, &lon, 4);
    const int16_t alt = 321;
    memcpy(p + 12, &alt, 2);
    const int16_t itemA = 1234;
    memcpy(p + 14, &itemA, 2);
    p[16] = 77;  // item B
    p[20] = uncMajor;
    p[21] = uncMinor;
    p[22] = 45;  // orientation, 2 degrees each
    p[23] = 3;   // C
    p[24] = 4;   // D
    p[25] = 5;   // E
    p[26] = 6;   // F
    const uint16_t year = 2020;
    memcpy(p + 28, &year, 2);
    p[30] = 1;  // January
    p[31] = 2;  // the 2nd
    p[32] = 3;  // 03:04:05.999
    p[33] = 4;
    p[34] = 5;
    const uint16_t ms = 999;
    memcpy(p + 36, &ms, 2);
    return r;
}

TEST_F(GnmGeoFenceTest, EventReportsBecomeEventRecords) {
    const uint16_t id = Registered(12);
    FromChip(ChipFrame('F', 'E', 1, EventRecord(id, 2, 1, 4194304, -4194304, 10, 93)));
    FromChip(ChipFrame('F', 'E', 2, EventRecord(id, 7, 0, 8388607, 8388607, 0, 92)));
    FromChip(ChipFrame('F', 'E', 3, EventRecord(uint16_t(id + 9), 2, 0, 1, 1, 0, 0)));
    const auto e = Events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].handle, 12u);
    EXPECT_EQ(e[0].type, 2u);
    const GnmGeoEventRecord& a = e[0].rec;
    EXPECT_EQ(a.u16_Altitude, 321u);
    // 2020-01-02 03:04:05 UTC.
    EXPECT_EQ(a.u32_UtcSeconds, 1577934245u);
    EXPECT_FLOAT_EQ(a.f_Latitude, -45.0f);
    EXPECT_FLOAT_EQ(a.f_Longitude, -90.0f);
    EXPECT_EQ(a.u16_ItemA, 1234u);
    EXPECT_EQ(a.u16_UncSemiMajor, 15u) << "10 x (1.1^10 - 1) = 15.94";
    EXPECT_EQ(a.u16_UncSemiMinor, 65535u) << "k = 93 is beyond 65535 m";
    EXPECT_EQ(a.u8_ItemB, 77u);
    EXPECT_EQ(a.u8_Orientation, 90u);
    EXPECT_EQ(a.u8_ItemE, 5u);
    EXPECT_EQ(a.u8_ItemF, 6u);
    EXPECT_EQ(a.u16_Zero1 | a.u16_Zero2 | a.u16_Zero3 | a.u16_Zero4, 0);
    const GnmGeoEventRecord& b = e[1].rec;
    EXPECT_NEAR(b.f_Latitude, 90.0f * 8388607 / 8388608, 1e-5);
    EXPECT_NEAR(b.f_Longitude, 360.0f * 8388607 / 16777216, 1e-5);
    EXPECT_EQ(b.u16_UncSemiMajor, 0u);
    EXPECT_EQ(b.u16_UncSemiMinor, 64277u) << "10 x (1.1^92 - 1) = 64277.57";
    uint32_t counted = 0;
    RunOnGnm([&] {
        counted =
            static_cast<GnmNafRecord*>(Gnm02_32GetInstnFromNafId(12)->p_Record)->u32_GeoEventCount;
    });
    EXPECT_EQ(counted, 1u) << "type 7 is not counted";
    EXPECT_EQ(Count("Gnm05_34 :Provided session id is not valid "), 1u);
}

TEST(GnmGeoFenceUncertainty, MetresOfEachCode) {
    const struct {
        uint8_t k;
        uint16_t m;
    } cases[] = {{0, 0}, {1, 1}, {10, 15}, {50, 1163}, {92, 64277}, {93, 65535}, {255, 65535}};
    for (const auto& c : cases) EXPECT_EQ(Gnm41_UncertaintyMetres(c.k), c.m) << int(c.k);
}

class GnmGeoFenceInitTest : public GnmGeoFenceTest {
protected:
    void SetUp() override {
        memset(&g_HWStatus, 0, sizeof g_HWStatus);
        Spawn(a_GnmInitState);
    }
};

TEST_F(GnmGeoFenceInitTest, EveryGeofenceCallAnswersFourBeforeTheChipStarts) {
    const GnmGeoFenceRequest r = Circle();
    EXPECT_EQ(Gnm_RegisterGeoFence(1, &r, &k_Cbs), 4u);
    EXPECT_EQ(Gnm_UpdateGeoFence(1, {2, 1, 0, 0}), 4u);
    EXPECT_EQ(Gnm_DeregisterGeoFence(1), 4u);
    EXPECT_EQ(State(), a_GnmInitState);
}

// Without GNM nothing takes the requests: 6, and the area copy is not lost (the leak checker of
// the sanitizer build watches that).
TEST_F(GnmGeoFenceTest, RequestsThatCannotBePostedAnswerSix) {
    Stop();
    const GnmGeoFenceRequest r = Polygon(15);
    EXPECT_EQ(Gnm_RegisterGeoFence(1, &r, &k_Cbs), 6u);
    EXPECT_EQ(Gnm_UpdateGeoFence(1, {2, 1, 0, 0}), 6u);
    EXPECT_EQ(Gnm_DeregisterGeoFence(1), 6u);
}

}  // namespace
}  // namespace gnmtest
