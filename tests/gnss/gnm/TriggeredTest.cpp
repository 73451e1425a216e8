// Triggered services with GNM in its real states, the test in place of the chip on rings 0 and 1
// and a stand-in LSIM module at 0x83 that keeps what GNM sends it and whose answers the test
// posts. GNM's clock is the test's; trigger timers are long and their handlers are called
// directly, so nothing waits on a clock.
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "GnmSessionFixture.h"
#include "LsimCapture.h"
#include "PorticoClock.h"
#include "PorticoMem.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm05FixDelivery.h"
#include "gnm05TimeUtils.h"
#include "gnm19MoLoc.h"
#include "gnm20Triggered.h"
#include "gnm41GeoFence.h"

namespace gnmtest {
namespace {

std::atomic<uint32_t> g_Now{700000};
uint32_t TestClock() {
    return g_Now.load();
}

struct StatusCall {
    uint32_t handle, status;
    bool operator==(const StatusCall& o) const { return handle == o.handle && status == o.status; }
};
std::mutex g_Mutex;
std::vector<StatusCall> g_Statuses;
std::vector<uint32_t> g_Events;
std::vector<uint32_t> g_FixStatuses;

void StatusCb(uint32_t handle, uint32_t status) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Statuses.push_back({handle, status});
}
void EventCb(uint32_t, uint32_t type, GnmGeoEventRecord) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Events.push_back(type);
}
void FixCb(uint32_t status, uint32_t, GnmFixData data) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_FixStatuses.push_back(status == 0 ? data.u32_NavStatus : 100 + status);
}
const GnmGeoFenceCallbacks k_Cbs{EventCb, StatusCb};

constexpr uint32_t kCentreLat = 4000000;
constexpr int32_t kCentreLon = -1000000;
constexpr uint32_t kLsimSession = 5;

TriggerTargetArea CircleArea() {
    TriggerTargetArea a{};
    a.v_Shape = TRIGGER_AREA_CIRCLE;
    a.u.circle.v_Latitude = kCentreLat;
    a.u.circle.v_Longitude = kCentreLon;
    a.u.circle.v_Radius = 1000;
    return a;
}

// A stop request or area-id request as LSIM received it.
struct SessionMsg {
    uint32_t id, type, value;
    bool operator==(const SessionMsg& o) const {
        return id == o.id && type == o.type && value == o.value;
    }
};
std::ostream& operator<<(std::ostream& os, const SessionMsg& m) {
    return os << "{" << m.id << ", " << m.type << ", " << m.value << "}";
}

template <typename T>
T Body(const LsimCapture::Message& m) {
    T t{};
    const size_t room = sizeof t - sizeof(AgpsFsmMsgHdr);
    memcpy(reinterpret_cast<uint8_t*>(&t) + sizeof(AgpsFsmMsgHdr), m.payload.data(),
           m.payload.size() < room ? m.payload.size() : room);
    return t;
}

// Other parties of a client session, each told apart: head bytes 10i to 10i + 3, a first text of
// 60 bytes, a second of 7, word 1000 + i, and a name whose first 40 characters differ from the
// rest.
GnmOtherParty* OtherParties(uint8_t count) {
    auto* parties = static_cast<GnmOtherParty*>(calloc(count, sizeof(GnmOtherParty)));
    for (uint8_t i = 0; i < count; ++i) {
        GnmOtherParty& e = parties[i];
        for (uint8_t b = 0; b < 4; ++b) e.a_Head[b] = uint8_t(10 * i + b + 1);
        memset(e.a_Text1, 'a' + i, sizeof e.a_Text1);
        e.u8_Text1Len = 60;
        memset(e.a_Text2, 'A' + i, 7);
        e.u8_Text2Len = 7;
        e.u32_Word = 1000u + i;
        memset(e.a_Name, 'Z', sizeof e.a_Name);
        memset(e.a_Name, 'p' + i, 40);
    }
    return parties;
}

class GnmTriggeredTest : public GnmSessionTest {
protected:
    void SetUp() override {
        g_Now.store(700000);
        g_GnmClockTicks.store(TestClock);
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Statuses.clear();
            g_Events.clear();
            g_FixStatuses.clear();
        }
        LsimCapture::Clear();
        if (WithLsim()) {
            m_lsim = std::make_unique<LsimCapture>();
            ASSERT_TRUE(m_lsim->spawned());
        }
        GnmSessionTest::SetUp();
        // SUPL 2 with a minimum reporting interval of 30 s (the defaults) and the MO triggered
        // service.
        RunOnGnm([] { g_UsrConfig.u32_SuplMask |= GNM_USR_SUPL_MO_TRIGGERED; });
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        m_lsim.reset();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }
    // Without the LSIM module every post to it fails.
    virtual bool WithLsim() const { return true; }

    static void Post(uint32_t id, void* payload) {
        ASSERT_EQ(AgpsSendFsmMsg(GNM_LSIM_MODULE_ID, GNM_MODULE_ID, id, payload), 1);
        Settle();
    }
    static void StartCnf(uint32_t session, uint32_t result, uint32_t moType, uint32_t mapping) {
        auto* m = static_cast<LsimGnmTrigStartCnf*>(calloc(1, sizeof(LsimGnmTrigStartCnf)));
        m->v_SessionId = session;
        m->v_Result = result;
        m->v_MoType = moType;
        m->v_AreaIdMapping = mapping;
        Post(GNM_LSIM_TRIGGERED_START_CNF, m);
    }
    static void SessionMessage(uint32_t id, uint32_t session, uint32_t type, uint32_t value) {
        auto* m = static_cast<GnmLsimTrigSessionMsg*>(calloc(1, sizeof(GnmLsimTrigSessionMsg)));
        m->v_SessionId = session;
        m->v_SessionType = type;
        m->v_Value = value;
        Post(id, m);
    }
    static TriggerPeriodicParams* Periodic(uint32_t reports, uint32_t intervalS, uint32_t startS) {
        auto* p = static_cast<TriggerPeriodicParams*>(calloc(1, sizeof(TriggerPeriodicParams)));
        *p = {reports, intervalS, startS};
        return p;
    }
    // Area-event parameters with copies of the areas (polygon points as given).
    static TriggerAreaEventParams* AreaEvent(uint32_t event, uint32_t areaIds, uint32_t maxReports,
                                             uint32_t intervalS, uint32_t startS, uint32_t stopS,
                                             std::vector<TriggerTargetArea> areas,
                                             uint8_t polygonPoints = 0) {
        auto* e = static_cast<TriggerAreaEventParams*>(calloc(1, sizeof(TriggerAreaEventParams)));
        *e = {event, 1, intervalS, maxReports, startS, stopS, nullptr, 0, areaIds};
        if (areas.empty()) return e;
        e->p_Areas =
            static_cast<TriggerTargetArea*>(calloc(areas.size(), sizeof(TriggerTargetArea)));
        e->v_NumAreas = uint8_t(areas.size());
        for (size_t i = 0; i < areas.size(); ++i) {
            e->p_Areas[i] = areas[i];
            if (areas[i].v_Shape != TRIGGER_AREA_POLYGON) continue;
            auto* pts =
                static_cast<TriggerAreaPoint*>(calloc(polygonPoints, sizeof(TriggerAreaPoint)));
            for (uint8_t j = 0; j < polygonPoints; ++j)
                pts[j] = {0, int32_t(kCentreLat) + 100 * j, kCentreLon - 100 * j};
            e->p_Areas[i].u.polygon.v_NumPoints = polygonPoints;
            e->p_Areas[i].u.polygon.p_Points = pts;
        }
        return e;
    }
    static void StartInd(uint32_t session, uint32_t method, TriggerPeriodicParams* p,
                         TriggerAreaEventParams* e, uint16_t gnss = 0) {
        auto* m =
            static_cast<LsimGnmTriggeredStartInd*>(calloc(1, sizeof(LsimGnmTriggeredStartInd)));
        m->v_SessionId = session;
        m->p_Periodic = p;
        m->p_AreaEvent = e;
        m->v_Method = method;
        m->v_AllowedGnss = gnss;
        Post(LSIM_GNM_TRIGGERED_START_IND, m);
    }
    // A GAD report of the chip for the session, at the latitude given.
    static void Gad(uint16_t instanceId, uint8_t status, uint32_t lat = kCentreLat) {
        GnmGadDataRec r{};
        r.v_SessionId = instanceId;
        r.v_RespStat = status;
        r.gad.v_Latitude = lat;
        r.gad.v_Longitude = kCentreLon;
        r.gad.v_Year = 2026;
        r.gad.v_Month = 12;
        r.gad.v_Day = 13;
        Bytes b(reinterpret_cast<const uint8_t*>(&r),
                reinterpret_cast<const uint8_t*>(&r) + sizeof r);
        FromChip(ChipFrame('N', 'G', 0, b));
        Settle();
    }

    static std::vector<LsimCapture::Message> Lsim(uint32_t id) {
        Settle();
        EXPECT_TRUE(LsimCapture::Drain());
        return LsimCapture::Messages(id);
    }
    static std::vector<SessionMsg> SessionMsgs(uint32_t id) {
        std::vector<SessionMsg> out;
        for (const auto& m : Lsim(id)) {
            const auto b = Body<GnmLsimTrigSessionMsg>(m);
            out.push_back({b.v_SessionId, b.v_SessionType, b.v_Value});
        }
        return out;
    }
    static std::vector<LsimCapture::TrigStart> TrigStarts() {
        Settle();
        EXPECT_TRUE(LsimCapture::Drain());
        return LsimCapture::TrigStarts();
    }
    static std::string Letters(const std::vector<SentFrame>& frames) {
        std::string s;
        for (const SentFrame& f : frames) s += std::string{char(f.mc), char(f.mid), ' '};
        return s;
    }
    static std::vector<SentFrame> Only(const std::vector<SentFrame>& frames, char mc, char mid) {
        std::vector<SentFrame> out;
        for (const SentFrame& f : frames)
            if (f.mc == mc && f.mid == mid) out.push_back(f);
        return out;
    }
    static uint16_t SessionOf(uint32_t handle) {
        uint16_t id = 0;
        RunOnGnm([&] { id = Gnm02_32GetInstnFromNafId(handle)->u16_InstanceId; });
        return id;
    }
    static GnmNafRecord Naf(uint32_t handle) {
        GnmNafRecord copy{};
        RunOnGnm([&] { copy = *NafOf(Gnm02_32GetInstnFromNafId(handle)); });
        return copy;
    }
    // Runs fn with the network-triggered session of LSIM's id (null when there is none).
    static void WithNetSession(uint32_t session,
                               const std::function<void(GnmInstance*, GnmAssistRecord*)>& fn) {
        RunOnGnm([&] {
            GnmInstance* p = Gnm02_33GetInstnFromAssistId(session, 1);
            fn(p, p != nullptr ? static_cast<GnmAssistRecord*>(p->p_Record) : nullptr);
        });
    }
    // The area-event timer of the network-triggered session expires now (its real expiry would
    // come much later).
    static void ExpireAreaEventTimerNow(uint32_t session) {
        RunOnGnm([session] {
            GnmInstance* p = Gnm02_33GetInstnFromAssistId(session, 1);
            ASSERT_NE(p, nullptr);
            uint8_t slot = p->u8_TimerHandle, copy = slot;
            ASSERT_NE(slot, GNM_TIMER_NONE);
            Gnm04_13StopGeneralTimer(&copy);
            Gnm20_36HandleAetTimerExpiry(slot);
        });
    }
    static uint16_t InstanceCount() {
        uint16_t n = 0;
        RunOnGnm([&] { n = g_GnmInstances.u16_Count; });
        return n;
    }
    size_t CountContaining(const std::string& part) const {
        size_t n = 0;
        for (const std::string& t : Texts()) n += t.find(part) != std::string::npos;
        return n;
    }
    static std::vector<StatusCall> Statuses() {
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Statuses;
    }
    static std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Events;
    }
    // A client geofence on the network route: its start request went to LSIM.
    uint16_t NetworkGeofence(uint32_t handle, uint8_t eventType, uint16_t maxReports) {
        EXPECT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        GnmGeoFenceRequest r{};
        r.u8_NumTargetAreas = 1;
        r.u8_AreaEventType = eventType;
        r.u32_NotificationLatency = 100;
        r.u32_InitialState = 1;
        r.params.v_FixInterval = 60000;
        r.params.v_NumberOfFixes = maxReports;
        r.area.u32_Shape = GNM_GEOF_SHAPE_CIRCLE;
        r.area.a_Lat[0] = kCentreLat;
        r.area.a_Lon[0] = kCentreLon;
        r.area.u32_Radius = 1000;
        EXPECT_EQ(Gnm_RegisterGeoFence(handle, &r, &k_Cbs), 0u);
        return SessionOf(handle);
    }

    // Sends the periodic start of a client session of the handle that has the other-party list
    // given (count as the record says it, list of that many or none); returns what the call
    // returned.
    static uint8_t SendPeriodicStart(uint32_t handle, uint8_t count, bool withList) {
        EXPECT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        uint8_t sent = 0;
        RunOnGnm([&] {
            GnmNafRecord& n = *NafOf(Gnm02_32GetInstnFromNafId(handle));
            n.u8_PosType = GNM_REQ_KIND_PERIODIC;
            n.u16_NumFixes = 4;
            n.u32_FixInterval = 30000;
            n.u8_ElementCount = count;
            n.p_Elements = withList ? OtherParties(count) : nullptr;
            sent = Gnm20_26SendMoPtStartReq(&n);
        });
        return sent;
    }

    std::unique_ptr<LsimCapture> m_lsim;
};

// ---------------------------------------------------------------------------------------------
// Client-originated starts

TEST_F(GnmTriggeredTest, RefusedPeriodicStartGivesLocalFixesWithMoAllowedAgain) {
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    PositioningParams p{};
    p.v_Timeout = 20000;
    p.v_FixInterval = 30499;  // 30 s after rounding, the configured minimum
    p.v_StartTime = 2;
    p.v_StopTime = 600;
    p.v_NumberOfFixes = 4;
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(7, FixCb, 1, 0, p), 0u);
    const uint16_t id = SessionOf(7);
    EXPECT_TRUE(Only(Chip(), 'N', 's').empty()) << "the network was asked instead of the chip";
    const auto starts = TrigStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].sessionId, id);
    ASSERT_TRUE(starts[0].periodic);
    EXPECT_FALSE(starts[0].areaEvent);
    EXPECT_EQ(starts[0].period.v_NumReports, 4u);
    EXPECT_EQ(starts[0].period.v_Interval, 30u);
    EXPECT_EQ(starts[0].period.v_StartTime, 2u);
    EXPECT_EQ(Naf(7).u32_TrigState, 3u);
    EXPECT_EQ(Naf(7).u8_MoAllowed, 0u);

    StartCnf(id, 3, 0, 0);  // what LSIM of this system answers
    const auto chip = Only(Chip(), 'N', 's');
    ASSERT_EQ(chip.size(), 1u) << "the chip serves the session";
    EXPECT_EQ(chip[0].u16(0), id);
    EXPECT_EQ(chip[0].u32(16), 30499u);
    const GnmNafRecord n = Naf(7);
    EXPECT_EQ(n.u32_TrigState, 0u);
    EXPECT_EQ(n.u8_MoAllowed, 1u);
    EXPECT_EQ(n.u8_MoRepeatAllowed, 1u);
    EXPECT_EQ(n.u32_MoReqType, 16u);

    // A second confirm finds no start waiting.
    StartCnf(id, 0, 1, 0);
    EXPECT_TRUE(Only(Chip(), 'N', 's').empty());
    EXPECT_EQ(Count("TRGS MO session never requested for session ID in "
                    "GNM_LSIM_TRIGGERED_START_CNF"),
              1u);

    // Below the minimum reporting interval the chip serves the request at once.
    ASSERT_EQ(Gnm_ServiceStartReq(8, nullptr), 0u);
    p.v_FixInterval = 29999;
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(8, FixCb, 1, 0, p), 0u);
    EXPECT_EQ(Only(Chip(), 'N', 's').size(), 1u);
    EXPECT_EQ(TrigStarts().size(), 1u);
}

class GnmTriggeredUnsentTest : public GnmTriggeredTest {
protected:
    bool WithLsim() const override { return false; }
};

// A start request that does not reach LSIM is no triggered service: the chip serves the session
// at once, and the request's blocks are not lost.
TEST_F(GnmTriggeredUnsentTest, StartThatCannotBePostedLeavesTheSessionToTheChip) {
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    PositioningParams p{};
    p.v_Timeout = 20000;
    p.v_FixInterval = 30000;  // the configured minimum reporting interval
    p.v_NumberOfFixes = 4;
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(7, FixCb, 1, 0, p), 0u);
    const auto chip = Only(Chip(), 'N', 's');
    ASSERT_EQ(chip.size(), 1u);
    EXPECT_EQ(chip[0].u16(0), SessionOf(7));
    EXPECT_EQ(Naf(7).u32_TrigState, 0u);

    const uint16_t fence = NetworkGeofence(3, 4, 0);
    const auto add = Only(Chip(), 'F', 'a');
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0].u16(0), fence);
    EXPECT_EQ(Naf(3).u32_TrigState, 0u);
    EXPECT_EQ(Naf(3).u32_MoReqType, uint32_t(GNM_GEOF_ROUTE_CHIP));
}

// The periodic start carries at most five of the session's other parties, each entry its own
// block holding the word and the first 40 characters of the name of the client's entry of the
// same position; the head bytes and the texts are not sent. The slots past the count stay null.
TEST_F(GnmTriggeredTest, PeriodicStartCarriesUpToFiveOtherPartiesByWordAndName) {
    const struct {
        const char* name;
        uint8_t count;
        bool withList;
        uint8_t sent;
    } cases[] = {
        {"no other parties", 0, false, 0},
        {"a count without a list", 3, false, 0},
        {"two parties", 2, true, 2},
        {"six parties, the sixth dropped", 6, true, 5},
    };
    uint32_t handle = 20;
    for (const auto& c : cases) {
        LsimCapture::Clear();
        ASSERT_EQ(SendPeriodicStart(handle++, c.count, c.withList), 1u) << c.name;
        const auto starts = TrigStarts();
        ASSERT_EQ(starts.size(), 1u) << c.name;
        const LsimCapture::TrigStart& t = starts[0];
        ASSERT_TRUE(t.periodic) << c.name;
        EXPECT_EQ(t.period.v_NumReports, 4u) << c.name;
        EXPECT_EQ(t.numParties, c.sent) << c.name;
        for (uint8_t i = 0; i < GNM_LSIM_MAX_THIRD_PARTIES; ++i) {
            ASSERT_EQ(t.partyPresent[i], i < c.sent) << c.name << " entry " << int(i);
            if (i >= c.sent) continue;
            const GnmLsimThirdParty& e = t.parties[i];
            EXPECT_EQ(e.v_Word, 1000u + i) << c.name << " entry " << int(i);
            EXPECT_EQ(std::string(e.a_Name, sizeof e.a_Name), std::string(40, char('p' + i)))
                << c.name << " entry " << int(i);
            EXPECT_EQ(e.v_Byte0 + e.v_Byte1 + e.v_Byte2 + e.v_Byte3, 0)
                << c.name << " entry " << int(i);
            EXPECT_EQ(e.v_Text1Len + e.v_Text2Len, 0) << c.name << " entry " << int(i);
            EXPECT_EQ(std::string(e.a_Text1, sizeof e.a_Text1), std::string(sizeof e.a_Text1, '\0'))
                << c.name << " entry " << int(i);
            EXPECT_EQ(std::string(e.a_Text2, sizeof e.a_Text2), std::string(sizeof e.a_Text2, '\0'))
                << c.name << " entry " << int(i);
        }
    }
}

struct FailNth {
    const char* function;
    int nth;
    int calls = 0;
};
bool FailNthCall(void* context, const char* function) {
    FailNth* f = static_cast<FailNth*>(context);
    return strcmp(function, f->function) == 0 && ++f->calls == f->nth;
}

// A party block that cannot be allocated fails the start as the other blocks do: nothing is
// posted, and what was already allocated is freed (the leak check of the sanitizer build sees
// the rest). The start's own allocations are the periodic block, then one per party.
TEST_F(GnmTriggeredTest, PeriodicStartWhosePartyBlockFailsPostsNothing) {
    uint32_t handle = 30;
    for (const int nth : {2, 6}) {
        LsimCapture::Clear();
        FailNth fail{"Gnm20_26SendMoPtStartReq", nth};
        portico_SetCallocFailHook(FailNthCall, &fail);
        const uint8_t sent = SendPeriodicStart(handle++, 6, true);
        portico_SetCallocFailHook(nullptr, nullptr);
        EXPECT_EQ(sent, 0u) << "allocation " << nth;
        EXPECT_GE(fail.calls, nth) << "allocation " << nth;
        EXPECT_TRUE(TrigStarts().empty()) << "allocation " << nth;
    }
}

TEST_F(GnmTriggeredTest, RefusedAreaEventStartPutsTheGeofenceOnTheChip) {
    const uint16_t id = NetworkGeofence(3, 4, 0);
    EXPECT_TRUE(Only(Chip(), 'F', 'a').empty());
    const auto starts = TrigStarts();
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(starts[0].areaEvent);
    EXPECT_EQ(starts[0].event.v_AreaEvent, 2u) << "outside is sent as 2";
    EXPECT_EQ(starts[0].event.v_MinInterval, 60u);
    EXPECT_EQ(starts[0].event.v_NumAreas, 1u);
    EXPECT_EQ(starts[0].area.v_Shape, uint32_t(TRIGGER_AREA_CIRCLE));
    EXPECT_EQ(starts[0].area.u.circle.v_Latitude, kCentreLat);
    EXPECT_EQ(starts[0].area.u.circle.v_Longitude, kCentreLon);
    EXPECT_EQ(starts[0].area.u.circle.v_Radius, 1000u);
    EXPECT_EQ(Naf(3).u32_TrigState, 3u);

    StartCnf(id, 3, 0, 0);
    const auto add = Only(Chip(), 'F', 'a');
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0].u16(0), id);
    EXPECT_EQ(Naf(3).u32_MoReqType, uint32_t(GNM_GEOF_ROUTE_CHIP));
    EXPECT_EQ(Naf(3).u8_MoAllowed, 1u);
}

TEST_F(GnmTriggeredTest, AreaEventWithThreeReportsStopsWithCauseEightAndStatusSix) {
    const uint16_t id = NetworkGeofence(9, 2, 3);
    Chip();
    StartCnf(id, 0, 0, 0);  // MO type 1: the chip positions, GNM decides the events
    EXPECT_EQ(Statuses(), (std::vector<StatusCall>{{9, 0}}));
    const auto start = Only(Chip(), 'N', 's');
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].u16(0), id);
    EXPECT_EQ(start[0].record[2], 1u) << "one fix";
    EXPECT_EQ(start[0].record[32], 2u) << "GAD output";
    EXPECT_EQ(start[0].u16(34), 119u);

    for (int report = 1; report <= 3; ++report) {
        SCOPED_TRACE(report);
        Gad(id, GNM_RESP_VALID_MORE);
        EXPECT_EQ(Events().size(), size_t(report));
        EXPECT_EQ(Events().back(), 2u) << "inside";
        EXPECT_EQ(SessionMsgs(GNM_LSIM_TRIGGERED_STOP_REQ).size(), report < 3 ? 0u : 1u);
    }
    EXPECT_EQ(SessionMsgs(GNM_LSIM_TRIGGERED_STOP_REQ),
              (std::vector<SessionMsg>{{id, 1, GNM_TRIG_CAUSE_MAX_REPORTS}}));
    EXPECT_EQ(Statuses(), (std::vector<StatusCall>{{9, 0}, {9, 6}}));
    EXPECT_EQ(Only(Chip(), 'N', 't').size(), 1u) << "the chip stops";
    EXPECT_EQ(Naf(9).u32_TrigState, 0u);
}

TEST_F(GnmTriggeredTest, ClearingTellsTheGeofenceClientWhyItEnded) {
    struct Case {
        const char* what;
        uint32_t handle;
        bool accepted;
        uint32_t status;
    };
    const Case cases[] = {
        {"stop time reached", 11, true, 7},
        {"stopped by the network before its confirm", 12, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Gnm_ServiceStartReq(c.handle, nullptr), 0u);
        GnmGeoFenceRequest r{};
        r.u8_NumTargetAreas = 1;
        r.u8_AreaEventType = 2;
        r.u32_NotificationLatency = 100;
        r.u32_InitialState = 1;
        r.params.v_FixInterval = 60000;
        r.params.v_StopTime = 100;
        r.area.u32_Shape = GNM_GEOF_SHAPE_CIRCLE;
        r.area.a_Lat[0] = kCentreLat;
        r.area.a_Lon[0] = kCentreLon;
        r.area.u32_Radius = 1000;
        ASSERT_EQ(Gnm_RegisterGeoFence(c.handle, &r, &k_Cbs), 0u);
        const uint16_t id = SessionOf(c.handle);
        Chip();
        if (c.accepted) {
            StartCnf(id, 0, 0, 0);
            Chip();
            g_Now.fetch_add(100000);
            Gad(id, GNM_RESP_VALID_MORE);
            EXPECT_EQ(SessionMsgs(GNM_LSIM_TRIGGERED_STOP_REQ).back(),
                      (SessionMsg{id, 1, GNM_TRIG_CAUSE_STOP_TIME}));
        } else {
            SessionMessage(LSIM_GNM_TRIGGERED_STOP_IND, id, 1, 4);
        }
        EXPECT_EQ(Statuses().back(), (StatusCall{c.handle, c.status}));
        EXPECT_EQ(Only(Chip(), 'N', 't').size(), 1u) << "the chip stops";
    }
}

TEST_F(GnmTriggeredTest, NetworkPositionsReachThePeriodicClientUntilItsLastFix) {
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    PositioningParams p{};
    p.v_Timeout = 20000;
    p.v_FixInterval = 40000;
    p.v_NumberOfFixes = 2;
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(7, FixCb, 1, 0, p), 0u);
    const uint16_t id = SessionOf(7);
    auto position = [&](uint32_t type, uint32_t session) {
        auto* m = static_cast<LsimGnmTriggerPosInd*>(calloc(1, sizeof(LsimGnmTriggerPosInd)));
        m->v_SessionId = session;
        m->v_SessionType = type;
        m->position.v_Shape = GAD_SHAPE_ELLIPSOID;
        m->position.v_Latitude = kCentreLat;
        m->position.v_Longitude = kCentreLon;
        m->dateTime = {2026, 12, 13, 1, 2, 3, 0, 0};
        Post(LSIM_GNM_TRIGGER_POS_IND, m);
    };
    position(1, id);  // before the confirm: not the network's to deliver
    EXPECT_EQ(Count("TRGS MO session never requested for session ID in LSIM_GNM_TRIGGER_POS_IND"),
              1u);
    StartCnf(id, 0, 1, 0);  // MO type 2: the network delivers the positions
    position(1, id);
    position(1, id);
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        EXPECT_EQ(g_FixStatuses,
                  (std::vector<uint32_t>{GNM_NAV_STATUS_MORE, GNM_NAV_STATUS_FINAL}));
    }
    EXPECT_EQ(SessionMsgs(GNM_LSIM_TRIGGERED_STOP_REQ),
              (std::vector<SessionMsg>{{id, 1, GNM_TRIG_CAUSE_MAX_REPORTS}}));
    EXPECT_EQ(Naf(7).u32_TrigState, 0u);
    position(2, 42);
    EXPECT_EQ(Count("TRGS Wrong session ID in LSIM_GNM_TRIGGER_POS_IND"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Network-originated starts

TEST_F(GnmTriggeredTest, NetworkStartParametersIntoTheSession) {
    struct Case {
        const char* what;
        uint32_t method;
        uint16_t gnss;
        TriggerPeriodicParams* periodic;
        TriggerAreaEventParams* area;
        bool kept;
        uint8_t flags, allowed;
        uint32_t interval, startTime, stopTime;
        uint8_t areas, points;
        const char* trace;
    };
    const std::vector<TriggerTargetArea> three{CircleArea(), CircleArea(), CircleArea()};
    TriggerTargetArea polygon{};
    polygon.v_Shape = TRIGGER_AREA_POLYGON;
    TriggerTargetArea odd{};
    odd.v_Shape = 3;
    const Case cases[] = {
        {"MS-based, GNSS 0", 0, 0, Periodic(3, 10, 0), nullptr, true, 4, 33, 10000, 0, 0, 0, 0,
         nullptr},
        {"MS-assisted", 1, 5, Periodic(3, 10, 7), nullptr, true, 2, 5, 10000, 7000, 0, 0, 0,
         nullptr},
        {"autonomous", 2, 0, Periodic(3, 10, 0), nullptr, true, 1, 33, 10000, 0, 0, 0, 0, nullptr},
        {"unknown method", 9, 0, Periodic(3, 10, 0), nullptr, true, 4, 33, 10000, 0, 0, 0, 0,
         "Gnm20_42HandleTriggeredStartInd:TRGS Unexpected AET 9, defaulting to MSB"},
        {"longest interval", 2, 0, Periodic(3, 4294968, 0), nullptr, true, 1, 33, 0xFFFFFFFFu, 0, 0,
         0, 0, nullptr},
        {"interval still in range", 2, 0, Periodic(3, 4294967, 0), nullptr, true, 1, 33,
         4294967000u, 0, 0, 0, 0, nullptr},
        {"area start time too late", 2, 0, nullptr,
         AreaEvent(1, 0, 0, 60, 4294967, 4294966, {CircleArea()}), true, 1, 33, 60000, 0,
         4294966000u, 1, 0,
         "Gnm20_42HandleTriggeredStartInd:TRGS Defaulting StartTime to 0. Input "
         "StartTime[4294967]"},
        {"three areas kept as one", 2, 0, nullptr, AreaEvent(0, 0, 0, 60, 0, 0, three), true, 1, 33,
         60000, 0, 0, 1, 0, nullptr},
        {"polygon of 20 points kept as 15", 2, 0, nullptr,
         AreaEvent(0, 0, 0, 60, 0, 0, {polygon}, 20), true, 1, 33, 60000, 0, 0, 1, 15, nullptr},
        {"unknown area event", 2, 0, nullptr, AreaEvent(4, 0, 0, 60, 0, 0, {CircleArea()}), false,
         0, 0, 0, 0, 0, 0, 0,
         "Gnm20_42HandleTriggeredStartInd:TRGS Error in populating area event params from "
         "LSIM_GNM_TRIGGERED_START_IND"},
        {"unknown area shape", 2, 0, nullptr, AreaEvent(0, 0, 0, 60, 0, 0, {odd}), false, 0, 0, 0,
         0, 0, 0, 0, "Gnm20_42HandleTriggeredStartInd:TRGS Unexpected AET 3"},
        {"no parameters", 0, 0, nullptr, nullptr, false, 0, 0, 0, 0, 0, 0, 0, nullptr},
    };
    uint32_t session = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++session;
        StartInd(session, c.method, c.periodic, c.area, c.gnss);
        WithNetSession(session, [&](GnmInstance* p, GnmAssistRecord* a) {
            ASSERT_EQ(p != nullptr, c.kept);
            if (a == nullptr) return;
            EXPECT_EQ(a->u8_RequestType, c.flags);
            EXPECT_EQ(a->u8_AllowedGnss, c.allowed);
            EXPECT_EQ(a->u32_Interval, c.interval);
            EXPECT_EQ(a->u32_StartTime, c.startTime);
            EXPECT_EQ(a->u32_StopTime, c.stopTime);
            EXPECT_EQ(a->u8_NumAreas, c.areas);
            if (c.points != 0) {
                EXPECT_EQ(a->p_Areas[0].u8_NumPoints, c.points);
            }
            Gnm02_21DeleteInstn(p);
        });
        if (c.trace != nullptr) {
            EXPECT_EQ(Count(c.trace), 1u);
        }
    }
    EXPECT_EQ(InstanceCount(), 0u);
}

// A start for a session that runs already and whose area-event parameters are refused leaves the
// running session as it was: its method, times and areas.
TEST_F(GnmTriggeredTest, RefusedRestartLeavesTheRunningSessionAsItWas) {
    TriggerTargetArea odd{};
    odd.v_Shape = 3;
    struct Case {
        const char* what;
        TriggerAreaEventParams* restart;
    };
    const Case cases[] = {
        {"unknown area event", AreaEvent(4, 1, 9, 120, 30, 600, {CircleArea()})},
        {"unknown area shape", AreaEvent(0, 1, 9, 120, 30, 600, {odd})},
    };
    uint32_t session = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++session;
        StartInd(session, 0, nullptr, AreaEvent(1, 0, 3, 60, 0, 0, {CircleArea()}));
        m_trace->clear();
        StartInd(session, 1, nullptr, c.restart, 5);
        EXPECT_EQ(Count("Gnm20_42HandleTriggeredStartInd:TRGS Error in populating area event "
                        "params from LSIM_GNM_TRIGGERED_START_IND"),
                  1u);
        WithNetSession(session, [&](GnmInstance*, GnmAssistRecord* a) {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->u8_RequestType, 4u) << "MS-based, as started";
            EXPECT_EQ(a->u8_AllowedGnss, 33u);
            EXPECT_EQ(a->u32_Interval, 60000u);
            EXPECT_EQ(a->u32_StartTime, 0u);
            EXPECT_EQ(a->u32_MaxReports, 3u);
            EXPECT_EQ(a->u8_AreaEventBit, 2u);
            EXPECT_EQ(a->u8_AreaIdListPresent, 0u);
            ASSERT_EQ(a->u8_NumAreas, 1u);
            ASSERT_NE(a->p_Areas, nullptr);
            EXPECT_EQ(a->p_Areas[0].u32_Radius, 1000u);
        });
    }
}

TEST_F(GnmTriggeredTest, EarlyFinalReportStopsWithCauseZeroAndTheLastReportWithCauseEight) {
    struct Case {
        const char* what;
        uint32_t reports;
        std::vector<uint8_t> statuses;
        uint32_t cause;
    };
    const Case cases[] = {
        {"final before the number of reports", 5, {GNM_RESP_VALID_FINAL}, 0},
        {"number of reports reached", 2, {GNM_RESP_VALID_MORE, GNM_RESP_VALID_MORE}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LsimCapture::Clear();
        StartInd(kLsimSession, 0, Periodic(c.reports, 10, 0), nullptr);
        uint16_t id = 0;
        WithNetSession(kLsimSession, [&](GnmInstance* p, GnmAssistRecord*) {
            ASSERT_NE(p, nullptr);
            id = p->u16_InstanceId;
        });
        const auto start = Only(Chip(), 'N', 's');
        ASSERT_EQ(start.size(), 1u) << "MS-based: the chip starts";
        EXPECT_EQ(start[0].record[2], 0u) << "periodic";
        for (uint8_t s : c.statuses) Gad(id, s);
        const auto reports = Lsim(GNM_LSIM_TRIGGER_REPORT_IND);
        ASSERT_EQ(reports.size(), c.statuses.size());
        for (size_t i = 0; i < reports.size(); ++i) {
            const auto r = Body<GnmLsimTrigReportInd>(reports[i]);
            EXPECT_EQ(r.v_SessionId, kLsimSession);
            EXPECT_EQ(r.v_SessionType, 2u);
            EXPECT_EQ(r.v_ReportNum, i + 1);
            EXPECT_EQ(r.v_NoPosition, 0u);
            EXPECT_EQ(r.position.v_Latitude, kCentreLat);
        }
        EXPECT_EQ(SessionMsgs(GNM_LSIM_TRIGGERED_STOP_REQ),
                  (std::vector<SessionMsg>{{kLsimSession, 2, c.cause}}));
        EXPECT_EQ(InstanceCount(), 0u);
        EXPECT_EQ(Only(Chip(), 'N', 't').size(), 1u);
    }
}

// ---------------------------------------------------------------------------------------------
// Area events

TEST_F(GnmTriggeredTest, AreaIdConfirmsFollowTheTable) {
    StartInd(kLsimSession, 0, nullptr, AreaEvent(0, 1, 0, 60, 0, 0, {CircleArea()}));
    EXPECT_EQ(SessionMsgs(GNM_LSIM_CHECK_AREA_EVENT_REQ),
              (std::vector<SessionMsg>{{kLsimSession, 2, 0}}))
        << "with an area-id list LSIM is asked first";
    EXPECT_TRUE(Only(Chip(), 'N', 's').empty());
    struct Case {
        uint8_t prev;
        uint32_t status;
        uint8_t bits;
        uint8_t event;
        uint8_t stateAfter;
    };
    const Case cases[] = {
        {0, 3, 0x0F, 16, 0}, {1, 7, 0, 16, 1},    // undetermined, whatever was before
        {1, 0, 0x01, 1, 1},  {1, 0, 0x02, 2, 1},  // outside to inside: entering, else inside
        {3, 0, 0x02, 2, 3},  {3, 0, 0x01, 0, 0},  // undetermined to inside
        {0, 0, 0x02, 2, 0},  {0, 0, 0x01, 0, 0},  // inside to inside
        {0, 1, 0x08, 8, 0},  {0, 1, 0x01, 4, 0},  // inside to outside: leaving, else outside
        {1, 1, 0x04, 4, 1},  {1, 1, 0x08, 0, 1},  // outside to outside
        {3, 1, 0x04, 4, 3},  {3, 1, 0x02, 0, 1},  // undetermined to outside
        {2, 0, 0x0F, 0, 0},                       // a state the table does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "prev " << int(c.prev) << " status " << c.status
                                          << " bits " << int(c.bits));
        WithNetSession(kLsimSession, [&](GnmInstance*, GnmAssistRecord* a) {
            a->u8_PosState = c.prev;
            a->u8_AreaEventBit = c.bits;
            a->u8_PendingAreaEvent = 99;
        });
        SessionMessage(GNM_LSIM_CHECK_AREA_EVENT_CNF, kLsimSession, 2, c.status);
        WithNetSession(kLsimSession, [&](GnmInstance*, GnmAssistRecord* a) {
            EXPECT_EQ(a->u8_PendingAreaEvent, c.event);
            EXPECT_EQ(a->u8_PosState, c.stateAfter);
        });
        EXPECT_EQ(Only(Chip(), 'N', 's').size(), c.event != 0 ? 1u : 0u)
            << "an event positions at once";
    }
    EXPECT_EQ(Count("Gnm20_43HandleCheckAreaIdEventCnf:TRGS - Unknown Position status"), 1u);
    SessionMessage(GNM_LSIM_CHECK_AREA_EVENT_CNF, kLsimSession + 1, 2, 0);
    EXPECT_EQ(Count("Gnm20_43HandleCheckAreaIdEventCnf:TRGS Wrong session ID in "
                    "GNM_LSIM_CHECK_AREAID_EVENT_CNF"),
              1u);
}

// A confirm without an event leaves the session checking its area: the area-event timer runs for
// the interval, and its expiry asks LSIM again.
TEST_F(GnmTriggeredTest, AreaIdConfirmWithoutAnEventKeepsTheChecksGoing) {
    // Inside subscribed, area ids, every 60 s, no stop time.
    StartInd(kLsimSession, 0, nullptr, AreaEvent(1, 1, 0, 60, 0, 0, {CircleArea()}));
    ASSERT_EQ(SessionMsgs(GNM_LSIM_CHECK_AREA_EVENT_REQ).size(), 1u);
    SessionMessage(GNM_LSIM_CHECK_AREA_EVENT_CNF, kLsimSession, 2, 1);  // outside: no event
    EXPECT_EQ(Count("Gnm20_43HandleCheckAreaIdEventCnf:TRGS Event Type:0"), 1u);
    EXPECT_TRUE(Only(Chip(), 'N', 's').empty()) << "no event, no positioning";
    EXPECT_EQ(CountContaining("for duration:60000 ms started"), 1u);
    ExpireAreaEventTimerNow(kLsimSession);
    EXPECT_EQ(SessionMsgs(GNM_LSIM_CHECK_AREA_EVENT_REQ),
              (std::vector<SessionMsg>{{kLsimSession, 2, 0}, {kLsimSession, 2, 0}}));
}

TEST_F(GnmTriggeredTest, StopTimeShorterThanTheIntervalArmsTheTimerForWhatIsLeft) {
    StartInd(kLsimSession, 0, nullptr, AreaEvent(1, 0, 0, 600, 0, 200, {CircleArea()}));
    EXPECT_EQ(CountContaining("for duration:200000 ms started"), 1u);
    EXPECT_EQ(Only(Chip(), 'N', 's').size(), 1u) << "positions at once";
    // A stop time beyond the interval leaves the flow without a timer until a report forces one.
    StartInd(kLsimSession + 1, 0, nullptr, AreaEvent(1, 0, 0, 600, 0, 900, {CircleArea()}));
    EXPECT_EQ(Count("Gnm20_37HandleAetTimer:TRGS Stop Timer not started as Stop Time > Next "
                    "Update Interval"),
              1u);
    EXPECT_EQ(CountContaining("for duration:600000 ms"), 0u);
    EXPECT_EQ(CountContaining("for duration:900000 ms"), 0u);

    // At the stop time the timer's flow ends the session with cause 7.
    g_Now.fetch_add(200000);
    ExpireAreaEventTimerNow(kLsimSession);
    EXPECT_EQ(SessionMsgs(GNM_LSIM_TRIGGERED_STOP_REQ),
              (std::vector<SessionMsg>{{kLsimSession, 2, GNM_TRIG_CAUSE_STOP_TIME}}));
    EXPECT_EQ(InstanceCount(), 1u);
}

TEST_F(GnmTriggeredTest, PolygonOfFifteenPointsIsEvaluatedSixteenNot) {
    // A polygon around the position: points on a ring about 2 km from it.
    GnmGeoFenceArea area{};
    area.u32_Shape = GNM_GEOF_SHAPE_POLYGON;
    for (unsigned i = 0; i < GNM_GEOF_MAX_POINTS; ++i) {
        const double a = 2 * 3.141592653589793 * i / GNM_GEOF_MAX_POINTS;
        area.a_Lat[i] = uint32_t(int32_t(kCentreLat) + int32_t(200 * std::sin(a)));
        area.a_Lon[i] = kCentreLon + int32_t(300 * std::cos(a));
    }
    GadPosition pos{};
    pos.v_Latitude = kCentreLat;
    pos.v_Longitude = kCentreLon;
    for (uint8_t points : {uint8_t(15), uint8_t(16)}) {
        SCOPED_TRACE(int(points));
        area.u8_NumPoints = points;
        uint8_t state = 1;
        const uint8_t event = Gnm20_15CheckAetGeofence(&area, &pos, 0x01, &state);
        EXPECT_EQ(event, points == 15 ? 1u : 0u) << "outside to inside: entering";
        EXPECT_EQ(state, points == 15 ? 0u : 1u);
    }
    EXPECT_EQ(Count("TRGS Either Number Of Points or Shape Type 2 is incorrect"), 1u);
}

// The geometry takes the direction of the major axis from east toward north, 90 minus the area's
// orientation; an axis has no sense, so an orientation beyond 90 degrees is the same direction
// 180 degrees on. A position 3000 m from the centre along the major axis is inside.
TEST_F(GnmTriggeredTest, EllipseOrientationBeyondNinetyDegreesKeepsItsAxis) {
    const double kMetresPerDegree = 6378000.0 * 3.141592653589793 / 180.0;
    const double centreLat = kCentreLat * 90.0 / 8388608.0;
    for (uint8_t orientation : {uint8_t(30), uint8_t(150)}) {
        SCOPED_TRACE(int(orientation));
        GnmGeoFenceArea area{};
        area.u32_Shape = GNM_GEOF_SHAPE_ELLIPSE;
        area.a_Lat[0] = kCentreLat;
        area.a_Lon[0] = kCentreLon;
        area.u32_SemiMajor = 5000;
        area.u32_SemiMinor = 1000;
        area.u8_Angle = orientation;
        const double direction = (90.0 - orientation) * 3.141592653589793 / 180.0;
        const double north = 3000.0 * std::sin(direction), east = 3000.0 * std::cos(direction);
        const double dLat = north / kMetresPerDegree;
        const double dLon =
            east / (kMetresPerDegree * std::cos(centreLat * 3.141592653589793 / 180));
        GadPosition pos{};
        pos.v_Latitude = uint32_t(std::lround(kCentreLat + dLat * 8388608.0 / 90.0));
        pos.v_Longitude = int32_t(std::lround(kCentreLon + dLon * 16777216.0 / 360.0));
        uint8_t state = 1;
        EXPECT_EQ(Gnm20_15CheckAetGeofence(&area, &pos, 0x01, &state), 1u) << "entering";
        EXPECT_EQ(state, 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Triggers and stops by the network

TEST_F(GnmTriggeredTest, PeriodicTriggerAsksTheAssistanceAndReportsItToLsim) {
    StartInd(kLsimSession, 1, Periodic(4, 600, 0), nullptr, 1);
    EXPECT_EQ(CountContaining("for duration:600000 ms started"), 1u);
    EXPECT_EQ(Only(Chip(), 'A', 's').size(), 1u) << "the first trigger fires at once";
    RunOnGnm([] {
        GnmInstance* p = Gnm02_33GetInstnFromAssistId(kLsimSession, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->u8_TriggerMark, 1u);
        uint8_t slot = p->u8_TimerHandle, copy = slot;
        Gnm04_13StopGeneralTimer(&copy);
        Gnm20_33HandlePtSessionFlow(slot);
        EXPECT_NE(p->u8_TimerHandle, GNM_TIMER_NONE) << "re-armed for the interval";
        Gnm20_28SendTriggerInd(p, nullptr);
    });
    EXPECT_EQ(CountContaining("for duration:600000 ms started"), 2u);
    const auto ind = Lsim(GNM_LSIM_TRIGGER_IND);
    ASSERT_EQ(ind.size(), 1u);
    const auto t = Body<GnmLsimTriggerInd>(ind[0]);
    EXPECT_EQ(t.v_SessionId, kLsimSession);
    EXPECT_EQ(t.v_SessionType, 2u);
    EXPECT_EQ(t.v_ReportNum, 1u);
    EXPECT_EQ(t.v_AsstRequired, 1u);
}

TEST_F(GnmTriggeredTest, NetworkStopFallsBackToTheChipOrClearsTheSession) {
    // A periodic session whose positions the network delivered: the chip takes over.
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    PositioningParams p{};
    p.v_Timeout = 20000;
    p.v_FixInterval = 40000;
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(7, FixCb, 1, 0, p), 0u);
    const uint16_t periodic = SessionOf(7);
    StartCnf(periodic, 0, 1, 0);
    EXPECT_EQ(Naf(7).u32_MoReqType, 2u);
    EXPECT_TRUE(Only(Chip(), 'N', 's').empty());
    SessionMessage(LSIM_GNM_TRIGGERED_STOP_IND, periodic, 1, 4);
    EXPECT_EQ(Only(Chip(), 'N', 's').size(), 1u);
    EXPECT_EQ(Naf(7).u32_TrigState, 0u);
    EXPECT_EQ(Naf(7).u32_MoReqType, 16u);

    // An area event the network watched: the chip watches it now.
    const uint16_t fence = NetworkGeofence(9, 1, 5);
    StartCnf(fence, 0, 1, 0);
    Chip();
    SessionMessage(LSIM_GNM_TRIGGERED_STOP_IND, fence, 1, 4);
    EXPECT_EQ(Only(Chip(), 'F', 'a').size(), 1u);
    EXPECT_EQ(Count("Gnm20_47HandleAetFallback v_SessionId = " + std::to_string(fence)), 1u);

    // Anything else is cleared: a network session ends, the chip stops.
    StartInd(kLsimSession, 0, Periodic(4, 10, 0), nullptr);
    Chip();
    const uint16_t before = InstanceCount();
    SessionMessage(LSIM_GNM_TRIGGERED_STOP_IND, kLsimSession, 2, 4);
    EXPECT_EQ(InstanceCount(), before - 1);
    EXPECT_EQ(Only(Chip(), 'N', 't').size(), 1u);
    SessionMessage(LSIM_GNM_TRIGGERED_STOP_IND, 77, 2, 4);
    EXPECT_EQ(Count("Gnm20_07ClearTriggeredSession:Invalid Input Parameters"), 1u);
    SessionMessage(LSIM_GNM_TRIGGERED_STOP_IND, 77, 3, 4);
    EXPECT_EQ(Count("TRGS  Unknown session Type"), 1u);
}

}  // namespace
}  // namespace gnmtest
