#pragma once

#include <signal.h>

// Holds SIGINT and SIGTERM back from the calling thread (and the threads it starts meanwhile)
// for its lifetime, so that the program takes a stop signal where it can still end in order
// instead of being ended at once. A signal the program was started ignoring stays ignored.
class StopSignals {
public:
    StopSignals();
    // Puts the earlier signal mask back; take a signal that may have come before that.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The stop signal that has come, taken without waiting; 0 when none has.
    int Taken();

private:
    sigset_t held;
    sigset_t previous;
};
