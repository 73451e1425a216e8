#pragma once
// Chip configuration and debug messages.

// The debug configuration to the chip, at every start confirmation.
void Gnm35_12SendDbgCfg(void);
