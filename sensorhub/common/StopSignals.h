#pragma once

#include <signal.h>

#include <initializer_list>

// Holds the given stop signals back from the calling thread, and from the threads it starts
// meanwhile, for its lifetime, so that a run takes them where it can still stop the hubs and put
// the terminal back instead of being ended at once. Made before any thread starts, so that none of
// them can take a signal meant for the run; the thread that writes the run's output then opens
// them for itself alone. A signal the program was started ignoring (a job run under nohup or in
// the background) stays ignored. With ignorePipe, SIGPIPE is ignored meanwhile, so that output into
// a pipe whose reader has gone fails as a write instead of ending the program.
//
// A stop signal is noted and makes fd() readable, and diverts standard output (StoppedOutput): the
// call it finds waiting ends (none is made again), a write of standard output it cuts short goes
// on into the diversion (StandardOutputStream), and from then on nothing written to it waits on
// its reader while the hubs are stopped and released. The destructor sends what was written since,
// for as long as the reader keeps taking it. Once a stop signal came, the next one ends the process
// at once. Only one object may exist at a time; the destructor puts everything back.
class StopSignals {
public:
    StopSignals(std::initializer_list<int> signals, bool ignorePipe);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Lets the held signals reach the calling thread, the one that writes the output, from now on
    // (a write, an open or a device call it is blocked in ends; where a write of standard output
    // fails with EINTR all the same, that is the stop's, not a failure of the output). Called once
    // every other thread has started.
    void Open();
    // Holds them back from the calling thread again, so that the thread that opens them next
    // takes them alone (one that writes the output while this one waits for it).
    void Hold();
    // Readable once a stop signal came; -1 when none can be taken (the signals then act as before).
    int fd() const { return wakeRead; }
    // The stop signal that came, or 0. Taking one begins the stop: another stop signal then ends
    // the process at once, whichever thread it reaches.
    int take();

private:
    sigset_t held;
    sigset_t savedMask;
    struct sigaction savedActions[NSIG] {};
    struct sigaction savedPipe {};
    bool pipeIgnored = false;
    int wakeRead = -1;
};
