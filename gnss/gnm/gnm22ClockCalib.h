#pragma once
// Clock calibration.

// The clock-calibration timer expired.
void Gnm22_13HandleCCTimerExpiry(void);
