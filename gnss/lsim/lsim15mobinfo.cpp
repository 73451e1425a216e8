// Mobile, WLAN and SIM information: clears called by LSIM's start and stop, and the placeholder
// handlers of LSIM's state table.
#include "lsim15mobinfo.h"

#include "lsim01main.h"

// No information client is served yet: nothing is held to clear.
void lsim15_01ClearSimInfo(void) {}
void lsim15_02ClearMobileInfo(void) {}
void lsim15_03ClearInfoCallbacks(void) {}
void lsim15_04ClearSimInfoCallback(void) {}
bool lsim15_04IsSimulatedNetwork(void) {
    return false;
}

LSIM_PLACEHOLDER(lsim15_11HandleRegMobileInfo)
LSIM_PLACEHOLDER(lsim15_12HandleMobileInfo)
LSIM_PLACEHOLDER(lsim17_04SimInfoRegInd)
LSIM_PLACEHOLDER(lsim17_05SimInfoUpdateInd)
