#pragma once
// Clock calibration.

// The clock-calibration timer expired.
void Gnm22_13HandleCCTimerExpiry(void);

// Starts a clock-calibration exchange with LSIM.
void Gnm22_10ActivateClockCalib(void);
// The chip's reference-frequency answer ('A' 'F').
void Gnm22_12HandleCCHwResp(const void* p_Answer);
