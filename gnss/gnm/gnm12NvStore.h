#pragma once
// The chip's non-volatile data kept by the host.

// At every start confirmation: the RTC and GNC sectors, then the ME variable data, back to the
// chip.
void Gnm12_07RestoreGncNv(void);
void Gnm12_45RestoreVarMENv(void);
