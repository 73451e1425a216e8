// The real locatord on the simulated chip, with LSIM tracing every severity to its file: LSIM
// starts, then takes GNM's user and platform records, and a client's SLP address reaches it as a
// new user record; a client's reference time and location reach the chip through LSIM and GNM;
// GNM's clock calibration gets its answer from LSIM, which has no frequency-aiding client here.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LocatordFixture.h"
#include "TestClient.h"

namespace {

using gnsssim::LocatordHarness;
using gnsstest::Bytes;
using gnsstest::TestClient;

const char* const kLsimLog = "/var/log/gnss/GNSS_LSIM.log";
// Bounds that only keep a broken daemon from hanging the test.
constexpr unsigned kLongWaitMs = 60000;

class LsimDaemonTest : public gnsssim::LocatordFixture {
protected:
    // The daemon with its chip started; both configuration records have gone to LSIM by then.
    // The modules given trace every severity (LSIM, 14, always).
    void StartDaemon(std::vector<uint8_t> everySeverity = {}) {
        // The logs of an earlier daemon of this process would answer the waits below at once.
        if (system(
                "rm -f /etc/gnss/*.cfg /var/log/gnss/GNSS_LSIM.log* /var/log/gnss/GNSS_GNM.log*") !=
            0) {
        }
        ASSERT_NO_FATAL_FAILURE(AttachBrindle());
        everySeverity.push_back(14);
        ASSERT_TRUE(LocatordHarness::writeTraceConfig(everySeverity));
        ASSERT_NO_FATAL_FAILURE(LocatordFixture::StartDaemon(kLongWaitMs, kLongWaitMs));
        ASSERT_TRUE(LocatordHarness::waitForText(kLsimLog, " PLTCFG : MSB", kLongWaitMs))
            << LocatordHarness::readFile(kLsimLog);
    }
    // The status of the command sent on request id 4, which must be the next frame the client
    // gets.
    static uint32_t Ask(TestClient& c, uint32_t command, const Bytes& payload) {
        EXPECT_TRUE(c.send(command, 4, payload));
        auto status = c.readStatus(kLongWaitMs);
        return status ? status->status() : ~0u;
    }
    void ClockCalibrationEndsWithClockState2(bool activeSim, const char* lsimRefusal);
};

// Where the text begins in the log at or after `from`; npos when it does not.
size_t Find(const std::string& log, const std::string& text, size_t from = 0) {
    return from == std::string::npos ? std::string::npos : log.find(text, from);
}

// The rest of the line that begins with the text at or after `from`.
std::string LineAfter(const std::string& log, const std::string& text, size_t from) {
    const size_t at = Find(log, text, from);
    if (at == std::string::npos) return "<missing: " + text + ">";
    const size_t start = at + text.size();
    return log.substr(start, log.find('\n', start) - start);
}

TEST_F(LsimDaemonTest, LsimStartsThenTakesTheUserAndThePlatformRecord) {
    StartDaemon();
    const std::string log = LocatordHarness::readFile(kLsimLog);
    const size_t init = Find(log, "LSIM-MSC:LSIM_INIT_REQ --> LSIM");
    const size_t user = Find(log, "============== LSIM User Configuration (0x", init);
    const size_t msb = Find(log, " PLTCFG : MSB Aid Request Mandatory Mask", user);
    ASSERT_NE(std::string::npos, msb) << log;
    // The default platform file allows every common item in MS-based sessions.
    EXPECT_EQ("Y", LineAfter(log, " PLTCFG : IONO Req Allowed     : ", msb));
    EXPECT_EQ("Y", LineAfter(log, " PLTCFG : Ref Pos Req Allowed  : ", msb));
    EXPECT_EQ("Y", LineAfter(log, " PLTCFG : Ref Time Req Allowed : ", msb));
    // Every severity reaches the file: the user record's debug lines are there.
    EXPECT_NE(std::string::npos, Find(log, " USRCFG : Setting PosTech ECID to         : ", user))
        << log;
}

Bytes SlpInfo(uint8_t simId, const std::string& address, uint16_t port) {
    Bytes slp(268, 0);
    slp[0] = simId;
    memcpy(slp.data() + 1, address.data(), address.size());
    slp[260] = 1;  // address type
    slp[264] = uint8_t(address.size());
    slp[266] = uint8_t(port);
    slp[267] = uint8_t(port >> 8);
    return slp;
}

TEST_F(LsimDaemonTest, AClientsSlpAddressReachesLsimWithTheDefaultPort) {
    StartDaemon();
    TestClient c(LocatordHarness::connectClient(kLongWaitMs));
    ASSERT_TRUE(c.ok());
    // Port 0: the SUPL default applies.
    ASSERT_EQ(0u, Ask(c, 31, SlpInfo(0, "slp.lsim-test.example", 0)));

    const std::string address = " USRCFG : SIM0 SLP Address      : slp.lsim-test.example";
    ASSERT_TRUE(LocatordHarness::waitForText(kLsimLog, address, kLongWaitMs))
        << LocatordHarness::readFile(kLsimLog);
    const std::string log = LocatordHarness::readFile(kLsimLog);
    // The entry's lines: its SIM id just before the new address, its port just after.
    const size_t at = Find(log, address);
    const size_t entry = log.rfind(" USRCFG : SIM0 SIM ID           : ", at);
    ASSERT_NE(std::string::npos, entry) << log;
    EXPECT_EQ("0", LineAfter(log, " USRCFG : SIM0 SIM ID           : ", entry));
    EXPECT_EQ("7275", LineAfter(log, " USRCFG : SIM0 SLP Port         : ", at));
}

TEST_F(LsimDaemonTest, AClientsPlatformConfigurationReachesLsimAsANewPlatformRecord) {
    StartDaemon();
    TestClient c(LocatordHarness::connectClient(kLongWaitMs));
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(0u, c.registerClient(4, 0x4000));  // configuration
    Bytes pltfm(1016, 0);
    pltfm[0] = 0x02;   // the MSB mask only
    pltfm[18] = 0x01;  // common items: ionosphere alone
    ASSERT_EQ(0u, Ask(c, 25, pltfm));
    // GNM and LSIM take their messages in order: once this SLP address is traced, the platform
    // record sent before it has been taken too.
    ASSERT_EQ(0u, Ask(c, 31, SlpInfo(0, "after-pltfm.example", 7000)));
    ASSERT_TRUE(LocatordHarness::waitForText(kLsimLog, "after-pltfm.example", kLongWaitMs));

    const std::string log = LocatordHarness::readFile(kLsimLog);
    const size_t msb = log.rfind(" PLTCFG : MSB Aid Request Mandatory Mask");
    ASSERT_NE(std::string::npos, msb) << log;
    EXPECT_LT(log.find(" PLTCFG : MSB Aid Request Mandatory Mask"), msb) << "only one record";
    EXPECT_EQ("Y", LineAfter(log, " PLTCFG : IONO Req Allowed     : ", msb));
    EXPECT_EQ("N", LineAfter(log, " PLTCFG : Ref Pos Req Allowed  : ", msb));
    EXPECT_EQ("N", LineAfter(log, " PLTCFG : Ref Time Req Allowed : ", msb));
}

// The class A frames of this letter the chip has received so far, as it decodes them.
std::vector<Bytes> ChipFrames(const gnsssim::GnssChipSim& chip, uint8_t mid) {
    std::vector<Bytes> out;
    for (const auto& f : chip.received())
        if (f.mc == 'A' && f.mid == mid) out.push_back(gnsssim::GnssChipSim::hostRecord(f));
    return out;
}

// Waits, within a bound that only keeps a broken daemon from hanging the test, for n frames.
std::vector<Bytes> WaitChipFrames(const gnsssim::GnssChipSim& chip, uint8_t mid, size_t n) {
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        auto frames = ChipFrames(chip, mid);
        if (frames.size() >= n ||
            std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(kLongWaitMs))
            return frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Put(Bytes& b, size_t at, uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST_F(LsimDaemonTest, AClientsReferenceTimeReachesTheChipAndARefusedOneDoesNot) {
    StartDaemon();
    TestClient c(LocatordHarness::connectClient(kLongWaitMs));
    ASSERT_TRUE(c.ok());
    Bytes refused(16, 0);
    Put(refused, 0, 1456833600000ull, 8);
    Put(refused, 8, 86400001, 4);
    EXPECT_EQ(1u, Ask(c, 56, refused));
    Bytes time(16, 0);
    Put(time, 0, 1456833600000ull, 8);
    Put(time, 8, 2000, 4);
    EXPECT_EQ(0u, Ask(c, 56, time));
    // Items travel in order: a frame of the refused time would come before this one.
    const auto frames = WaitChipFrames(*m_chip, 't', 1);
    ASSERT_EQ(frames.size(), 1u);
    Bytes want(24, 0);
    want[7] = 'U';
    Put(want, 8, 1456833600000ull, 8);
    Put(want, 16, 2000, 4);
    EXPECT_EQ(Bytes(frames[0].begin(), frames[0].begin() + 24), want);
}

TEST_F(LsimDaemonTest, AClientsReferenceLocationReachesTheChipAndARefusedOneDoesNot) {
    StartDaemon();
    TestClient c(LocatordHarness::connectClient(kLongWaitMs));
    ASSERT_TRUE(c.ok());
    Bytes location(24, 0);
    Put(location, 0, 0, 4);        // latitude sign
    Put(location, 4, 1970935, 4);  // latitude
    Put(location, 8, 3685775, 4);  // longitude
    Put(location, 12, 2, 4);       // altitude direction: none
    Put(location, 16, 0, 2);       // altitude
    location[18] = 20;             // semi-major code
    location[19] = 20;             // semi-minor code
    location[20] = 0;              // altitude uncertainty code
    Bytes refused = location;
    refused[21] = 0;  // confidence
    EXPECT_EQ(1u, Ask(c, 58, refused));
    location[21] = 67;
    EXPECT_EQ(0u, Ask(c, 58, location));
    const auto frames = WaitChipFrames(*m_chip, 'p', 1);
    ASSERT_EQ(frames.size(), 1u);
    const Bytes& p = frames[0];
    EXPECT_EQ(p[3], 'G');
    Bytes want(36, 0);
    want[3] = 'G';
    Put(want, 8, 1970935, 4);
    Put(want, 12, 3685775, 4);
    want[16] = 255;  // no altitude
    want[20] = 20;
    want[21] = 20;
    want[22] = 0;  // orientation 0 degrees
    want[24] = 67;
    want[25] = 255;
    Put(want, 26, 0xFFFF, 2);  // bearing
    Put(want, 28, 0xFFFF, 2);
    want[30] = want[31] = want[32] = 255;
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 36), want);
}

// The chip's assistance status ('A' 'A' host record): reference time needed, no constellation.
std::vector<uint8_t> TimeNeeded() {
    std::vector<uint8_t> r(1872, 0);
    r[4] = 1;
    return r;
}

// A client session's assistance status starts the clock calibration when the user configuration
// asks for frequency aiding; LSIM answers GNM's request with clock state 2, after the refusal
// given. GNM goes back to idle and the chip never gets a reference frequency.
void LsimDaemonTest::ClockCalibrationEndsWithClockState2(bool activeSim, const char* lsimRefusal) {
    constexpr uint32_t kCapConfig = 0x4000, kCapSimSelection = 0x2;
    ASSERT_NO_FATAL_FAILURE(StartDaemon({13}));
    m_chip->setAssistStatus(TimeNeeded());
    TestClient c(LocatordHarness::connectClient(kLongWaitMs));
    ASSERT_TRUE(c.ok());
    gnsstest::FrameBacklog others;
    auto ask = [&](uint32_t command, uint32_t id, const Bytes& payload) {
        EXPECT_TRUE(c.send(command, id, payload));
        return others.statusOf(c, id, kLongWaitMs);
    };
    ASSERT_EQ(0u, ask(61, 2, gnsstest::Le({{kCapConfig | kCapSimSelection, 4}, {0, 4}}, 112)));
    if (activeSim) {
        // One active SIM, 0, also the data and control-plane SIM.
        ASSERT_EQ(0u, ask(53, 3, Bytes{1, 0, 255, 255, 255, 0, 0}));
    }
    // Frequency aiding on: configuration mask and its change mask 0x20, no section.
    ASSERT_EQ(0u, ask(24, 4, gnsstest::Le({{0x20, 4}, {0x20, 4}}, 2748)));
    ASSERT_EQ(0u, ask(0, 5, {}));
    ASSERT_EQ(0u, ask(3, 5, gnsstest::Le({{1, 1}, {0, 1}, {0, 2}, {1000, 4}}, 8)));

    // The state change back to idle is GNM's last trace of the exchange.
    ASSERT_TRUE(
        LocatordHarness::waitForText(kGnmLog, "CCState Gnm22_11 : <1> -> <0> ", kLongWaitMs))
        << LocatordHarness::readFile(kGnmLog);
    const std::string gnm = LocatordHarness::readFile(kGnmLog);
    const size_t request = Find(gnm, "GNM-->LSIM : GNM_LSIM_CLOCK_CAL_REQ");
    const size_t answer = Find(gnm, "LSIM-->GNM : LSIM_GNM_CLOCK_CAL_IND", request);
    EXPECT_NE(std::string::npos,
              Find(gnm,
                   "Gnm22_11HandleCCLsimResp : Modem_CCState: <2>, LockStatus <0>, Frequency "
                   "<0Hz>, RMS Error <0ppb>",
                   answer))
        << gnm;
    EXPECT_NE(std::string::npos, Find(gnm, "CCState Gnm22_10 : <0> -> <1> ")) << gnm;
    EXPECT_EQ(std::string::npos, Find(gnm, "Gnm22_02CCSendStartGnc")) << gnm;
    EXPECT_EQ(std::string::npos, Find(gnm, "CCState Gnm22_11 : <1> -> <2> ")) << gnm;

    const std::string lsim = LocatordHarness::readFile(kLsimLog);
    const size_t taken = Find(lsim, "LSIM-MSC:GNM_LSIM_CLOCK_CAL_REQ --> LSIM");
    const size_t refused = Find(lsim, lsimRefusal, taken);
    EXPECT_NE(std::string::npos, Find(lsim, "LSIM-MSC:LSIM_GNM_CLOCK_CAL_IND --> GNM", refused))
        << lsim;
    EXPECT_TRUE(ChipFrames(*m_chip, 'f').empty());
}

TEST_F(LsimDaemonTest, ClockCalibrationWithoutAnActiveSimGetsClockState2) {
    ClockCalibrationEndsWithClockState2(
        false, "lsim6_01HandleClockCalReq: Request Not sent. No valid SIM Id!");
}

// No frequency-aiding client registers in locatord: an active SIM does not change the answer.
TEST_F(LsimDaemonTest, ClockCalibrationOnAnActiveSimGetsClockState2WithoutAnAidingClient) {
    ClockCalibrationEndsWithClockState2(true,
                                        "GNS_ExecuteFaCallback:FA Functionality Not Registered");
}

}  // namespace
