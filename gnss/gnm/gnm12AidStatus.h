#pragma once
// Assistance status of the chip. GNM's thread only.

// Asks the chip for its assistance status on GNM's own behalf.
void Gnm05_53HandleIntlAssistStatusReq(void);
