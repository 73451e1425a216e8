#pragma once
// Notification and verification of network location requests.

// Start routine: notification sessions cleared.
void lsim05_01InitNotifSessions(void);
// Stop routine: each open notification answered and its timer stopped.
void lsim05_20EndNotifSessions(void);
