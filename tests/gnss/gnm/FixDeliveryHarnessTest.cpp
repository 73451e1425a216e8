// Fixes end to end inside one process: GNS_Initialize with the real chip link and the simulated
// chip, which reports epochs for every started session; the client registers and stops from one
// thread as the socket server does, and takes its records and NMEA text through the callback.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"
#include "GnmClientNavRecord.h"
#include "gnm00ApiHandler.h"
#include "gnm00PosApi.h"

namespace gnmtest {
namespace {

constexpr unsigned kStartMs = 10000;

struct Got {
    uint32_t status, handle, kind, navStatus;
    std::string data;
};
std::mutex g_Mutex;
std::condition_variable g_Cv;
std::vector<Got> g_Got;

void FixCb(uint32_t status, uint32_t handle, GnmFixData d) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Got.push_back(
        {status, handle, d.u32_DataKind, d.u32_NavStatus,
         d.p_Data ? std::string(static_cast<const char*>(d.p_Data), d.u16_Length) : std::string()});
    g_Cv.notify_all();
}

std::vector<Got> GotSoFar() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Got;
}

bool WaitGot(size_t n, unsigned ms) {
    std::unique_lock<std::mutex> lock(g_Mutex);
    return g_Cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return g_Got.size() >= n; });
}

// ddmm.mmmmmm of a GGA field as degrees.
double NmeaDegrees(const std::string& field, const std::string& hemisphere) {
    const double v = std::stod(field);
    const double deg = std::floor(v / 100.0);
    const double d = deg + (v - deg * 100.0) / 60.0;
    return hemisphere == "S" || hemisphere == "W" ? -d : d;
}

std::vector<std::string> Fields(const std::string& sentence) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t comma = sentence.find(',', at);
        out.push_back(sentence.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

class GnmFixDeliveryHarnessTest : public GnmBringUpTest {
protected:
    void SetUp() override {
        GnmBringUpTest::SetUp();
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Got.clear();
    }
    GnssChipSim& StartIdle() {
        GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Vanta88));
        Start();
        EXPECT_TRUE(WaitState(a_GnmIdleState, kStartMs));
        return chip;
    }
};

TEST_F(GnmFixDeliveryHarnessTest, PeriodicRecordsAndNmeaFollowTheChipUntilTheStop) {
    GnssChipSim& chip = StartIdle();
    gnsssim::SimFix fix;
    fix.latitude = -33.8688197;
    fix.longitude = 151.2092955;
    fix.altitude = 58.0;
    chip.setFix(fix);
    ASSERT_EQ(Gnm_ServiceStartReq(21, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(21, FixCb, 2, 511, 1000), 0u);
    ASSERT_TRUE(WaitGot(6, 6000)) << GotSoFar().size();
    ASSERT_EQ(Gnm_ServiceStopReq(21), 0u);
    const size_t atStop = GotSoFar().size();

    const auto got = GotSoFar();
    for (size_t e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        const Got& rec = got[2 * e];
        const Got& text = got[2 * e + 1];
        EXPECT_EQ(rec.status, 0u);
        EXPECT_EQ(rec.handle, 21u);
        EXPECT_EQ(rec.navStatus, 0u);
        ASSERT_EQ(rec.kind, 1u);
        ASSERT_EQ(rec.data.size(), size_t(GNM_CLIENT_NAV_RECORD_SIZE));
        GnmClientNavRecord r;
        memcpy(&r, rec.data.data(), sizeof r);
        EXPECT_NEAR(r.v_Latitude, fix.latitude, 1e-7);
        EXPECT_NEAR(r.v_Longitude, fix.longitude, 1e-7);
        ASSERT_EQ(text.kind, 0u);
        EXPECT_EQ(text.navStatus, 0u);
        // The GGA of the same solution agrees with the record.
        ASSERT_EQ(text.data.compare(0, 7, "$GPGGA,"), 0) << text.data;
        const auto f = Fields(text.data.substr(0, text.data.find("\r\n")));
        ASSERT_GE(f.size(), 6u);
        EXPECT_NEAR(NmeaDegrees(f[2], f[3]), r.v_Latitude, 1e-6);
        EXPECT_NEAR(NmeaDegrees(f[4], f[5]), r.v_Longitude, 1e-6);
    }
    // The stop reaches the chip and no fix follows it.
    bool stopped = false;
    for (int i = 0; i < 200 && !stopped; ++i) {
        for (const auto& f : chip.received()) stopped |= f.mc == 'N' && f.mid == 't';
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(chip.activeSessions(), 0u);
    EXPECT_EQ(GotSoFar().size(), atStop);
}

TEST_F(GnmFixDeliveryHarnessTest, SingleFixEndsAfterOneRecord) {
    GnssChipSim& chip = StartIdle();
    ASSERT_EQ(Gnm_ServiceStartReq(22, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterSingleShotFix(22, FixCb, 1, 0, 30000, 0, 0, 0), 0u);
    ASSERT_TRUE(WaitGot(1, 3000));
    // The session's end stops the chip.
    bool stopped = false;
    for (int i = 0; i < 200 && !stopped; ++i) {
        for (const auto& f : chip.received()) stopped |= f.mc == 'N' && f.mid == 't';
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto got = GotSoFar();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 1u);
    EXPECT_EQ(got[0].navStatus, 1u);
    EXPECT_EQ(got[0].data.size(), size_t(GNM_CLIENT_NAV_RECORD_SIZE));
    EXPECT_EQ(chip.epochs().size(), 1u);
    EXPECT_EQ(Gnm_ServiceStopReq(22), 0u);
    EXPECT_TRUE(WaitState(a_GnmIdleState, 2000));
}

TEST_F(GnmFixDeliveryHarnessTest, FaultyEpochsDeliverOnlyWhatMerges) {
    GnssChipSim& chip = StartIdle();
    using gnsssim::EpochFault;
    // Invalid, time tag 0 and a missing assistance status give nothing; an assistance status
    // of another tag still completes its epoch.
    chip.scriptEpochs({EpochFault::InvalidStatus, EpochFault::TimeTagZero, EpochFault::NoAssistance,
                       EpochFault::OtherTagAssist});
    ASSERT_EQ(Gnm_ServiceStartReq(23, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(23, FixCb, 1, 0, 200), 0u);
    ASSERT_TRUE(WaitGot(2, 4000));
    ASSERT_EQ(Gnm_ServiceStopReq(23), 0u);
    const auto epochs = chip.epochs();
    const auto got = GotSoFar();
    ASSERT_GE(epochs.size(), 5u);
    GnmClientNavRecord first, second;
    memcpy(&first, got[0].data.data(), sizeof first);
    memcpy(&second, got[1].data.data(), sizeof second);
    EXPECT_EQ(first.v_TimeTag, epochs[3].timeTag) << "the epoch with the other tag's assistance";
    EXPECT_EQ(second.v_TimeTag, epochs[4].timeTag);
}

TEST_F(GnmFixDeliveryHarnessTest, InvalidFinalReportAfterValidEpochsEndsTheSession) {
    GnssChipSim& chip = StartIdle();
    using gnsssim::EpochFault;
    chip.scriptEpochs({EpochFault::None, EpochFault::None, EpochFault::InvalidFinal});
    ASSERT_EQ(Gnm_ServiceStartReq(24, nullptr), 0u);
    ASSERT_EQ(Gnm_RegisterPeriodicFix(24, FixCb, 1, 0, 200), 0u);
    // The session's end stops the chip.
    bool stopped = false;
    for (int i = 0; i < 2000 && !stopped; ++i) {
        for (const auto& f : chip.received()) stopped |= f.mc == 'N' && f.mid == 't';
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(stopped) << GotSoFar().size() << " fixes";
    // A synchronous request is served after everything the chip sent before the stop.
    EXPECT_EQ(Gnm_ServiceStopReq(24), 0u);
    const auto epochs = chip.epochs();
    ASSERT_EQ(epochs.size(), 3u);
    EXPECT_EQ(epochs[2].status, 3u);
    const auto got = GotSoFar();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].handle, 24u);
        EXPECT_EQ(got[i].kind, 1u);
        EXPECT_EQ(got[i].navStatus, i == 2 ? 1u : 0u);
    }
    GnmClientNavRecord last;
    ASSERT_EQ(got[2].data.size(), sizeof last);
    memcpy(&last, got[2].data.data(), sizeof last);
    EXPECT_EQ(last.v_FixValid, 0u);
    EXPECT_EQ(chip.activeSessions(), 0u);
    EXPECT_TRUE(WaitState(a_GnmIdleState, 2000));
}

}  // namespace
}  // namespace gnmtest
