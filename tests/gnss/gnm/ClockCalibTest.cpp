// Clock calibration between a scripted LSIM module, GNM and the simulated chip over the real chip
// link (private mount namespace). The calibration timer's expiries are held back and handed to
// the calibration by the test, so that no step waits for a second of real time; one test lets
// the timer run to show its durations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GnmHandlers.h"
#include "GnmLsimInterface.h"
#include "GnmTestModule.h"
#include "HalLinkFixture.h"
#include "LsimCapture.h"
#include "gnm07ZxSend.h"
#include "gnm22ClockCalib.h"

namespace {

using namespace gnsstest;
using gnmtest::GnmTestModule;
using gnmtest::LsimCapture;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrequencyHz = 26000000;
constexpr long kWaitMs = 5000;

long Ms(Clock::duration d) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// GNM_LSIM_CLOCK_CAL_REQ after its header.
struct CalReq {
    uint32_t request;
    uint32_t zero[2];
};

// Expiries of the calibration timer wait here until the test hands them over (or, with
// s_PassThrough, go to GNM's own row at once).
std::atomic<bool> s_Held{false};
std::atomic<bool> s_PassThrough{false};

const AgpsFsmStateRow* HoldExpiry(AgpsFsmObject* p_Obj) {
    if (s_PassThrough.load()) return Gnm04_22CCTimerExpiry(p_Obj);
    s_Held.store(true);
    return nullptr;
}

// GNM's Idle rows with the calibration timer's row held back.
std::vector<AgpsFsmStateRow> IdleRowsHoldingExpiries() {
    std::vector<AgpsFsmStateRow> rows;
    size_t i = 0;
    for (; a_GnmIdleState[i].msgId != AGPS_FSM_END_ROW_ID; ++i) {
        AgpsFsmStateRow r = a_GnmIdleState[i];
        if (r.msgId == GNM_CLOCK_CALIB_EXPIRY) r.handler = &HoldExpiry;
        rows.push_back(r);
    }
    rows.push_back(a_GnmIdleState[i]);
    rows.push_back(a_GnmIdleState[i + 1]);
    return rows;
}

void PutLe(Bytes& b, uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The 'A' 'f' frame as the chip's interface describes it: header, payload, payload sum, line end.
Bytes RefFreqFrame(uint8_t seq, const Bytes& payload) {
    Bytes f = {'z', 'x', 'A', 'f', seq};
    const size_t len = payload.size() + 2;
    PutLe(f, len, 2);
    f.push_back(uint8_t(f[2] + f[3] + f[4] + f[5] + f[6]));
    f.insert(f.end(), payload.begin(), payload.end());
    uint16_t sum = 0;
    for (uint8_t b : payload) sum = uint16_t(sum + b);
    PutLe(f, sum, 2);
    f.push_back('\n');
    return f;
}

Bytes StartPayload(uint32_t frequencyHz, uint16_t rmsPpb) {
    Bytes p = {'H'};
    PutLe(p, frequencyHz, 4);
    PutLe(p, rmsPpb, 2);
    return p;
}

class GnmClockCalibTest : public HalLinkTest {
protected:
    void SetUp() override {
        HalLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        s_Held.store(false);
        s_PassThrough.store(false);
        LbsOsaTraceModuleCfg cfg{LBS_OSA_DEST_FILE, 0, 0x1F};
        LbsOsaTrace_UpdateModuleConfig(LBS_OSA_TRACE_MOD_GNM, &cfg);
        m_chip = &Chip(DefaultModel(ChipFamily::Vanta88));
        const auto calls = Start(2);
        ASSERT_EQ(calls.size(), 2u);
        ASSERT_EQ(calls[1].result.u32_Result, 1u);
        LsimCapture::Clear();
        m_lsim = std::make_unique<LsimCapture>();
        ASSERT_TRUE(m_lsim->spawned());
        m_rows = IdleRowsHoldingExpiries();
        m_gnm = std::make_unique<GnmTestModule>(m_rows.data());
        ASSERT_TRUE(m_gnm->spawned());
        m_gnm->initTraffic();
        m_gnm->run([] { Gnm22_00InitClockCalib(); });
    }
    void TearDown() override {
        if (m_gnm) m_gnm->run([] { Gnm07_03InitMsgQueue(); });
        m_gnm.reset();
        m_lsim.reset();
        HalLinkTest::TearDown();
    }

    void Activate() {
        m_gnm->run([] { Gnm22_10ActivateClockCalib(); });
    }
    // LSIM's clock indication, handled by GNM when this returns.
    void Indicate(uint8_t modemState, uint8_t lock, uint32_t rmsPpb,
                  uint32_t frequencyHz = kFrequencyHz) {
        LsimGnmClockCalInd m{};
        m.v_State = modemState;
        m.v_LockStatus = lock;
        m.v_RmsErrPpb = rmsPpb;
        m.v_FrequencyHz = frequencyHz;
        ASSERT_TRUE(LsimCapture::ToGnm(LSIM_GNM_CLOCK_CAL_IND, m));
        m_gnm->run([] {});
    }
    // Hands the timer's expiry to the calibration; false when no timer was running.
    bool Expire() {
        bool running = false;
        m_gnm->run([&] {
            running = AgpsFsmStopTimer(GNM_CLOCK_CALIB_EXPIRY) == 1 || s_Held.exchange(false);
            Gnm22_13HandleCCTimerExpiry();
        });
        return running;
    }
    GnmClockCalib Calib() {
        GnmClockCalib c{};
        m_gnm->run([&] { c = g_ClockCalib; });
        return c;
    }
    uint32_t State() { return Calib().u32_State; }
    bool WaitState(uint32_t want, long ms = kWaitMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (State() != want) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The requests LSIM has taken, in order (1 start, 0 stop).
    static std::vector<uint32_t> LsimRequests() {
        EXPECT_TRUE(LsimCapture::Drain());
        std::vector<uint32_t> out;
        for (const auto& m : LsimCapture::Messages(GNM_LSIM_CLOCK_CAL_REQ)) {
            const CalReq r = m.as<CalReq>();
            EXPECT_EQ(r.zero[0], 0u);
            EXPECT_EQ(r.zero[1], 0u);
            out.push_back(r.request);
        }
        return out;
    }
    std::vector<gnsssim::HostFrame> RefFreqFrames() const {
        std::vector<gnsssim::HostFrame> out;
        for (const auto& f : m_chip->received())
            if (f.mc == 'A' && f.mid == 'f') out.push_back(f);
        return out;
    }
    std::vector<gnsssim::HostFrame> WaitRefFreqFrames(size_t n, long ms = kWaitMs) const {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        auto got = RefFreqFrames();
        while (got.size() < n && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            got = RefFreqFrames();
        }
        return got;
    }
    size_t Count(const std::string& text) const {
        const auto t = m_trace->texts(LBS_OSA_TRACE_MOD_GNM);
        return size_t(std::count(t.begin(), t.end(), text));
    }
    // From idle to calibrating with the RMS error given, the chip answering the start.
    void Calibrating(uint32_t rmsPpb) {
        const size_t frames = RefFreqFrames().size();
        Activate();
        Indicate(0, 0, rmsPpb);
        ASSERT_EQ(WaitRefFreqFrames(frames + 1).size(), frames + 1);
        ASSERT_TRUE(WaitState(GNM_CC_CALIBRATING));
    }
    // From a stop on the chip back to idle, the chip answering the stop.
    void BackToIdle() {
        ASSERT_TRUE(WaitState(GNM_CC_STOP_REQUESTED));
        Indicate(1, 0, 0);
        ASSERT_EQ(State(), uint32_t(GNM_CC_IDLE));
    }
    void Script(Reply::Kind kind, bool once, uint8_t status = 0) {
        Reply r;
        r.kind = kind;
        r.once = once;
        r.status = status;
        m_chip->script('A', 'f', r);
    }

    GnssChipSim* m_chip = nullptr;
    std::unique_ptr<LsimCapture> m_lsim;
    std::vector<AgpsFsmStateRow> m_rows;
    std::unique_ptr<GnmTestModule> m_gnm;
};

TEST_F(GnmClockCalibTest, AnExchangeGoesFromIdleThroughTheChipAndLsimBackToIdle) {
    Activate();
    EXPECT_EQ(State(), uint32_t(GNM_CC_START_REQUESTED));
    EXPECT_EQ(LsimRequests(), std::vector<uint32_t>{1});
    EXPECT_EQ(Count("GNM-->LSIM : GNM_LSIM_CLOCK_CAL_REQ"), 1u);

    Indicate(0, 0, 250);
    auto frames = WaitRefFreqFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, RefFreqFrame(frames[0].midex, StartPayload(kFrequencyHz, 250)));
    EXPECT_EQ(Count("Gnm22_11HandleCCLsimResp : Modem_CCState: <0>, LockStatus <0>, Frequency "
                    "<26000000Hz>, RMS Error <250ppb>"),
              1u);
    EXPECT_EQ(Count("Gnm22_02CCSendStartGnc : Frequency <26000000Hz>, RMS Error <250ppb>"), 1u);
    // The chip's answer starts the calibration.
    ASSERT_TRUE(WaitState(GNM_CC_CALIBRATING));
    EXPECT_EQ(Count("Gnm22_12HandleCCHwResp : GNC Freq Aid Resp Type H Status 0"), 1u);
    EXPECT_EQ(Calib().u32_RmsErrPpb, 250u);

    // Calibration time over: the chip is told to stop, and its answer ends the request in LSIM.
    EXPECT_TRUE(Expire());
    frames = WaitRefFreqFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes, RefFreqFrame(frames[1].midex, {'T'}));
    ASSERT_TRUE(WaitState(GNM_CC_STOP_REQUESTED));
    EXPECT_EQ(Count("Gnm22_12HandleCCHwResp : GNC Freq Aid Resp Type T Status 0"), 1u);
    EXPECT_EQ(Calib().u8_StopCount, 0u);
    EXPECT_EQ(LsimRequests(), (std::vector<uint32_t>{1, 0}));

    // LSIM's last indication with a usable clock: the stop is asked once more, and GNM is idle.
    Indicate(0, 0, 250);
    EXPECT_EQ(State(), uint32_t(GNM_CC_IDLE));
    EXPECT_EQ(LsimRequests(), (std::vector<uint32_t>{1, 0, 0}));
    EXPECT_EQ(RefFreqFrames().size(), 2u);
    for (const char* line : {"CCState Gnm22_10 : <0> -> <1> ", "CCState Gnm22_11 : <1> -> <2> ",
                             "CCState Gnm22_12 : <2> -> <3> ", "CCState Gnm22_13 : <3> -> <4> ",
                             "CCState Gnm22_12 : <4> -> <5> ", "CCState Gnm22_11 : <5> -> <0> "})
        EXPECT_EQ(Count(line), 1u) << line;
}

TEST_F(GnmClockCalibTest, AModemClockThatIsNotUsableOrNotLockedLeavesTheChipAlone) {
    const struct {
        const char* what;
        uint8_t modemState, lock;
    } cases[] = {
        {"lock status 1", 0, 1},
        {"modem clock state 1", 1, 0},
        {"modem clock state 2 (no SIM or client)", 2, 0},
        {"modem clock state 255 (wrong state)", 255, 0},
    };
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Activate();
        Indicate(c.modemState, c.lock, 100);
        EXPECT_EQ(State(), uint32_t(GNM_CC_IDLE));
        requests += 1;
        // No stop is asked from LSIM.
        EXPECT_EQ(LsimRequests(), std::vector<uint32_t>(requests, 1));
    }
    // A usable clock afterwards: its start is the first frequency frame the chip ever got.
    Calibrating(100);
    const auto frames = RefFreqFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, RefFreqFrame(frames[0].midex, StartPayload(kFrequencyHz, 100)));
}

TEST_F(GnmClockCalibTest, ACalibrationGoesOnWhileTheRmsErrorMovesAtMost100Ppb) {
    const struct {
        const char* what;
        uint8_t modemState, lock;
        uint32_t rms;
        bool stops;
    } cases[] = {
        {"100 ppb more", 0, 0, 1100, false}, {"100 ppb less", 0, 0, 900, false},
        {"101 ppb more", 0, 0, 1101, true},  {"101 ppb less", 0, 0, 899, true},
        {"lock lost", 0, 1, 1000, true},     {"modem clock no longer usable", 3, 0, 1000, true},
    };
    size_t stops = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Calibrating(1000));
        const size_t frames = RefFreqFrames().size();
        const size_t warned = Count(
            "Gnm22_11HandleCCLsimResp : Unexpected Ind message after Clock calibration started ");
        Indicate(c.modemState, c.lock, c.rms);
        EXPECT_EQ(Count("Gnm22_11HandleCCLsimResp : Unexpected Ind message after Clock "
                        "calibration started "),
                  warned + (c.modemState != 0 ? 1 : 0));
        if (!c.stops) {
            EXPECT_EQ(State(), uint32_t(GNM_CC_CALIBRATING));
            // The stored error is the one the chip started with: a second step of 100 ppb in the
            // same direction is 200 ppb away from it.
            Indicate(0, 0, c.rms > 1000 ? c.rms + 100 : c.rms - 100);
        }
        ++stops;
        const auto got = WaitRefFreqFrames(frames + 1);
        ASSERT_EQ(got.size(), frames + 1);
        EXPECT_EQ(got.back().bytes, RefFreqFrame(got.back().midex, {'T'}));
        ASSERT_NO_FATAL_FAILURE(BackToIdle());
    }
    const auto requests = LsimRequests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 0u), long(stops));
}

TEST_F(GnmClockCalibTest, AChipThatDoesNotConfirmTheStopIsAskedFourTimesThenLsimIsStopped) {
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "the chip refuses each stop" : "the chip does not answer");
        ASSERT_NO_FATAL_FAILURE(Calibrating(500));
        const size_t frames = RefFreqFrames().size();
        const size_t stopsAsked = LsimRequests().size();
        if (refuses)
            Script(Reply::Refuse, false, 1);
        else
            Script(Reply::Silent, false);
        EXPECT_TRUE(Expire());  // calibration time over: the first stop
        // Each refusal is answered with the next stop at once; silence waits for the timer.
        for (uint8_t n = 1; n <= 4 && !refuses; ++n) {
            SCOPED_TRACE(int(n));
            const auto got = WaitRefFreqFrames(frames + n);
            ASSERT_EQ(got.size(), frames + n);
            EXPECT_EQ(State(), uint32_t(GNM_CC_STOP_SENT));
            EXPECT_EQ(Calib().u8_StopCount, n);
            EXPECT_EQ(LsimRequests().size(), stopsAsked);
            EXPECT_TRUE(Expire());  // a second without an answer
        }
        ASSERT_TRUE(WaitState(GNM_CC_STOP_REQUESTED));
        EXPECT_EQ(Calib().u8_StopCount, 0u);
        const auto got = RefFreqFrames();
        ASSERT_EQ(got.size(), frames + 4);
        for (size_t i = frames; i < got.size(); ++i)
            EXPECT_EQ(got[i].bytes, RefFreqFrame(got[i].midex, {'T'}));
        const auto requests = LsimRequests();
        ASSERT_EQ(requests.size(), stopsAsked + 1);
        EXPECT_EQ(requests.back(), 0u);
        m_chip->script('A', 'f', Reply{});
        ASSERT_NO_FATAL_FAILURE(BackToIdle());
    }
}

TEST_F(GnmClockCalibTest, AnActivationDuringAnExchangeOnlyTraces) {
    const struct {
        uint32_t state;
        const char* line;
    } cases[] = {
        {GNM_CC_START_REQUESTED, "Gnm22_10ActivateClockCalib : Already requested to start"},
        {GNM_CC_FREQ_SENT, "Gnm22_10ActivateClockCalib : Already requested to start"},
        {GNM_CC_CALIBRATING, "Gnm22_10ActivateClockCalib : Already requested to start"},
        {GNM_CC_STOP_SENT, "Gnm22_10ActivateClockCalib : De-activate in progress. Cannot start"},
        {GNM_CC_STOP_REQUESTED,
         "Gnm22_10ActivateClockCalib : De-activate in progress. Cannot start"},
        {6, "Gnm22_10ActivateClockCalib : Unsupported Clock Calib State"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SCOPED_TRACE(int(c.state));
        const size_t before = Count(c.line);
        const uint32_t state = c.state;
        m_gnm->run([state] {
            g_ClockCalib.u32_State = state;
            Gnm22_10ActivateClockCalib();
        });
        EXPECT_EQ(Count(c.line), before + 1);
        EXPECT_EQ(State(), c.state);
    }
    EXPECT_TRUE(LsimRequests().empty());
    EXPECT_EQ(Count("GNM-->LSIM : GNM_LSIM_CLOCK_CAL_REQ"), 0u);
    m_gnm->run([] { g_ClockCalib.u32_State = GNM_CC_IDLE; });
}

TEST_F(GnmClockCalibTest, AnRmsErrorTheChipCannotCarryNeverReachesItAsItsLowBits) {
    // 65537 ppb would be 1 in the chip's 16 bits: nothing goes out, and the unanswered start
    // ends the exchange.
    Activate();
    Indicate(0, 0, 65537);
    EXPECT_EQ(State(), uint32_t(GNM_CC_FREQ_SENT));
    EXPECT_TRUE(Expire());
    EXPECT_EQ(State(), uint32_t(GNM_CC_STOP_REQUESTED));
    EXPECT_EQ(LsimRequests(), (std::vector<uint32_t>{1, 0}));
    ASSERT_NO_FATAL_FAILURE(BackToIdle());

    // The largest error the chip takes goes out as it is, and is the only frame it ever got.
    ASSERT_NO_FATAL_FAILURE(Calibrating(3000));
    const auto frames = RefFreqFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, RefFreqFrame(frames[0].midex, StartPayload(kFrequencyHz, 3000)));
}

TEST_F(GnmClockCalibTest, LsimsIndicationAfterTheStopReturnsToIdle) {
    const struct {
        uint8_t modemState;
        bool stopAgain;
        bool unsupported;
    } cases[] = {{0, true, false}, {1, false, false}, {3, false, false}, {4, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modemState));
        Activate();
        m_gnm->run([] { Gnm22_14StopClockCalib(); });
        ASSERT_EQ(State(), uint32_t(GNM_CC_STOP_REQUESTED));
        const size_t requests = LsimRequests().size();
        const size_t unsupported = Count("Gnm22_11HandleCCLsimResp : Unsupported Clock Status");
        Indicate(c.modemState, 0, 0);
        EXPECT_EQ(State(), uint32_t(GNM_CC_IDLE));
        EXPECT_EQ(LsimRequests().size(), requests + (c.stopAgain ? 1 : 0));
        EXPECT_EQ(Count("Gnm22_11HandleCCLsimResp : Unsupported Clock Status"),
                  unsupported + (c.unsupported ? 1 : 0));
    }
    EXPECT_TRUE(RefFreqFrames().empty());
}

TEST_F(GnmClockCalibTest, StopEndsWhatRunsAndUnexpectedEventsOnlyTrace) {
    // Stop in each state.
    const struct {
        uint32_t state, after;
        const char* line;
    } stops[] = {
        {GNM_CC_IDLE, GNM_CC_IDLE, "Gnm22_14StopClockCalib : Cannot stop as in state <0>"},
        {GNM_CC_FREQ_SENT, GNM_CC_STOP_SENT, nullptr},
        {GNM_CC_CALIBRATING, GNM_CC_STOP_SENT, nullptr},
        {GNM_CC_STOP_SENT, GNM_CC_STOP_SENT,
         "Gnm22_14StopClockCalib : Deactivate already in progress."},
        {GNM_CC_STOP_REQUESTED, GNM_CC_STOP_REQUESTED,
         "Gnm22_14StopClockCalib : Deactivate already in progress."},
    };
    Script(Reply::Silent, false);
    size_t frames = 0;
    for (const auto& c : stops) {
        SCOPED_TRACE(int(c.state));
        const size_t traced = c.line != nullptr ? Count(c.line) : 0;
        const uint32_t state = c.state;
        m_gnm->run([state] {
            g_ClockCalib = GnmClockCalib{state, 0, 0};
            Gnm22_14StopClockCalib();
        });
        const GnmClockCalib cc = Calib();
        EXPECT_EQ(cc.u32_State, c.after);
        if (c.line != nullptr) {
            EXPECT_EQ(Count(c.line), traced + 1);
        }
        if (c.after == GNM_CC_STOP_SENT && c.state != GNM_CC_STOP_SENT) {
            EXPECT_EQ(cc.u8_StopCount, 1u);
            ++frames;
            const auto got = WaitRefFreqFrames(frames);
            ASSERT_EQ(got.size(), frames);
            EXPECT_EQ(got.back().bytes, RefFreqFrame(got.back().midex, {'T'}));
        }
    }

    // Answers and expiries the exchange does not wait for, and indications it does not expect.
    const GnmRefFreqAnswer stopAnswer{'T', 0, {0, 0}};
    const struct {
        uint32_t state;
        const char* what;
        const char* line;
    } unexpected[] = {
        {GNM_CC_IDLE, "answer", "Gnm22_12HandleCCHwResp : Not expecting GNC resp in state <0>"},
        {GNM_CC_CALIBRATING, "answer",
         "Gnm22_12HandleCCHwResp : Not expecting GNC resp in state <3>"},
        {GNM_CC_FREQ_SENT, "answer",
         "Gnm22_05 : Unexpected response received from GNC (T) in GNM state (2)"},
        {GNM_CC_IDLE, "expiry",
         "Gnm22_13HandleCCTimerExpiry : Timer expiry not expected in state <0>"},
        {GNM_CC_STOP_REQUESTED, "expiry",
         "Gnm22_13HandleCCTimerExpiry : Timer expiry not expected in state <5>"},
        {GNM_CC_IDLE, "indication", "Gnm22_11HandleCCLsimResp : Unexpected Ind message "},
        {GNM_CC_STOP_SENT, "indication", "Gnm22_11HandleCCLsimResp : Unexpected Ind message "},
    };
    const size_t requests = LsimRequests().size();
    for (const auto& c : unexpected) {
        SCOPED_TRACE(c.line);
        const size_t traced = Count(c.line);
        const uint32_t state = c.state;
        const std::string what = c.what;
        m_gnm->run([&, state] {
            g_ClockCalib = GnmClockCalib{state, 0, 0};
            if (what == "answer") Gnm22_12HandleCCHwResp(&stopAnswer);
            if (what == "expiry") Gnm22_13HandleCCTimerExpiry();
        });
        if (what == "indication") Indicate(0, 0, 10);
        EXPECT_EQ(Count(c.line), traced + 1);
        EXPECT_EQ(State(), c.state);
    }
    EXPECT_EQ(LsimRequests().size(), requests);
    EXPECT_EQ(RefFreqFrames().size(), frames);
    m_gnm->run([] { g_ClockCalib = GnmClockCalib{}; });
}

// The timer itself: an unanswered start is given up after a second, and the chip calibrates for
// six. Lower bounds only, taken from moments before the timer was started.
TEST_F(GnmClockCalibTest, TheTimerWaitsASecondForTheChipAndSixWhileItCalibrates) {
    s_PassThrough.store(true);
    Script(Reply::Silent, true);
    Activate();
    const auto indicated = Clock::now();
    Indicate(0, 0, 40);
    ASSERT_EQ(WaitRefFreqFrames(1).size(), 1u);
    ASSERT_TRUE(WaitState(GNM_CC_STOP_REQUESTED, 10000));
    EXPECT_GE(Ms(Clock::now() - indicated), 1000);
    EXPECT_EQ(Count("Gnm22_12HandleCCHwResp : GNC Freq Aid Resp Type H Status 1"), 1u);
    ASSERT_NO_FATAL_FAILURE(BackToIdle());

    // The chip's start answer is handed over here, with the second's expiry held back, so that
    // the answer cannot come too late.
    s_PassThrough.store(false);
    Script(Reply::Silent, true);
    Activate();
    Indicate(0, 0, 40);
    ASSERT_EQ(WaitRefFreqFrames(2).size(), 2u);
    const auto started = Clock::now();
    const GnmRefFreqAnswer ok{'H', 0, {0, 0}};
    m_gnm->run([&] {
        s_Held.store(false);
        Gnm22_12HandleCCHwResp(&ok);
        s_PassThrough.store(true);
    });
    ASSERT_EQ(State(), uint32_t(GNM_CC_CALIBRATING));
    const auto frames = WaitRefFreqFrames(3, 15000);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].bytes, RefFreqFrame(frames[2].midex, {'T'}));
    EXPECT_GE(Ms(frames[2].at - started), 6000);
    ASSERT_TRUE(WaitState(GNM_CC_STOP_REQUESTED, 15000));
    ASSERT_NO_FATAL_FAILURE(BackToIdle());
}

}  // namespace
