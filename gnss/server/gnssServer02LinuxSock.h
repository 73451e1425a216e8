#pragma once
// The client socket server on the main thread of locatord.

// Keeps the calling thread; the process ends by signal.
void gnssServer_Start(void);
// Ends the process with exit code 0.
void gnssServer_Stop(void);
