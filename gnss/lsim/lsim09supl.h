#pragma once
// SUPL, positioning-protocol and data connections.

// Start routine: SUPL configuration initialised.
void lsim9_01InitSupl(void);
// Stop routine: sessions closed, the connection timers stopped, callbacks cleared.
void lsim9_02StopSupl(void);
// The eCall state as the eCall indications report it; only traced.
void lsim9_20SetEcallState(bool active);
// Closes the SUPL sessions; the non-emergency positioning-protocol sessions.
void lsim9_03CloseSuplSessions(void);
void lsim9_04ClosePospSessions(void);

#include <cstdint>

// Filled by the data-connection code: closing the SUPL sessions of a category (4 not emergency,
// 255 all) and sending the data SIM's SUPL server to the data-connection client.
void lsim1_41CloseSuplSessions(uint8_t category);
void lsim09_04SendClientSlpInfo(void);
