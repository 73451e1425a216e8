// The module start-up of locatord inside one process, in a private mount namespace: GNM_INIT
// writes the configuration files of "/etc/gnss".
#include <gtest/gtest.h>

#include "GnmBringUpFixture.h"

namespace {

// No chip: only the start-up and the end of the modules.
class GnsInitTest : public gnmtest::GnmBringUpTest {};

TEST_F(GnsInitTest, SecondInitializeSpawnsNothingAndGnmStartsInInit) {
    GNS_Initialize();
    ASSERT_NE(g_GnsInit, 0);
    GNS_Initialize();
    WaitTrace("GNM-->GNM : GNM_INIT", 1, 2000);
    const AgpsFsmStateRow* state = nullptr;
    EXPECT_EQ(AgpsGetFsmState(GNM_MODULE_ID, &state), 1);
    EXPECT_EQ(state, a_GnmInitState);
    GNS_DeInitialize();
    EXPECT_EQ(g_GnsInit, 0);
    EXPECT_EQ(Count("GNM-->GNM : GNM_INIT"), 1u);
    // The deinit function posts GNM_DEINIT, which is handled before GNM stops.
    EXPECT_EQ(Count("GNM-->GNM : GNM_DEINIT"), 1u);
}

}  // namespace
