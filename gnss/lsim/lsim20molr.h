#pragma once
// Mobile-originated location requests: GNM's MO and other-party requests and the control
// plane's MO-LR answers.

// Start routine: the control-plane MO-LR slots cleared.
void lsim20_01InitMolrSlots(void);
// Closes the control-plane MO-LR sessions.
void lsim20_04CloseMolrSessions(void);
