#pragma once

#include <signal.h>

#include <initializer_list>

// Holds the given stop signals back from the calling thread, and from the threads it starts
// meanwhile, for its lifetime, so that a run takes them where it can still stop the hubs and put
// the terminal back instead of being ended at once. Made before any thread starts, so that none of
// them can take a signal meant for the run. A signal the program was started ignoring (a job run
// under nohup or in the background) stays ignored. With ignorePipe, SIGPIPE is ignored meanwhile,
// so that output into a pipe whose reader has gone fails as a write instead of ending the program.
// The destructor puts both back.
class StopSignals {
public:
    StopSignals(std::initializer_list<int> signals, bool ignorePipe);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable while a signal waits; -1 when none could be made (the signals then act as before).
    int fd() const { return descriptor; }
    // Takes a waiting signal without waiting: its number, or 0 when none waits.
    int take();

private:
    sigset_t savedMask;
    struct sigaction savedPipe;
    bool pipeIgnored = false;
    int descriptor = -1;
};
