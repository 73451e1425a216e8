#pragma once
// Mobile, WLAN and SIM information.

// Start routine: SIM information cleared; mobile information cleared.
void lsim15_01ClearSimInfo(void);
void lsim15_02ClearMobileInfo(void);
// Stop routine: cell-info and WLAN-info callbacks cleared; SIM-information callback cleared.
void lsim15_03ClearInfoCallbacks(void);
void lsim15_04ClearSimInfoCallback(void);

// True when the mobile information marks the serving network as a simulated one (none is held
// yet: never).
bool lsim15_04IsSimulatedNetwork(void);
