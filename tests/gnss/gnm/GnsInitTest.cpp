// The module start-up of locatord inside one process, in a private mount namespace: GNM_INIT
// writes the configuration files of "/etc/gnss".
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AgpsFsm.h"
#include "GnmStateTables.h"
#include "GnssHswInit.h"
#include "GnssSandbox.h"
#include "NamespaceRequirement.h"
#include "TraceCapture.h"

namespace {

size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const std::string& l : lines) n += l == text;
    return n;
}

TEST(GnsInitTest, SecondInitializeSpawnsNothingAndGnmStartsInInit) {
    std::string why;
    if (!gnsssim::EnterGnssSandbox(&why))
        QX_NAMESPACE_UNAVAILABLE(std::string("start-up test skipped: ") + why);
    qxtest::TraceCapture trace;
    GNS_Initialize();
    ASSERT_NE(g_GnsInit, 0);
    GNS_Initialize();
    for (int i = 0;
         i < 200 && Count(trace.texts(LBS_OSA_TRACE_MOD_GNM), "GNM-->GNM : GNM_INIT") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const AgpsFsmStateRow* state = nullptr;
    EXPECT_EQ(AgpsGetFsmState(GNM_MODULE_ID, &state), 1);
    EXPECT_EQ(state, a_GnmInitState);
    GNS_DeInitialize();
    EXPECT_EQ(g_GnsInit, 0);
    const auto lines = trace.texts(LBS_OSA_TRACE_MOD_GNM);
    EXPECT_EQ(Count(lines, "GNM-->GNM : GNM_INIT"), 1u);
    // The deinit function posts GNM_DEINIT, which is handled before GNM stops.
    EXPECT_EQ(Count(lines, "GNM-->GNM : GNM_DEINIT"), 1u);
}

}  // namespace
