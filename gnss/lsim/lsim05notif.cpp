#include "lsim05notif.h"

#include "lsim01main.h"

// No notification is served yet, so none is ever open.
void lsim05_01InitNotifSessions(void) {}

void lsim05_20EndNotifSessions(void) {}

LSIM_PLACEHOLDER(lsim05_02NotfiyReq)
LSIM_PLACEHOLDER(lsim05_06NotifyAbortInd)
LSIM_PLACEHOLDER(lsim05_04HandleUserAnswer)
LSIM_PLACEHOLDER(lsim05_13ModemNotifInd)
