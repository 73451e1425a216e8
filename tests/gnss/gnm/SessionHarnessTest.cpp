// Client sessions end to end inside one process: GNS_Initialize with the real chip link and the
// simulated chip, the Gnm_* functions called as the socket server calls them, and the chip's view
// of what they send.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"
#include "GnmChipNavRecords.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"

namespace gnmtest {
namespace {

using gnsssim::NavStart;
constexpr unsigned kStartMs = 10000;

struct Fix {
    uint32_t status, handle;
};
std::mutex g_FixMutex;
std::condition_variable g_FixCv;
std::vector<Fix> g_Fixes;

void FixCb(uint32_t status, uint32_t handle, GnmFixData) {
    std::lock_guard<std::mutex> lock(g_FixMutex);
    g_Fixes.push_back({status, handle});
    g_FixCv.notify_all();
}
void UpdateCb(uint32_t handle, uint32_t status, uint32_t, const void*, uint32_t) {
    FixCb(status, handle, GnmFixData{});
}

PositioningParams Params(uint32_t timeout, uint32_t age, uint32_t interval, uint32_t start,
                         uint32_t stop, uint16_t fixes, uint16_t hor, uint16_t ver) {
    PositioningParams p{};
    p.v_Timeout = timeout;
    p.v_AgeLimit = age;
    p.v_FixInterval = interval;
    p.v_StartTime = start;
    p.v_StopTime = stop;
    p.v_NumberOfFixes = fixes;
    p.v_HorizAccuracy = hor;
    p.v_VertAccuracy = ver;
    return p;
}

class GnmSessionHarnessTest : public GnmBringUpTest {
protected:
    void SetUp() override {
        GnmBringUpTest::SetUp();
        std::lock_guard<std::mutex> lock(g_FixMutex);
        g_Fixes.clear();
    }
    GnssChipSim& StartIdle() {
        GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Vanta88));
        Start();
        EXPECT_TRUE(WaitState(a_GnmIdleState, kStartMs));
        return chip;
    }
    // The class N letters the chip has received, in order.
    std::string NavLetters() const {
        std::string s;
        for (const auto& f : m_sim->received())
            if (f.mc == 'N') s += char(f.mid);
        return s;
    }
    bool WaitNavLetters(const std::string& want, unsigned ms) const {
        const auto t0 = std::chrono::steady_clock::now();
        while (NavLetters() != want) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(ms)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static bool WaitFixes(size_t n, unsigned ms) {
        std::unique_lock<std::mutex> lock(g_FixMutex);
        return g_FixCv.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return g_Fixes.size() >= n; });
    }
};

struct StartCase {
    const char* what;
    std::function<uint32_t(uint32_t handle)> reg;
    NavStart want;  // session filled in by the test
};

TEST_F(GnmSessionHarnessTest, EachRegistrationStartsTheChipWithItsFields) {
    // {session, mode, start, stop, repetitions, interval, response, age, hor, ver, output, gnss}
    const StartCase cases[] = {
        {"periodic NMEA, rate 0",
         [](uint32_t h) { return Gnm_RegisterPeriodicFix(h, FixCb, 0, 1, 0); },
         {0, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0x05, 0x77}},
        {"periodic navigation records",
         [](uint32_t h) { return Gnm_RegisterPeriodicFix(h, FixCb, 1, 0, 2000); },
         {0, 0, 0, 0, 0, 2000, 0, 0, 0, 0, 0x15, 0x77}},
        {"periodic both",
         [](uint32_t h) { return Gnm_RegisterPeriodicFix(h, FixCb, 2, 511, 500); },
         {0, 0, 0, 0, 0, 500, 0, 0, 0, 0, 0x15, 0x77}},
        {"periodic with parameters",
         [](uint32_t h) {
             return Gnm_RegisterPeriodicFix2(h, FixCb, 1, 0,
                                             Params(20000, 3000, 1000, 10, 100, 5, 30, 40));
         },
         {0, 0, 10, 100, 5, 1000, 0, 0, 30, 40, 0x15, 0x77}},
        {"single fix",
         [](uint32_t h) { return Gnm_RegisterSingleShotFix(h, FixCb, 1, 0, 30000, 0, 0, 2000); },
         {0, 1, 0, 0, 0, 0, 29950, 2000, 100, 150, 0x15, 0x77}},
        {"single fix then periodic",
         [](uint32_t h) { return Gnm_RegisterFix(h, FixCb, 2, 7, 0, 10000, 20, 0, 0); },
         {0, 2, 0, 0, 0, 1000, 9950, 0, 20, 150, 0x15, 0x77}},
        {"one update",
         [](uint32_t h) {
             return Gnm_ReqPeriodicUpdates(h, UpdateCb, 20, 1,
                                           Params(15000, 500, 0, 0, 0, 1, 0, 0));
         },
         {0, 1, 0, 0, 0, 1000, 14950, 500, 0, 0, 0x20, 0x77}},
        {"periodic updates",
         [](uint32_t h) {
             return Gnm_ReqPeriodicUpdates(h, UpdateCb, 20, 1,
                                           Params(15000, 500, 3000, 5, 50, 3, 0, 0));
         },
         {0, 0, 5, 50, 3, 3000, 0, 0, 0, 0, 0x20, 0x77}},
    };
    GnssChipSim& chip = StartIdle();
    uint32_t handle = 100;
    size_t accepted = 0;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        ++handle;
        ASSERT_EQ(Gnm_ServiceStartReq(handle, nullptr), 0u);
        EXPECT_EQ(c.reg(handle), 0u);
        // At most five frames wait for the chip's answer at a time.
        EXPECT_TRUE(WaitTrace("Gnm05_54: Pos request Accepted", ++accepted, 2000));
    }
    const size_t n = sizeof cases / sizeof cases[0];
    std::vector<NavStart> got;
    for (int i = 0; i < 400 && got.size() < n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        got = chip.navStarts();
    }
    ASSERT_EQ(got.size(), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].what);
        const NavStart& w = cases[i].want;
        const NavStart& g = got[i];
        EXPECT_EQ(g.session, i + 1);
        EXPECT_EQ(g.mode, w.mode);
        EXPECT_EQ(g.startTime, w.startTime);
        EXPECT_EQ(g.stopTime, w.stopTime);
        EXPECT_EQ(g.repetitions, w.repetitions);
        EXPECT_EQ(g.interval, w.interval);
        EXPECT_EQ(g.responseTime, w.responseTime);
        EXPECT_EQ(g.ageLimit, w.ageLimit);
        EXPECT_EQ(g.horAcc, w.horAcc);
        EXPECT_EQ(g.verAcc, w.verAcc);
        EXPECT_EQ(g.output, w.output);
        EXPECT_EQ(g.constellations, w.constellations);
    }
    EXPECT_EQ(State(), a_GnmActiveState);
}

TEST_F(GnmSessionHarnessTest, SecondPeriodicRequestStopsTheFirstBeforeItsStart) {
    StartIdle();
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(7, FixCb, 1, 0, 1000), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(7, FixCb, 1, 0, 3000), 0u);
    EXPECT_TRUE(WaitNavLetters("sts", 2000)) << NavLetters();
    const auto starts = m_sim->navStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].session, starts[0].session);
    EXPECT_EQ(starts[1].interval, 3000u);
}

TEST_F(GnmSessionHarnessTest, RefusedStartGivesNoFixAndTheHandleRegistersAgain) {
    GnssChipSim& chip = StartIdle();
    gnsssim::Reply refuse;
    refuse.kind = gnsssim::Reply::Refuse;
    refuse.status = 1;
    chip.script('N', 's', refuse);
    ASSERT_EQ(Gnm_ServiceStartReq(7, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterSingleShotFix(7, FixCb, 1, 0, 20000, 0, 0, 0), 0u);
    ASSERT_TRUE(WaitFixes(1, 2000));
    {
        std::lock_guard<std::mutex> lock(g_FixMutex);
        EXPECT_EQ(g_Fixes[0].status, 7u);
        EXPECT_EQ(g_Fixes[0].handle, 7u);
    }
    EXPECT_TRUE(WaitNavLetters("st", 2000)) << NavLetters();
    ASSERT_EQ(Gnm_RegisterSingleShotFix(7, FixCb, 1, 0, 20000, 0, 0, 0), 0u);
    EXPECT_TRUE(WaitNavLetters("sts", 2000)) << NavLetters();
    EXPECT_TRUE(WaitTrace("Gnm05_54: Pos request Accepted", 1, 2000));
    EXPECT_EQ(Count("Gnm05_54: Clearing NAF Session Instance"), 1u);
}

TEST_F(GnmSessionHarnessTest, PositioningWaitsForTheChipAndForGnssEnabled) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Vanta88));
    gnsssim::Reply late;
    late.kind = gnsssim::Reply::Late;
    late.delayMs = 800;
    late.onlyCpu = 'P';
    chip.script('v', late);
    Start();
    ASSERT_EQ(Gnm_ServiceStartReq(3, nullptr), 0u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(3, FixCb, 1, 0, 1000), 4u) << "before the chip started";
    ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    EXPECT_EQ(Gnm_ServiceStopReq(44), 3u);
    EXPECT_EQ(State(), a_GnmIdleState);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(3, FixCb, 1, 0, 1000), 0u);
    EXPECT_TRUE(WaitState(a_GnmActiveState, 1000));
    Gnm_DisableGnssPositioning();
    ASSERT_TRUE(WaitFixes(1, 2000));
    EXPECT_EQ(Gnm_RegisterPeriodicFix(3, FixCb, 1, 0, 1000), 8u);
    EXPECT_TRUE(WaitNavLetters("st", 2000)) << NavLetters();
    Gnm_EnableGnssPositioning();
    EXPECT_EQ(Gnm_ServiceStopReq(3), 0u);
    EXPECT_TRUE(WaitState(a_GnmIdleState, 1000));
}

TEST_F(GnmSessionHarnessTest, IntervalTheChipCannotTakeAnswersOneAndSendsNothing) {
    StartIdle();
    ASSERT_EQ(Gnm_ServiceStartReq(9, nullptr), 0u);
    EXPECT_EQ(Gnm_RegisterPeriodicFix(9, FixCb, 1, 0, 604800000), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(NavLetters(), "");
    EXPECT_EQ(State(), a_GnmIdleState);
}

TEST_F(GnmSessionHarnessTest, HostStateFrameCarriesOnlyTheItemsGiven) {
    GnssChipSim& chip = StartIdle();
    auto hostFrames = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : chip.received())
            if (f.mc == 'B' && f.mid == 'b' && f.midex == ' ' && f.bytes.size() >= 11)
                out.push_back({f.bytes[8], f.bytes[9], f.bytes[10]});
        return out;
    };
    const size_t before = hostFrames().size();
    ASSERT_EQ(Gnm_SetBatteryStatus(5, 2), 0u);
    for (int i = 0; i < 200 && hostFrames().size() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto frames = hostFrames();
    ASSERT_EQ(frames.size(), before + 1);
    EXPECT_EQ(frames.back(), (std::vector<uint8_t>{255, 255, 1}));
}

// A fatal chip status resets the chip, which then runs none of the sessions it ran: each client
// hears that its session ended, every stop reaches the chip (more than the acknowledgement queue
// holds), and a new request on the same service gets fixes again.
TEST_F(GnmSessionHarnessTest, SessionsRunningAcrossAChipResetAreToldTheyEnded) {
    constexpr uint32_t kSessions = 7;
    GnssChipSim& chip = StartIdle();
    for (uint32_t h = 1; h <= kSessions; ++h) {
        ASSERT_EQ(Gnm_ServiceStartReq(h, nullptr), 0u);
        // A start finds the acknowledgement queue full (6) until the chip has answered.
        uint32_t st = 6;
        for (int i = 0; i < 100 && st == 6; ++i) {
            st = Gnm_RegisterPeriodicFix(h, FixCb, 1, 0, 500);
            if (st == 6) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(st, 0u) << h;
    }
    ASSERT_TRUE(WaitFixes(kSessions, 5000));
    const size_t sentBefore = chip.received().size();

    chip.sendStatus('G');  // hardware failure
    ASSERT_TRUE(WaitTrace("HAL-->GNM : GNM_HAL_START_CNF", 2, kStartMs));
    auto ends = [] {
        std::vector<uint32_t> handles;
        std::lock_guard<std::mutex> lock(g_FixMutex);
        for (const Fix& f : g_Fixes)
            if (f.status != 0) handles.push_back(f.handle);
        std::sort(handles.begin(), handles.end());
        return handles;
    };
    for (int i = 0; i < 300 && ends().size() < kSessions; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ends(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    {
        std::lock_guard<std::mutex> lock(g_FixMutex);
        for (const Fix& f : g_Fixes) {
            if (f.status != 0) {
                EXPECT_EQ(f.status, 7u) << f.handle;
            }
        }
    }
    auto stopsAfterReset = [&] {
        std::vector<uint16_t> sessions;
        const auto frames = chip.received();
        for (size_t i = sentBefore; i < frames.size(); ++i) {
            if (frames[i].mc != 'N' || frames[i].mid != 't') continue;
            const auto rec = GnssChipSim::hostRecord(frames[i]);
            if (rec.size() >= 2) sessions.push_back(uint16_t(rec[0] | rec[1] << 8));
        }
        std::sort(sessions.begin(), sessions.end());
        return sessions;
    };
    for (int i = 0; i < 300 && stopsAfterReset().size() < kSessions; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(stopsAfterReset(), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7}));

    // The services stay open: a new request runs on the restarted chip.
    size_t before;
    {
        std::lock_guard<std::mutex> lock(g_FixMutex);
        before = g_Fixes.size();
    }
    ASSERT_EQ(Gnm_RegisterPeriodicFix(3, FixCb, 1, 0, 500), 0u);
    ASSERT_TRUE(WaitFixes(before + 1, 5000));
    std::lock_guard<std::mutex> lock(g_FixMutex);
    EXPECT_EQ(g_Fixes[before].status, 0u);
    EXPECT_EQ(g_Fixes[before].handle, 3u);
}

// An orderly stop with a session open while the chip keeps the line busy: the reader is then
// inside a read when its run flag is cleared, and the stop must not wait the 2000 ms that the
// waker semaphore allows for a reader that never comes back to it.
TEST_F(GnmSessionHarnessTest, DeinitWithASessionOpenReturnsOnceTheLinkHasStopped) {
    GnssChipSim& chip = StartIdle();
    ASSERT_EQ(Gnm_ServiceStartReq(5, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(5, FixCb, 1, 0, 100), 0u);
    ASSERT_TRUE(WaitFixes(2, 5000));
    chip.setNoise(true);
    // The reader is busy with the noise once it reports bytes without a frame.
    auto noiseSeen = [&] {
        for (const std::string& t : m_trace->texts(LBS_OSA_TRACE_MOD_HAL))
            if (t.find("bytes parsed without having valid zx header") != std::string::npos)
                return true;
        return false;
    };
    for (int i = 0; i < 500 && !noiseSeen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(noiseSeen());
    const auto t0 = std::chrono::steady_clock::now();
    GNS_DeInitialize();
    const long ms = long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count());
    m_started = false;
    chip.setNoise(false);
    printf("GNS_DeInitialize with a session open: %ld ms\n", ms);
    for (const std::string& t : m_trace->texts(LBS_OSA_TRACE_MOD_HAL))
        EXPECT_EQ(t.find("OSA_Semaphore_WaitTimeOut failed"), std::string::npos) << t;
    // Far below the semaphore's 2000 ms, with room for a busy machine; typically a few tens.
    EXPECT_LT(ms, 1000);
}

}  // namespace
}  // namespace gnmtest

namespace gnmtest {
namespace {

// The chip's assistance status record: GPS with seven satellites of navigation data, which
// needs its navigation model.
std::vector<uint8_t> GpsNeedsNavigation() {
    GnmAsstStatus s{};
    s.v_NumGnss = 1;
    GnmAsstGnss& gps = s.a_Gnss[0];
    gps.v_GnssId = 'G';
    gps.v_NumNav = 7;
    gps.a_Needed[GNM_ASST_NEED_NAV] = 1;
    gps.v_AlmModel = gps.v_NavModel = gps.v_ClockModel = 1;
    std::vector<uint8_t> record(sizeof s);
    memcpy(record.data(), &s, sizeof s);
    return record;
}

TEST_F(GnmSessionHarnessTest, SessionsPollTheChipAndItsAnswerServesTheSession) {
    GnssChipSim& chip = StartIdle();
    chip.setAssistStatus(GpsNeedsNavigation());
    ASSERT_EQ(Gnm_ServiceStartReq(1, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(1, FixCb, 1, 0, 1000), 0u);
    EXPECT_TRUE(
        WaitTrace("Gnm05_52 : AssistStatus: v_ExternalRequest=0,v_InternalRequest=1", 1, kStartMs));
    // The external request asks LSIM for the GPS navigation model.
    EXPECT_TRUE(
        WaitTrace("Gnm05_25 RefTimeReq=0, RefPosReq=0, IonoReq=0, AgpsReq=1, AglonReq=0, "
                  "AqzssReq=0, AsbasReq=0, AbdsReq=0",
                  1, kStartMs));
    EXPECT_EQ(chip.assistPolls(), 1u);
}

TEST_F(GnmSessionHarnessTest, SilentChipLeavesTheSessionWaitingUntilTheTimeOut) {
    GnssChipSim& chip = StartIdle();
    ASSERT_EQ(Gnm_ServiceStartReq(1, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(1, FixCb, 1, 0, 1000), 0u);
    // The time-out clears the session's request without serving it.
    EXPECT_TRUE(WaitTrace("Gnm12_18 v_InternalRequest=1,v_ExternalRequest=0", 1, 4 * kStartMs));
    EXPECT_EQ(Count("Gnm05_52 : AssistStatus: v_ExternalRequest=0,v_InternalRequest=1"), 0u);
    EXPECT_EQ(chip.assistPolls(), 1u);
}

}  // namespace
}  // namespace gnmtest
