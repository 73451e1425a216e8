#pragma once

#include <signal.h>

// The signals that end a log or a measurement (SIGINT, SIGTERM, SIGHUP), taken in the loop's poll
// through a descriptor rather than by a handler, so that the run still stops the hubs and puts the
// terminal back. Made before any thread starts: threads inherit the blocked signals, and none of
// them can take one meant for the loop. SIGPIPE is ignored meanwhile, so that output into a pipe
// whose reader has gone fails as a write instead of ending the program. The destructor puts both
// back.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable while a signal waits; -1 when none could be made (the signals then act as before).
    int fd() const { return descriptor; }
    // Takes the waiting signal; its number, or 0 when none waits.
    int take();

private:
    sigset_t savedMask;
    struct sigaction savedPipe;
    int descriptor = -1;
};
