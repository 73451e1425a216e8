// Service start and stop, positioning requests and the chip's answers to them, with GNM in its
// real states and the test in place of the chip on rings 0 and 1.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "GnmChipRestart.h"
#include "GnmSessionFixture.h"
#include "HalTypes.h"
#include "NvTestFiles.h"
#include "PorticoClock.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"
#include "gnm03HwStatus.h"
#include "gnm05TimeUtils.h"
#include "gnm12NvDir.h"
#include "gnm13Calib.h"
#include "gnm15DataStore.h"
#include "gnm41GeoFence.h"
#include "gnm43PosCache.h"

namespace gnmtest {
namespace {

struct Call {
    uint32_t status, handle, kind, qualifier;
    bool hasData;
    bool operator==(const Call& o) const {
        return status == o.status && handle == o.handle && kind == o.kind &&
               qualifier == o.qualifier && hasData == o.hasData;
    }
};

std::mutex g_CallsMutex;
std::vector<Call> g_Calls;

// Fix callback: (status, handle, -, navigation status).
void FixCb(uint32_t status, uint32_t handle, GnmFixData data) {
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    g_Calls.push_back(
        {status, handle, data.u32_DataKind, data.u32_NavStatus, data.p_Data != nullptr});
}
// Update callback: (status, handle, data kind, qualifier).
void UpdateCb(uint32_t handle, uint32_t status, uint32_t kind, const void* data, uint32_t q) {
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    g_Calls.push_back({status, handle, kind, q, data != nullptr});
}
std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    return g_Calls;
}

std::atomic<uint32_t> g_Now{100000};
uint32_t FrozenClock() {
    return g_Now.load();
}

PositioningParams Params(uint32_t interval, uint32_t start, uint32_t stop, uint16_t fixes) {
    PositioningParams p{};
    p.v_Timeout = 20000;
    p.v_FixInterval = interval;
    p.v_StartTime = start;
    p.v_StopTime = stop;
    p.v_NumberOfFixes = fixes;
    return p;
}

std::string Letters(const std::vector<SentFrame>& frames) {
    std::string s;
    for (const SentFrame& f : frames) s += char(f.mid);
    return s;
}

class GnmPositioningTest : public GnmSessionTest {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_CallsMutex);
            g_Calls.clear();
        }
        GnmSessionTest::SetUp();
    }
    void TearDown() override {
        GnmSessionTest::TearDown();
        g_GnmClockTicks.store(AgpsLinuxGetClockTicks);
    }
    // The polls for the assistance status are counted apart.
    std::vector<SentFrame> Chip(uint8_t startResult = 0) { return ChipWithoutPolls(startResult); }
    GnmNafRecord Naf(uint32_t handle) {
        GnmNafRecord copy{};
        RunOnGnm([&] {
            for (GnmInstance* p : g_GnmInstances.ap_Instances) {
                if (p == nullptr || p->u32_Kind != GNM_INSTN_KIND_NAF || p->p_Record == nullptr)
                    continue;
                const GnmNafRecord* n = static_cast<const GnmNafRecord*>(p->p_Record);
                if (n->u32_NafId != handle) continue;
                copy = *n;
                return;
            }
        });
        return copy;
    }
    uint16_t InstanceCount() {
        uint16_t n = 0;
        RunOnGnm([&] { n = g_GnmInstances.u16_Count; });
        return n;
    }
    // The response deadline of the instance, or 0 when it has none.
    uint32_t Deadline(uint16_t instanceId) {
        uint32_t due = 0;
        RunOnGnm([&] {
            for (const GnmRecoveryEntry& e : g_RecoveryTimer.a_Entries)
                if (e.u8_Used && e.u16_InstanceId == instanceId) due = e.u32_DueTime;
        });
        return due;
    }
};

TEST_F(GnmPositioningTest, ServiceStartAndStopAnswerByHandle) {
    GnmClientTexts texts{};
    texts.present = 1;
    memset(texts.texts, 'a', sizeof texts.texts);
    EXPECT_EQ(Gnm_ServiceStartReq(5, &texts), 0u);
    texts.present = 0;
    EXPECT_EQ(Gnm_ServiceStartReq(5, &texts), 0u) << "a handle in use gets a second instance";
    EXPECT_EQ(InstanceCount(), 2u);
    RunOnGnm([] {
        const GnmNafRecord* first =
            static_cast<const GnmNafRecord*>(g_GnmInstances.ap_Instances[0]->p_Record);
        const GnmNafRecord* second =
            static_cast<const GnmNafRecord*>(g_GnmInstances.ap_Instances[1]->p_Record);
        ASSERT_NE(first->p_ClientTexts, nullptr);
        EXPECT_EQ(std::string(first->p_ClientTexts, GNM_CLIENT_TEXTS_LEN),
                  std::string(GNM_CLIENT_TEXTS_LEN, 'a'));
        EXPECT_EQ(second->p_ClientTexts, nullptr);
    });

    EXPECT_EQ(Gnm_ServiceStopReq(6), 3u);
    EXPECT_EQ(Count("Gnm01_06 p_GnmInstance is NULL"), 1u);
    EXPECT_EQ(Gnm_ServiceStopReq(5), 0u);
    EXPECT_EQ(InstanceCount(), 1u);
    EXPECT_EQ(Gnm_ServiceStopReq(5), 0u);
    EXPECT_EQ(InstanceCount(), 0u);
    EXPECT_EQ(Gnm_ServiceStopReq(5), 3u);
    EXPECT_EQ(State(), a_GnmIdleState);
    EXPECT_EQ(Count("GNM-->GNM : GNM_SRVC_START_REQ"), 2u);
    EXPECT_EQ(Count("GNM-->GNM : GNM_SRVC_STOP_REQ"), 4u);
}

TEST_F(GnmPositioningTest, ServiceStartBeyondOneHundredTwentyInstancesAnswersSix) {
    for (uint32_t h = 1; h <= GNM_MAX_INSTANCES; ++h)
        ASSERT_EQ(Gnm_ServiceStartReq(h, nullptr), 0u);
    EXPECT_EQ(Gnm_ServiceStartReq(121, nullptr), 6u);
    EXPECT_EQ(Count("New instance could not be created - GNM_SRVC_START_REQ"), 1u);
    EXPECT_EQ(InstanceCount(), 120u);
}

TEST_F(GnmPositioningTest, PeriodicRequestStartsTheChipArmsItsDeadlineAndEntersActive) {
    g_Now.store(100000);
    g_GnmClockTicks.store(FrozenClock);
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 0), 0u);
    EXPECT_EQ(State(), a_GnmActiveState);
    const auto frames = Chip();
    ASSERT_EQ(Letters(frames), "s");
    const SentFrame& s = frames[0];
    EXPECT_EQ(s.u16(0), 1u) << "the session is the instance id";
    EXPECT_EQ(s.record[2], 0u) << "periodic mode";
    EXPECT_EQ(s.u32(16), 1000u) << "rate 0 runs at 1000 ms";
    EXPECT_EQ(s.record[32], 0x15u);
    EXPECT_EQ(s.u16(34), 0x77u);
    const GnmNafRecord n = Naf(5);
    EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_POSITIONING));
    EXPECT_EQ(n.u8_PosStarted, 1u);
    EXPECT_EQ(n.u32_RequestTick, 100000u);
    EXPECT_EQ(Deadline(1), 100000u + 1000u + 300u);
    // Without a start time the chip is asked for its assistance status.
    EXPECT_EQ(n.u8_AssistNeeded, 1u);
    EXPECT_EQ(m_polls, 1u);
    EXPECT_EQ(InstanceCount(), 1u) << "the default configuration runs no assistance refresh";
    EXPECT_EQ(Count("Gnm05_54: Pos request Response for Session 1"), 1u);
    EXPECT_EQ(Count("Gnm05_54: Pos request Accepted"), 1u);
    EXPECT_EQ(Count("Gnm05_57SendPosStart v_SessionId=1 v_StartTime=0 v_StopTime=0 v_NoOfRep=0 "
                    "v_FixInt=1000 v_RespTime=0 v_HorAcc=0 v_VerAcc=0 v_PosOutput=21 "
                    "v_ConstRep=119"),
              1u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GnmPositioningTest, DeadlineFollowsTheNextExpectedResultOfEachKind) {
    g_Now.store(200000);
    g_GnmClockTicks.store(FrozenClock);
    ASSERT_EQ(Gnm_ServiceStartReq(1, nullptr), 0u);
    ASSERT_EQ(Gnm_ServiceStartReq(2, nullptr), 0u);
    ASSERT_EQ(Gnm_ServiceStartReq(3, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterSingleShotFix(1, FixCb, 1, 0, 30000, 0, 0, 0), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(2, FixCb, 1, 0, Params(2000, 5, 60, 3)), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(3, FixCb, 1, 0, 250), 0u);
    Chip();
    EXPECT_EQ(Deadline(1), 200000u + 30000u + 300u) << "single fix: its time-out";
    EXPECT_EQ(Deadline(2), 200000u + 5000u + 300u) << "delayed periodic: its start";
    EXPECT_EQ(Deadline(3), 200000u + 250u + 300u) << "periodic: its interval";
    // Only the requests without a start time ask for the assistance status.
    EXPECT_EQ(Naf(1).u8_AssistNeeded, 1u);
    EXPECT_EQ(Naf(2).u8_AssistNeeded, 0u);
    EXPECT_EQ(Naf(3).u8_AssistNeeded, 1u);
}

TEST_F(GnmPositioningTest, SecondRequestStopsTheFirstOnTheChipBeforeTheNewStart) {
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix2(5, FixCb, 0, 3, Params(2000, 0, 0, 4)), 0u);
    const auto frames = Chip();
    ASSERT_EQ(Letters(frames), "sts");
    EXPECT_EQ(frames[1].u16(0), 1u);
    EXPECT_EQ(frames[2].u32(16), 2000u);
    EXPECT_EQ(frames[2].u16(12), 4u) << "repetitions";
    EXPECT_EQ(frames[2].record[32], 0x05u) << "NMEA only";
    const GnmNafRecord n = Naf(5);
    EXPECT_EQ(n.u32_FixInterval, 2000u);
    EXPECT_EQ(n.u16_NmeaMask, 3u);
    EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_POSITIONING));
}

TEST_F(GnmPositioningTest, ChipRefusalEndsTheSessionWithNoFixAndTheHandleRegistersAgain) {
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_ServiceStartReq(6, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterSingleShotFix(5, FixCb, 1, 0, 5000, 0, 0, 0), 0u);
    ASSERT_EQ(Gnm_ReqPeriodicUpdates(6, UpdateCb, 20, 0x10, Params(1000, 0, 0, 0)), 0u);
    EXPECT_EQ(Letters(Chip(1)), "ss");
    EXPECT_EQ(Calls(), (std::vector<Call>{{7, 5, 0, 0, false}, {7, 6, 0, 2, false}}));
    for (uint32_t h : {5u, 6u}) {
        const GnmNafRecord n = Naf(h);
        EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_REGISTERED));
        EXPECT_EQ(n.u8_PosType, 0u);
    }
    EXPECT_EQ(Deadline(1), 0u);
    EXPECT_EQ(Deadline(2), 0u);
    EXPECT_EQ(Count("Gnm05_54: Clearing NAF Session Instance"), 2u);
    // Ending the session stops positioning on the chip.
    EXPECT_EQ(Letters(Chip()), "tt");
    ASSERT_EQ(Gnm_RegisterSingleShotFix(5, FixCb, 1, 0, 5000, 0, 0, 0), 0u);
    EXPECT_EQ(Letters(Chip()), "s");
    EXPECT_EQ(Naf(5).u32_State, uint32_t(GNM_NAF_STATE_POSITIONING));
}

// Values the client interface takes but the chip's start message cannot carry: nothing is sent,
// the caller hears 1 and the session stays as it was.
TEST_F(GnmPositioningTest, StartTheChipCannotTakeAnswersOneAndSendsNothing) {
    struct Case {
        const char* what;
        PositioningParams params;
        uint32_t status;
    };
    const Case cases[] = {
        {"interval 604800000", Params(604800000, 0, 0, 0), 1},
        {"interval 60480001", Params(60480001, 0, 0, 0), 1},
        {"interval 60480000", Params(60480000, 0, 0, 0), 0},
        {"start 86401 s", Params(1000, 86401, 86401, 2), 1},
        {"start 86400 s", Params(1000, 86400, 86400, 2), 0},
        {"stop 8640001 s", Params(1000, 0, 8640001, 2), 1},
        {"stop 11318399 s, beyond 32-bit milliseconds", Params(1000, 0, 11318399, 2), 1},
    };
    uint32_t handle = 10;
    uint16_t instanceId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++handle;
        ++instanceId;
        ASSERT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        EXPECT_EQ(Gnm_RegisterPeriodicFix2(handle, FixCb, 1, 0, c.params), c.status);
        const auto frames = Chip();
        const GnmNafRecord n = Naf(handle);
        if (c.status == 0) {
            EXPECT_EQ(Letters(frames), "s");
            EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_POSITIONING));
            EXPECT_NE(Deadline(instanceId), 0u);
            EXPECT_EQ(State(), a_GnmActiveState);
        } else {
            EXPECT_TRUE(frames.empty());
            EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_REGISTERED));
            EXPECT_EQ(n.u8_PosType, 0u);
            EXPECT_EQ(n.u8_PosStarted, 0u);
            EXPECT_EQ(Deadline(instanceId), 0u);
            EXPECT_EQ(State(), a_GnmIdleState);
        }
        ASSERT_EQ(Gnm_ServiceStopReq(handle), 0u);
        Chip();
        ASSERT_EQ(State(), a_GnmIdleState);
    }
}

TEST_F(GnmPositioningTest, StartWithoutRoomInTheAckQueueAnswersSix) {
    for (uint32_t h = 1; h <= 6; ++h) ASSERT_EQ(Gnm_ServiceStartReq(h, nullptr), 0u);
    // Five unanswered starts fill the queue of frames waiting for the chip's answer.
    for (uint32_t h = 1; h <= 5; ++h) ASSERT_EQ(Gnm_RegisterPeriodicFix(h, FixCb, 1, 0, 1000), 0u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(6, FixCb, 1, 0, 1000), 6u);
    const GnmNafRecord n = Naf(6);
    EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_REGISTERED));
    EXPECT_EQ(Deadline(6), 0u);
    EXPECT_EQ(Letters(Chip()), "sssss");
}

// More stops than the acknowledgement queue has slots, sent by one handler or by one request
// each before the chip answers any: every one reaches the chip, once.
TEST_F(GnmPositioningTest, EveryStopReachesTheChipHoweverManyAreSentAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"GNM_DEINIT", [] { Gnm_Deinit(); }},
        {"service stops",
         [] {
             for (uint32_t h = 1; h <= 8; ++h) ASSERT_EQ(Gnm_ServiceStopReq(h), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        Spawn(a_GnmIdleState);
        for (uint32_t h = 1; h <= 8; ++h) {
            ASSERT_EQ(Gnm_ServiceStartReq(h, nullptr), 0u);
            ASSERT_EQ(Gnm_RegisterPeriodicFix(h, FixCb, 1, 0, 1000), 0u);
            Chip();
        }
        c.stop();
        std::vector<uint16_t> stopped;
        for (int round = 0; round < 10; ++round) {
            for (const SentFrame& f : Chip())
                if (f.mc == 'N' && f.mid == 't') stopped.push_back(f.u16(0));
        }
        EXPECT_EQ(stopped, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        RunOnGnm([] { EXPECT_EQ(Gnm07_14HeldCount(), 0u); });
    }
}

TEST_F(GnmPositioningTest, DisablingEndsSessionsWithEightAndRefusesBeforeTheLookup) {
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 0u);
    Chip();
    Gnm_DisableGnssPositioning();
    const auto frames = Chip();
    // The chip hears of the user configuration's change, then the session stops.
    EXPECT_EQ(Letters(frames), "bscpmt");
    EXPECT_EQ(Calls(), (std::vector<Call>{{8, 5, 0, 1, false}}));
    EXPECT_EQ(Naf(5).u32_State, uint32_t(GNM_NAF_STATE_REGISTERED));
    EXPECT_EQ(State(), a_GnmActiveState) << "the service is still open";
    EXPECT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 8u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(999, FixCb, 1, 0, 1000), 8u);
    EXPECT_EQ(Count("Reject Pos request - GNSS Disabled by user"), 2u);
    EXPECT_EQ(Count("Gnm02_32: Instance Not Found for the NAFID:999"), 0u);
    EXPECT_TRUE(Chip().empty());
    Gnm_EnableGnssPositioning();
    EXPECT_EQ(Gnm_RegisterPeriodicFix(999, FixCb, 1, 0, 1000), 3u);
    EXPECT_EQ(Count("Handle not registered / Instance not created with handle provided"), 1u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 0u);
    EXPECT_EQ(Letters(Chip()), "bscpms");
}

TEST_F(GnmPositioningTest, StoppingTheLastServiceReturnsToIdle) {
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_ServiceStartReq(6, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 0u);
    EXPECT_EQ(State(), a_GnmActiveState);
    EXPECT_EQ(Gnm_ServiceStopReq(5), 0u);
    EXPECT_EQ(State(), a_GnmActiveState);
    EXPECT_EQ(Letters(Chip()), "st");
    EXPECT_EQ(Gnm_ServiceStopReq(6), 0u);
    EXPECT_EQ(State(), a_GnmIdleState);
    EXPECT_TRUE(Calls().empty()) << "a stopped service is not called back";
}

// Class and letter of each frame, as "Fr Ns".
std::string Names(const std::vector<SentFrame>& frames) {
    std::string s;
    for (const SentFrame& f : frames)
        s += std::string(s.empty() ? "" : " ") + char(f.mc) + char(f.mid);
    return s;
}

std::mutex g_GeoMutex;
std::vector<uint32_t> g_GeoStatuses;
void GeoStatusCb(uint32_t, uint32_t status) {
    std::lock_guard<std::mutex> lock(g_GeoMutex);
    g_GeoStatuses.push_back(status);
}
size_t GeoStatusCount() {
    std::lock_guard<std::mutex> lock(g_GeoMutex);
    return g_GeoStatuses.size();
}
void GeoEventCb(uint32_t, uint32_t, GnmGeoEventRecord) {}
void CacheCb(uint32_t, uint32_t, uint32_t) {}

TEST_F(GnmPositioningTest, FixRequestStopsARunningGeofenceOrCacheAsWhatItIs) {
    // The chip's answers to the geofence and cache frames: an added geofence runs (status 0), a
    // removed one has ended (status 1), the cache's start and stop are acknowledged.
    const auto AnswerGeofenceAndCache = [](const std::vector<SentFrame>& frames) {
        for (const SentFrame& f : frames) {
            if (f.mc == 'F' && (f.mid == 'a' || f.mid == 'r'))
                FromChip(ChipFrame('F', 'R', f.seq,
                                   {f.record[0], f.record[1], uint8_t(f.mid == 'r'), 0}));
            else if (f.mc == 'P' && (f.mid == 's' || f.mid == 't'))
                FromChip(ChipFrame('P', uint8_t(f.mid - 'a' + 'A'), f.seq, {0, 0, 0, 0}));
        }
    };
    GnmGeoFenceRequest fence{};
    fence.u8_NumTargetAreas = 1;
    fence.u8_AreaEventType = 1;
    fence.u32_NotificationLatency = 100;
    fence.params.v_FixInterval = 1000;
    fence.area.u32_Shape = GNM_GEOF_SHAPE_CIRCLE;
    fence.area.a_Lat[0] = 4000000;
    fence.area.u32_Radius = 1000;
    const GnmGeoFenceCallbacks fenceCbs{GeoEventCb, GeoStatusCb};
    const GnmPosCacheEvent cacheEvent{0, 0};
    const GnmPosCacheType cacheType{GNM_POS_CACHE_PERIODIC, 10, 0, 0, 50, 60};
    struct Case {
        const char* what;
        bool geofence;     // else a position cache, on handle 5
        bool chipEnds;     // the chip ends the geofence before the fix request
        const char* stop;  // what the fix request sends before its start
    };
    const Case cases[] = {
        {"a geofence on the chip", true, false, "Fr Ns"},
        {"a position cache", false, false, "Pt Ns"},
        {"a geofence the chip has ended", true, true, "Ns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
        if (c.geofence)
            ASSERT_EQ(Gnm_RegisterGeoFence(5, &fence, &fenceCbs), 0u);
        else
            ASSERT_EQ(Gnm_RegisterPosCache(5, CacheCb, &cacheEvent, &cacheType), 0u);
        AnswerGeofenceAndCache(Chip());
        Settle();
        if (c.chipEnds) {
            uint16_t id = 0;
            RunOnGnm([&] { id = Gnm02_32GetInstnFromNafId(5)->u16_InstanceId; });
            FromChip(ChipFrame('F', 'R', 0, {uint8_t(id), uint8_t(id >> 8), 1, 0}));
            ASSERT_EQ(Naf(5).u32_State, uint32_t(GNM_NAF_STATE_REGISTERED));
        }
        const size_t statusesBefore = GeoStatusCount();

        ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 0u);
        const auto frames = Chip();
        EXPECT_EQ(Names(frames), c.stop);
        // The area went with the geofence (LeakSanitizer sees it otherwise), and so did the
        // callbacks and the chip-geofence route.
        const GnmNafRecord n = Naf(5);
        EXPECT_EQ(n.u8_PosType, uint8_t(GNM_POS_TYPE_PERIODIC));
        EXPECT_EQ(n.u32_State, uint32_t(GNM_NAF_STATE_POSITIONING));
        EXPECT_EQ(n.p_GeofenceArea, nullptr);
        EXPECT_EQ(n.p_GeoStatusCb, nullptr);
        EXPECT_EQ(n.p_PosCacheRegCb, nullptr);
        EXPECT_EQ(n.u32_MoReqType, 0u);
        // The chip's answer to the removal ends no fix session and reaches no geofence client.
        AnswerGeofenceAndCache(frames);
        Settle();
        EXPECT_EQ(Naf(5).u32_State, uint32_t(GNM_NAF_STATE_POSITIONING));
        EXPECT_EQ(GeoStatusCount(), statusesBefore);
        ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 2000), 0u);
        EXPECT_EQ(Names(Chip()), "Nt Ns") << "the fix request is the running one";

        EXPECT_EQ(Gnm_ServiceStopReq(5), 0u);
        EXPECT_EQ(Names(Chip()), "Nt");
        EXPECT_EQ(State(), a_GnmIdleState);
    }
}

// A fatal chip status in Active, with the chip link's stop and start reported through GNM's
// callbacks as the chip link reports them.
class GnmResetTest : public GnmPositioningTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_restart.ok());
        m_dir = m_restart.dir();
        GnmPositioningTest::SetUp();
    }
    static void ChipLinkStopped() {
        GnmChipRestart::Stopped();
        Settle();
    }
    static void ChipLinkStarted() { GnmChipRestart::Started(); }
    GnmChipRestart m_restart;
    std::string m_dir;
};

TEST_F(GnmResetTest, ResetBegunInActiveEndsInIdleWhenTheLastServiceStoppedMeanwhile) {
    const nvtest::Bytes record = nvtest::CalibRecord(1, {}, {}, nvtest::Part(18, 4));
    struct Case {
        const char* what;
        std::vector<uint32_t> handles;  // each with a periodic request; the first is stopped
        const AgpsFsmStateRow* after;
        bool calibrationStored;  // a store is taken in Idle only
    };
    const Case cases[] = {
        {"the last service stopped", {5}, a_GnmIdleState, true},
        {"a service left", {5, 6}, a_GnmActiveState, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        Spawn(a_GnmIdleState);
        std::filesystem::remove(m_dir + "/GNSS_MEC.bin");
        for (uint32_t h : c.handles) {
            ASSERT_EQ(Gnm_ServiceStartReq(h, nullptr), 0u);
            ASSERT_EQ(Gnm_RegisterPeriodicFix(h, FixCb, 1, 0, 1000), 0u);
        }
        Chip();
        ASSERT_EQ(State(), a_GnmActiveState);
        Gnm_HardwareStatusNotif(4);  // HW Failure
        ASSERT_EQ(State(), a_GnmResetState);
        EXPECT_EQ(Gnm_ServiceStopReq(c.handles[0]), 0u);
        EXPECT_EQ(State(), a_GnmResetState) << "the chip is not up yet";
        ChipLinkStopped();
        ChipLinkStarted();
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_START_CNF"), 1u);
        Take();

        GnmXoCalibData r;
        memcpy(&r, record.data(), sizeof r);
        Gnm_StoreCalibData(&r);
        Settle();
        EXPECT_EQ(nvtest::ReadFile(m_dir + "/GNSS_MEC.bin").has_value(), c.calibrationStored);
        EXPECT_EQ(Count("Gnm12_82 : Store Calibration Data Requested!!!"),
                  c.calibrationStored ? 1u : 0u);
    }
}

TEST_F(GnmPositioningTest, ClearOfStoredDataSendsTheKindOfTheFirstNamedBit) {
    struct Case {
        uint32_t mask;
        int kind;  // -1: nothing sent
        uint16_t items;
        const char* trace;
    };
    const Case cases[] = {
        {0x0, -1, 0, "Gnm01_08 No fields specified to be deleted."},
        {0x40004, 'F', 0, nullptr},
        {0x10000 | 0x40000, 'F', 0, nullptr},
        {0x10000 | 0x20000, 'C', 0, nullptr},
        {0x20000, 'W', 0, nullptr},
        {0x100000 | 0x80000, 'H', 0, nullptr},
        {0x80000, 'T', 0, nullptr},
        {0x200000, 'V', 0, nullptr},
        {0xC, 'O', 0x03, nullptr},
        {0xFF, 'O', 0xFF, nullptr},
        {0x80, 'O', 0x04, nullptr},
        {0x100, -1, 0, "Gnm01_08 No supported fields specified to be deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        m_trace->clear();
        RunOnGnm([] {
            memset(g_NavUpdateList, 0xA5, sizeof g_NavUpdateList);
            g_GadSoln.v_Tick = 1;
            g_GnssMeasList.v_Tick = 1;
        });
        Gnm_ClearGNSSCache(c.mask);
        const auto frames = Chip();
        if (c.kind < 0) {
            EXPECT_TRUE(frames.empty());
            EXPECT_EQ(Count(c.trace), 1u);
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].mc, 'A');
        EXPECT_EQ(frames[0].mid, 'r');
        EXPECT_EQ(frames[0].record[0], c.kind);
        EXPECT_EQ(frames[0].record[1], 0u);
        EXPECT_EQ(frames[0].u16(2), c.items);
        // The stored solutions and measurements go with the chip's data.
        bool cleared = false;
        RunOnGnm([&] {
            const GnmNavSolution zero{};
            cleared = memcmp(&g_NavUpdateList[0], &zero, sizeof zero) == 0 &&
                      memcmp(&g_NavUpdateList[1], &zero, sizeof zero) == 0 &&
                      g_GadSoln.v_Tick == 0 && g_GnssMeasList.v_Tick == 0;
        });
        EXPECT_TRUE(cleared);
    }
}

TEST_F(GnmPositioningTest, HostStatusLeavesOutWhatIsNotGiven) {
    struct Case {
        const char* what;
        uint32_t (*call)();
        uint32_t result;
        const char* line;
    };
    const Case cases[] = {
        {"battery 5, charging 2", [] { return Gnm_SetBatteryStatus(5, 2); }, 0,
         "Gnm03_18: Send to HAL HostPwr 255, BattStat 255, ChargeMode 1"},
        {"battery 4, charging 1", [] { return Gnm_SetBatteryStatus(4, 1); }, 0,
         "Gnm03_18: Send to HAL HostPwr 255, BattStat 3, ChargeMode 0"},
        {"nothing given", [] { return Gnm_SetBatteryStatus(0, 3); }, 0,
         "Gnm03_18: Send to HAL HostPwr 255, BattStat 255, ChargeMode 255"},
        {"host power 1", [] { return Gnm_SetHostPowerStatus(1); }, 0,
         "Gnm03_18: Send to HAL HostPwr 1, BattStat 255, ChargeMode 255"},
        {"all three",
         [] {
             const uint8_t s[3] = {0, 2, 1};
             return Gnm_HostStatusNotif(s);
         },
         0, "Gnm03_18: Send to HAL HostPwr 0, BattStat 2, ChargeMode 1"},
        {"host power 2", [] { return Gnm_SetHostPowerStatus(2); }, 1, nullptr},
        {"no bytes", [] { return Gnm_HostStatusNotif(nullptr); }, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace->clear();
        EXPECT_EQ(c.call(), c.result);
        Settle();
        size_t sent = 0;
        for (const std::string& t : Texts())
            if (t.rfind("Gnm03_18: ", 0) == 0) {
                ++sent;
                EXPECT_EQ(t, c.line);
            }
        EXPECT_EQ(sent, c.line != nullptr ? 1u : 0u);
    }
    EXPECT_EQ(Gnm_RegisterLocationForward(nullptr), 2u);
    EXPECT_EQ(Gnm_RegisterLocationRetrieval(nullptr), 2u);
    EXPECT_EQ(Gnm_EventNotifRegisterReq(nullptr), 2u);
}

class GnmInitStateTest : public GnmSessionTest {
protected:
    void SetUp() override { Spawn(a_GnmInitState); }
};

TEST_F(GnmInitStateTest, RequestsThatNeedTheChipAreRefusedAndTheLastServiceLeavesGnmInInit) {
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 1000), 4u);
    EXPECT_EQ(Gnm_ReqPeriodicUpdates(5, UpdateCb, 20, 1, Params(1000, 0, 0, 0)), 4u);
    Gnm_ClearGNSSCache(0x4);
    EXPECT_EQ(Gnm_ServiceStopReq(5), 0u);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(State(), a_GnmInitState) << "the chip has not started";
    Gnm_DisableGnssPositioning();
    Settle();
    EXPECT_EQ(State(), a_GnmInitState);
    EXPECT_EQ(Count("GNM_CLEAR_GNSS_CACHE message discarded"), 1u);
    EXPECT_EQ(Count("GNM-->GNM : GNM_REG_POS_REQ"), 2u);
}

}  // namespace
}  // namespace gnmtest
