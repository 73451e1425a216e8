// SUPL start and stop, called by LSIM's start and stop, the eCall state set by the eCall
// interface, and the placeholder handlers of LSIM's state table for SUPL and connections.
#include "lsim09supl.h"

#include "lsim01main.h"

// No SUPL session is served yet; only the connection timers can be running.
void lsim9_01InitSupl(void) {}

void lsim9_02StopSupl(void) {
    AgpsFsmStopTimer(LSIMUP_CONNECT_TIMER_EXPIRY);
    AgpsFsmStopTimer(LSIMUP_EPDN_CONNECT_EXPIRY);
    AgpsFsmStopTimer(LSIMUP_DISCONNECT_TIMER_EXPIRY);
}

void lsim9_20SetEcallState(bool active) {
    LSIM_TRACE(LBS_OSA_SEV_DEBUG, "eCall state : %s", active ? "TRUE" : "FALSE");
}

LSIM_PLACEHOLDER(lsim1_10HandleAidStatusCnf)
LSIM_PLACEHOLDER(lsim1_07HandleSuplInit)
LSIM_PLACEHOLDER(lsim9_08TcpIpConnectCnf)
LSIM_PLACEHOLDER(lsim1_31ReceiveDataInd)
LSIM_PLACEHOLDER(lsim9_13TcpIpConnectErr)
LSIM_PLACEHOLDER(lsim9_15TcpIpDisconnectInd)
LSIM_PLACEHOLDER(lsim9_16HandleConnectTimerExpiry)
LSIM_PLACEHOLDER(lsim9_19HandleDisconnectTimerExpiry)
LSIM_PLACEHOLDER(lsim9_18HandleEpdnConnectExpiry)
LSIM_PLACEHOLDER(lsim9_14HandleEpdnDisconnectExpiry)

// No session is open until the SUPL and positioning-protocol clients are served.
void lsim9_03CloseSuplSessions(void) {}

void lsim9_04ClosePospSessions(void) {}

// Filled by the data-connection code.
void lsim1_41CloseSuplSessions(uint8_t category) {
    (void)category;
}

void lsim09_04SendClientSlpInfo(void) {}
