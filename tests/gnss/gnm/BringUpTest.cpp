// GNM brings the chip up to Idle through the real chip link on the simulated chip: the hardware
// status report, the host capability, fatal chip statuses, failed starts and the test mode.
#include <string>
#include <vector>

#include "GnmBringUpFixture.h"

namespace gnmtest {
namespace {

constexpr unsigned kStartMs = 10000;

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Everything after the init failure code.
bool TailZero(const GnmHwStatusReport& r) {
    return AllZero(reinterpret_cast<const uint8_t*>(&r) + 8, sizeof r - 8);
}

gnsssim::Reply Late(uint32_t ms) {
    gnsssim::Reply r;
    r.kind = gnsssim::Reply::Late;
    r.delayMs = ms;
    r.onlyCpu = 'P';
    return r;
}

TEST_F(GnmBringUpTest, ReportAndCapabilityBeforeAndAfterTheStart) {
    const ChipModel model = DefaultModel(ChipFamily::Brindle);
    Chip(model).script('v', Late(800));
    Start();
    const GnmHwStatusReport before = Report();
    EXPECT_EQ(before.u32_Ready, 0u);
    EXPECT_EQ(before.u32_InitFailure, 100u);
    EXPECT_TRUE(TailZero(before));
    const GnmHostCapability generic = Capability();
    EXPECT_STREQ(generic.a_HostVersion, "Arvex Host version 7.11");
    EXPECT_EQ(generic.u32_ServiceMask, 0u);
    EXPECT_EQ(generic.u16_ServiceNum1, 0u);
    EXPECT_EQ(generic.u16_ServiceNum2, 0u);
    EXPECT_EQ(Count("Gnm30_11: Incorrect Ext Product Id"), 1u);

    ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    const GnmHwStatusReport after = Report();
    EXPECT_EQ(after.u32_Ready, 1u);
    EXPECT_EQ(after.u32_InitFailure, 101u);
    EXPECT_EQ(after.u16_ProductId, model.productId);
    EXPECT_EQ(after.u8_PMajor, model.pMajor);
    EXPECT_EQ(after.u8_PMinor, model.pMinor);
    EXPECT_EQ(after.u8_MMajor, model.mMajor);
    EXPECT_EQ(after.u8_MMinor, model.mMinor);
    EXPECT_EQ(std::string(after.a_Texts[0], model.fw.size()), model.fw);
    EXPECT_EQ(std::string(after.a_Texts[4], model.fw.size()), model.fw);
    EXPECT_EQ(after.u8_SwMajor, 7u);
    EXPECT_EQ(after.u8_SwMinor, 11u);
    EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_START_CNF"), 1u);
}

struct FamilyCase {
    ChipFamily family;
    const char* name;
    const char* host;
    uint32_t services;
    uint16_t num1, num2;
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

class GnmFamilyBringUpTest : public GnmBringUpTest,
                             public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(GnmFamilyBringUpTest, ReachesIdleAndAnswersTheHostCapabilityOfItsChip) {
    const FamilyCase& c = GetParam();
    const ChipModel model = DefaultModel(c.family);
    Chip(model);
    Start();
    ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    const GnmHostCapability cap = Capability();
    EXPECT_STREQ(cap.a_HostVersion, c.host);
    EXPECT_EQ(cap.u32_ServiceMask, c.services);
    EXPECT_EQ(cap.u16_ServiceNum1, c.num1);
    EXPECT_EQ(cap.u16_ServiceNum2, c.num2);
    const GnmHwStatusReport r = Report();
    EXPECT_EQ(r.u32_Ready, 1u);
    EXPECT_EQ(r.u16_ProductId, model.productId);
}

INSTANTIATE_TEST_SUITE_P(
    Families, GnmFamilyBringUpTest,
    ::testing::Values(
        FamilyCase{ChipFamily::TesselPG1, "TesselPG1", "Arvex Fenrix 31 Host version 7.11", 7, 100,
                   7},
        FamilyCase{ChipFamily::TesselPG2, "TesselPG2", "Arvex Fenrix 30 Host version 7.11", 1, 0,
                   0},
        FamilyCase{ChipFamily::Brindle, "Brindle", "Arvex Brindle Host version 7.11", 7, 100, 7},
        FamilyCase{ChipFamily::Cobblerun, "Cobblerun", "Arvex Brindle Host version 7.11", 7, 100,
                   7},
        FamilyCase{ChipFamily::Vanta88, "Vanta88", "Arvex Brindle Host version 7.11", 7, 100, 7}),
    [](const ::testing::TestParamInfo<FamilyCase>& i) { return std::string(i.param.name); });

struct StatusCase {
    uint8_t letter;
    const char* name;
    const char* text;
    bool fatal;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class GnmChipStatusTest : public GnmBringUpTest,
                          public ::testing::WithParamInterface<StatusCase> {};

TEST_P(GnmChipStatusTest, FatalStatusesRestartTheChipAndOthersKeepTheState) {
    const StatusCase& c = GetParam();
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    Start();
    ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    Gnm_TMRegisterCb(&Answers::OnTm);
    chip.sendStatus(c.letter);
    ASSERT_TRUE(WaitTrace(std::string("HW status : ") + c.text, 1, 3000));
    Answers& a = Answers::Get();
    if (c.fatal) {
        // The test client hears of it, the chip is stopped and started again, back to Idle.
        EXPECT_TRUE(a.waitFor([&] { return !a.tm.empty(); }, 3000));
        ASSERT_FALSE(a.tm.empty());
        EXPECT_EQ(a.tm[0].kind, uint32_t(GNM_TM_KIND_HW_NOK));
        EXPECT_TRUE(a.tm[0].data.empty());
        ASSERT_TRUE(WaitTrace("HAL-->GNM : GNM_HAL_STOP_CNF", 1, 5000));
        ASSERT_TRUE(WaitTrace("HAL-->GNM : GNM_HAL_START_CNF", 2, kStartMs));
        EXPECT_TRUE(WaitState(a_GnmIdleState, 2000));
        EXPECT_EQ(Report().u32_Ready, 1u);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(State(), a_GnmIdleState);
        EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_STOP_CNF"), 0u);
        std::lock_guard<std::mutex> lock(a.mutex);
        EXPECT_TRUE(a.tm.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, GnmChipStatusTest,
    ::testing::Values(StatusCase{'G', "HwFailure", "HW Failure", true},
                      StatusCase{'W', "WatchDog", "Watch Dog Timer ME Reset", true},
                      StatusCase{'T', "Transport", "Transport Error", false},
                      StatusCase{'M', "MeLowPower", "ME Low Power", false},
                      StatusCase{' ', "NoError", "No Error", false}),
    [](const ::testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

TEST_F(GnmBringUpTest, FatalStatusDuringTheFirstStartEndsInIdle) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    chip.script('v', Late(600));
    Start();
    ASSERT_TRUE(chip.waitFrames(1, 3000));
    chip.sendStatus('G');
    ASSERT_TRUE(WaitTrace("HW status : HW Failure", 1, 3000));
    ASSERT_TRUE(WaitTrace("HAL-->GNM : GNM_HAL_STOP_CNF", 1, kStartMs));
    ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    const GnmHwStatusReport r = Report();
    EXPECT_EQ(r.u32_Ready, 1u);
    EXPECT_EQ(r.u32_InitFailure, 101u);
}

TEST_F(GnmBringUpTest, SevenFailedStartsEndTheRetriesWithTheLastCode) {
    Chip(DefaultModel(ChipFamily::Brindle), false);  // no configuration file: every start fails
    Start();
    const std::string fail =
        "Gnm03_16HandleHWInitFail : HAL unable to start communication failed with err 118 for "
        "retry count: ";
    ASSERT_TRUE(WaitTrace(fail + "6", 1, 40000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(Count(fail + std::to_string(i)), 1u) << i;
    EXPECT_EQ(Count(fail + "7"), 0u);
    EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_INIT_FAIL"), 7u);
    EXPECT_EQ(State(), a_GnmInitState);
    const GnmHwStatusReport r = Report();
    EXPECT_EQ(r.u32_Ready, 0u);
    EXPECT_EQ(r.u32_InitFailure, 118u);
    EXPECT_TRUE(TailZero(r));
}

TEST_F(GnmBringUpTest, SixFailedStartsThenASuccessReachIdle) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    chip.failStarts(6);
    Start();
    ASSERT_TRUE(WaitState(a_GnmIdleState, 40000));
    EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_INIT_FAIL"), 6u);
    EXPECT_EQ(Count("HAL-->GNM : GNM_HAL_START_CNF"), 1u);
    EXPECT_EQ(Report().u32_InitFailure, 101u);
}

TEST_F(GnmBringUpTest, TestFramesPassThroughInIdleAndAreDroppedInInit) {
    GnssChipSim& chip = Chip(DefaultModel(ChipFamily::Brindle));
    chip.script('v', Late(800));
    Start();
    Gnm_TMRegisterCb(&Answers::OnTm);
    const std::vector<uint8_t> frame = GnssChipSim::buildFrame('T', 'a', ' ', {}, false);
    ASSERT_EQ(frame.size(), 9u);
    EXPECT_EQ(Gnm_TMSendRawZx(frame.data(), uint16_t(frame.size())), 0u);
    ASSERT_TRUE(WaitTrace("GNM-->GNM : GNM_SEND_ZX_MES Discarded", 1, 3000));

    ASSERT_TRUE(WaitState(a_GnmIdleState, kStartMs));
    const std::vector<uint8_t> frame2 = GnssChipSim::buildFrame('T', 'b', ' ', {1, 2, 3}, false);
    EXPECT_EQ(Gnm_TMSendRawZx(frame2.data(), uint16_t(frame2.size())), 0u);
    ASSERT_TRUE(WaitTrace("GNM-->GNM : GNM_SEND_ZX_MES", 1, 3000));
    std::vector<gnsssim::HostFrame> test;
    for (int i = 0; i < 300 && test.empty(); ++i) {
        for (const auto& f : chip.received())
            if (f.mc == 'T') test.push_back(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(test.size(), 1u) << "the frame sent in Init reached the chip, or none did";
    EXPECT_EQ(test[0].bytes, frame2);

    // The chip's test frames reach the test client whole and unchanged.
    Answers& a = Answers::Get();
    for (uint8_t mc : {'T', 'V', 'O'}) {
        const std::vector<uint8_t> payload{mc, 0x10, 0x20, 0x30, 0x40};
        chip.sendFrame(mc, 'r', ' ', payload);
        const std::vector<uint8_t> want = GnssChipSim::buildFrame(mc, 'r', ' ', payload, false);
        EXPECT_TRUE(a.waitFor(
            [&] {
                for (const auto& t : a.tm)
                    if (t.kind == GNM_TM_KIND_FRAME && t.data == want) return true;
                return false;
            },
            3000))
            << "class " << char(mc);
    }
}

}  // namespace
}  // namespace gnmtest
