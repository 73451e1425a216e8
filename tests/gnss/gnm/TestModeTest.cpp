// What the test client may send to the chip, and the first report of each start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GnmTestModule.h"
#include "HalTypes.h"
#include "TraceCapture.h"
#include "gnm03HwStatus.h"
#include "gnm06TestMode.h"

namespace {

TEST(GnmTestModeTest, RawFramesOutsideTheTestClassesAreRefused) {
    qxtest::TraceCapture trace;
    std::vector<uint8_t> ok(9, 0);
    ok[0] = 'z';
    ok[1] = 'x';
    ok[2] = 'T';
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        uint16_t length;
        const char* trace;
    };
    std::vector<uint8_t> big(2049, 0);
    big[0] = 'z';
    big[1] = 'x';
    big[2] = 'V';
    std::vector<uint8_t> classO = ok;
    classO[2] = 'O';
    std::vector<uint8_t> noSync = ok;
    noSync[1] = 'y';
    const Case cases[] = {
        {"8 bytes", ok, 8, "Input Err1 Len=8"},
        {"2049 bytes", big, 2049, "Input Err1 Len=2049"},
        {"class O", classO, 9, "Input Err3 MC=79"},
        {"no zx", noSync, 9, "Input Err2 Sync1=122, Sync2=121"},
    };
    for (const Case& c : cases) {
        trace.clear();
        EXPECT_EQ(Gnm_TMSendRawZx(c.frame.data(), c.length), 1u) << c.what;
        const auto lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.trace), lines.end()) << c.what;
    }
    EXPECT_EQ(Gnm_TMSendRawZx(nullptr, 9), 1u);
}

TEST(GnmStartReportTest, ASecondFailureReportOfOneStartLeadsToNoSecondRestart) {
    qxtest::TraceCapture trace;
    gnmtest::GnmTestModule gnm(a_GnmInitState);
    ASSERT_TRUE(gnm.spawned());
    Gnm03_00ExpectStartReport();
    HalStartResult failed{HAL_START_FAILED, 113};
    Gnm_HalStartCnf(HAL_CB_START_RESULT, &failed);
    Gnm_HalStartCnf(HAL_CB_START_RESULT, &failed);
    gnm.stop();
    size_t fails = 0;
    for (const std::string& t : trace.texts(LBS_OSA_TRACE_MOD_GNM))
        fails += t == "HAL-->GNM : GNM_HAL_INIT_FAIL";
    EXPECT_EQ(fails, 1u);
}

TEST(GnmStartReportTest, CallbacksPostOnlyWhatTheChipLinkReported) {
    qxtest::TraceCapture trace;
    HalStartResult failed{HAL_START_FAILED, 113};
    Gnm_HalStartCnf(HAL_CB_STOP_RESULT, &failed);
    Gnm_HalStartCnf(7, &failed);
    Gnm_HalStartCnf(HAL_CB_START_RESULT, nullptr);
    Gnm_HalStopCnf(HAL_CB_START_RESULT, &failed);
    Gnm_HardwareStatusNotif(10);
    Gnm_HardwareStatusNotif(0);
    EXPECT_EQ(trace.texts(LBS_OSA_TRACE_MOD_GNM),
              (std::vector<std::string>{
                  "Input Err - Invalid Callback Type", "Input Err - Invalid Callback Type 7",
                  "Input Err - NULL Param", "Input Err - Invalid CB Type 2",
                  "Input Err - Invalid HW status 10", "Input Err - Invalid HW status 0"}));
}

}  // namespace
