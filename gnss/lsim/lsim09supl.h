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
