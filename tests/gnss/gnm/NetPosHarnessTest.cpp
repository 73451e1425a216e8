// Network positioning end to end inside one process: GNS_Initialize with the real chip link and
// the simulated chip; the control-plane client registers its callback and asks for positions
// through the GNS_Cp* calls, LSIM hands the request to GNM, GNM starts the chip, and the chip's
// GAD solution comes back to the client as its position event.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"
#include "GnmLsimInterface.h"
#include "lsim04cp.h"
#include "lsim11sessions.h"

namespace gnmtest {
namespace {

using gnsssim::NavStart;
constexpr unsigned kStartMs = 10000;
constexpr unsigned kWaitMs = 10000;

struct CpEvent {
    uint32_t event, length;
    std::vector<uint8_t> data;  // the length's leading bytes of the block
    uint8_t cpSessions;         // LSIM's control-plane slots in use, read on its thread
};
std::mutex g_Mutex;
std::condition_variable g_Cv;
std::vector<CpEvent> g_Events;

void CpCb(uint32_t event, uint32_t length, void* p_Data) {
    const uint8_t* p = static_cast<const uint8_t*>(p_Data);
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Events.push_back(
        {event, length,
         p != nullptr ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>(),
         lsim11_06GnmGetSessionCount(LSIM_SESSION_CP)});
    g_Cv.notify_all();
}

// Waits for the next event of this number after the first `from` events; false on none.
bool WaitEvent(uint32_t event, size_t from, CpEvent* out) {
    std::unique_lock<std::mutex> lock(g_Mutex);
    size_t at = from;
    return g_Cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
        for (; at < g_Events.size(); ++at)
            if (g_Events[at].event == event) {
                *out = g_Events[at];
                return true;
            }
        return false;
    });
}

// Waits for the next final result of either kind after the first `from` events.
bool WaitFinal(size_t from, CpEvent* out) {
    std::unique_lock<std::mutex> lock(g_Mutex);
    size_t at = from;
    return g_Cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
        for (; at < g_Events.size(); ++at) {
            const CpEvent& e = g_Events[at];
            // The final flag follows the session word in both results.
            if ((e.event == E_gnsCP_POSN_RES_IND || e.event == E_gnsCP_MEAS_RES_IND) &&
                e.data.size() > 4 && e.data[4] == 1) {
                *out = e;
                return true;
            }
        }
        return false;
    });
}

std::vector<CpEvent> EventsSoFar() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Events;
}

// An MS-based request: GPS and GLONASS, horizontal code 20, vertical code 30, any shape.
LocInfoRequest MsBased(uint32_t reportingType, uint32_t responseTimeMs) {
    LocInfoRequest r{};
    r.v_LocationType = 1;
    r.v_ReportAmount = 10;
    r.v_HorAcc = 20;
    r.v_HorAccConf = 68;
    r.v_VerAcc = 30;
    r.v_VerAccConf = 68;
    r.v_ResponseTime = responseTimeMs;
    r.v_ReportingType = reportingType;
    r.v_VelocityTypes = 1;
    r.v_ShapeTypes = 0;
    r.v_Gnss = 33;
    return r;
}

class NetPosHarnessTest : public GnmBringUpTest {
protected:
    void SetUp() override {
        GnmBringUpTest::SetUp();
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Events.clear();
    }
    void TearDown() override {
        GNS_CpInitialize(nullptr);
        GnmBringUpTest::TearDown();
    }
    GnssChipSim& StartIdle() {
        GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Vanta88));
        Start();
        EXPECT_TRUE(WaitState(a_GnmIdleState, kStartMs));
        EXPECT_EQ(GNS_CpInitialize(CpCb), 1u);
        return chip;
    }
    // The session ids of the chip's frames of class 'N' with this letter, in order.
    std::vector<uint16_t> Sessions(uint8_t mid) const {
        std::vector<uint16_t> out;
        for (const auto& f : m_sim->received()) {
            if (f.mc != 'N' || f.mid != mid) continue;
            const auto rec = GnssChipSim::hostRecord(f);
            if (rec.size() >= 2) out.push_back(uint16_t(rec[0] | rec[1] << 8));
        }
        return out;
    }
    bool WaitSessions(uint8_t mid, size_t n) const {
        const auto t0 = std::chrono::steady_clock::now();
        while (Sessions(mid).size() < n) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(kWaitMs))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(NetPosHarnessTest, EmergencyMsBasedRequestGetsTheChipsFinalPosition) {
    GnssChipSim& chip = StartIdle();
    gnsssim::SimFix fix;
    fix.latitude = -34.6037;
    fix.longitude = -58.3816;
    fix.altitude = 25.0;
    fix.semiMajor = 30.0;
    fix.semiMinor = 12.0;
    fix.orientation = 46.0;
    fix.altitudeUnc = 20.0;
    fix.confidence = 68;
    chip.setFix(fix);

    const LocInfoRequest req = MsBased(1, 20000);
    GNS_CpLocReq(4711, &req, 1);

    CpEvent ev;
    ASSERT_TRUE(WaitEvent(E_gnsCP_POSN_RES_IND, 0, &ev));
    ASSERT_EQ(ev.length, 92u);
    ASSERT_EQ(sizeof(GnssPositionResult), 92u);
    GnssPositionResult r;
    memcpy(&r, ev.data.data(), sizeof r);
    EXPECT_EQ(r.v_Session, 4711u);
    EXPECT_EQ(r.v_FinalReport, 1u);
    EXPECT_EQ(r.v_GnssUsed, 1u);
    const GnssRefPosition& p = r.position;
    EXPECT_EQ(p.v_Status, 0u);
    EXPECT_EQ(p.v_3DFix, 1u);
    // floor(34.6037 / 90 x 2^23 + 0.5), south.
    EXPECT_EQ(p.v_LatSign, 1u);
    EXPECT_EQ(p.v_Latitude, 3225299u);
    // floor(-58.3816 / 360 x 2^24 + 0.5), sign-extended.
    EXPECT_EQ(p.v_Longitude, -2720780);
    EXPECT_EQ(p.v_Altitude, 25u);
    EXPECT_EQ(p.v_AltDirection, 0u);
    // Largest K with 10 x (1.1^K - 1) m within 30 m and 12 m; 45 x (1.025^K - 1) m within 20 m.
    EXPECT_EQ(p.v_UncSemiMajor, 14u);
    EXPECT_EQ(p.v_UncSemiMinor, 8u);
    EXPECT_EQ(p.v_AltUnc, 14u);
    EXPECT_EQ(p.v_Orientation, 46u);
    EXPECT_EQ(p.v_Confidence, 68u);
    // Every shape accepted: altitude and uncertainty ellipsoid.
    EXPECT_EQ(p.v_Shape, 9u);
    EXPECT_EQ(p.v_IncludedAngle, 255u);
    EXPECT_EQ(p.v_OffsetAngle, 255u);
    EXPECT_EQ(p.v_InnerRadius, -1);
    // The chip gave no velocity.
    EXPECT_EQ(r.v_VelocityType, 0u);

    // The chip was asked for one GAD solution within the response time, with the accuracies in
    // metres: 10 x (1.1^20 - 1) = 57.27 and 45 x (1.025^30 - 1) = 49.39.
    const std::vector<NavStart> starts = chip.navStarts();
    ASSERT_EQ(starts.size(), 1u);
    const NavStart& s = starts[0];
    EXPECT_EQ(s.mode, 1u);
    EXPECT_EQ(s.output, 2u);
    EXPECT_EQ(s.responseTime, 19950u);
    EXPECT_EQ(s.ageLimit, 0u);
    EXPECT_EQ(s.horAcc, 57u);
    EXPECT_EQ(s.verAcc, 49u);
    EXPECT_EQ(s.constellations, 33u);
    // The report answered that start, and the final report ends the chip's session.
    const auto reports = chip.epochs();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].session, s.session);
    EXPECT_EQ(reports[0].status, 1u);
    ASSERT_TRUE(WaitSessions('t', 1));
    EXPECT_EQ(Sessions('t'), std::vector<uint16_t>{s.session});
    EXPECT_EQ(EventsSoFar().size(), 1u);
}

TEST_F(NetPosHarnessTest, AbortInTheMiddleOfPeriodicReportsStopsTheChipAndIsConfirmed) {
    GnssChipSim& chip = StartIdle();
    const LocInfoRequest req = MsBased(2, 1000);
    GNS_CpLocReq(815, &req, 1);

    // The session runs: the chip reports every second and the client hears of it.
    CpEvent ev;
    ASSERT_TRUE(WaitEvent(E_gnsCP_POSN_RES_IND, 0, &ev));
    GnssPositionResult r;
    ASSERT_EQ(ev.length, 92u);
    memcpy(&r, ev.data.data(), sizeof r);
    EXPECT_EQ(r.v_Session, 815u);
    EXPECT_EQ(r.v_FinalReport, 0u);
    const std::vector<NavStart> starts = chip.navStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].mode, 0u);
    EXPECT_EQ(starts[0].interval, 1000u);
    EXPECT_EQ(starts[0].output, 2u);
    EXPECT_EQ(Sessions('t').size(), 0u);

    const size_t before = EventsSoFar().size();
    const uint32_t id = 815;
    GNS_CpLocAbort(&id);
    CpEvent cnf;
    ASSERT_TRUE(WaitEvent(E_gnsCP_ABORT_CNF, before, &cnf));
    ASSERT_EQ(cnf.length, 4u);
    uint32_t aborted;
    memcpy(&aborted, cnf.data.data(), sizeof aborted);
    EXPECT_EQ(aborted, 815u);
    // GNM stopped the chip's session; no position follows the confirm.
    ASSERT_TRUE(WaitSessions('t', 1));
    EXPECT_EQ(Sessions('t'), std::vector<uint16_t>{starts[0].session});
    EXPECT_TRUE(WaitState(a_GnmIdleState, kWaitMs));
    for (int i = 0; i < 2000 && chip.activeSessions() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(chip.activeSessions(), 0u);
    const auto events = EventsSoFar();
    size_t at = before;
    while (at < events.size() && events[at].event != E_gnsCP_ABORT_CNF) ++at;
    for (size_t i = at + 1; i < events.size(); ++i)
        EXPECT_NE(events[i].event, uint32_t(E_gnsCP_POSN_RES_IND)) << i;
}

// A chip reset ends the network session the chip was running: the client gets the final result
// without a position, LSIM's slot is free again (a later session is the only one it holds) and
// GNM returns to Idle.
TEST_F(NetPosHarnessTest, NetworkSessionRunningAcrossAChipResetEndsAndFreesItsSlot) {
    GnssChipSim& chip = StartIdle();
    const LocInfoRequest periodic = MsBased(2, 1000);
    GNS_CpLocReq(815, &periodic, 1);
    CpEvent ev;
    ASSERT_TRUE(WaitEvent(E_gnsCP_POSN_RES_IND, 0, &ev));
    EXPECT_EQ(ev.data[4], 0u) << "the session runs";

    const size_t before = EventsSoFar().size();
    chip.sendStatus('G');  // hardware failure
    CpEvent last;
    ASSERT_TRUE(WaitFinal(before, &last));
    ASSERT_EQ(last.event, uint32_t(E_gnsCP_POSN_RES_IND));
    GnssPositionResult r;
    memcpy(&r, last.data.data(), sizeof r);
    EXPECT_EQ(r.v_Session, 815u);
    EXPECT_EQ(r.v_FinalReport, 1u);
    EXPECT_EQ(r.position.v_Status, 1u) << "no position";
    EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_START_CNF"), 2u) << "ended at the restart";
    EXPECT_TRUE(WaitState(a_GnmIdleState, kWaitMs));

    // A single fix afterwards: when its result is raised, its slot is the only one taken.
    const size_t after = EventsSoFar().size();
    const LocInfoRequest single = MsBased(1, 20000);
    GNS_CpLocReq(816, &single, 1);
    ASSERT_TRUE(WaitFinal(after, &last));
    memcpy(&r, last.data.data(), sizeof r);
    EXPECT_EQ(r.v_Session, 816u);
    EXPECT_EQ(r.position.v_Status, 0u);
    EXPECT_EQ(last.cpSessions, 1u);
}

// An MS-assisted request: the chip is asked for measurements, its measurement report reaches the
// client as the final result, and the session ends on the chip and in LSIM.
TEST_F(NetPosHarnessTest, MsAssistedRequestGetsTheChipsMeasurementsAndEnds) {
    GnssChipSim& chip = StartIdle();
    LocInfoRequest req = MsBased(1, 20000);
    req.v_LocationType = 0;  // measurements
    GNS_CpLocReq(4712, &req, 1);

    CpEvent ev;
    ASSERT_TRUE(WaitFinal(0, &ev));
    ASSERT_EQ(ev.event, uint32_t(E_gnsCP_MEAS_RES_IND));
    ASSERT_EQ(ev.length, uint32_t(sizeof(GnssMeasurementResult)));
    auto m = std::make_unique<GnssMeasurementResult>();
    memcpy(m.get(), ev.data.data(), sizeof *m);
    EXPECT_EQ(m->v_Session, 4712u);
    EXPECT_EQ(m->v_FinalReport, 1u);
    EXPECT_EQ(m->v_NoGpsMeas, 0u);
    ASSERT_EQ(m->v_NumGpsMeas, gnsssim::kMeasGps);
    for (uint8_t i = 0; i < gnsssim::kMeasGps; ++i)
        EXPECT_EQ(m->a_GpsMeas[i].v_SvId, 2 + 3 * i) << int(i);
    EXPECT_EQ(m->v_NoGnssMeas, 0u);
    ASSERT_EQ(m->v_NumBlocks, 1u);
    EXPECT_EQ(m->a_Blocks[0].v_Gnss, 32u) << "GLONASS";
    ASSERT_EQ(m->a_Blocks[0].v_NumSv, gnsssim::kMeasGlonass);
    EXPECT_EQ(m->a_Blocks[0].a_Sv[1].v_SvId, 2u);

    const std::vector<NavStart> starts = chip.navStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].mode, 1u);
    EXPECT_EQ(starts[0].output, 8u);
    const auto reports = chip.epochs();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].session, starts[0].session);
    EXPECT_EQ(reports[0].status, 1u);
    ASSERT_TRUE(WaitSessions('t', 1));
    EXPECT_EQ(Sessions('t'), std::vector<uint16_t>{starts[0].session});
}

}  // namespace
}  // namespace gnmtest
