#pragma once

// Standard output once a run has begun to stop. From the stop on, whatever is written to standard
// output (by stdio, by any thread) goes into a memory file instead, so that no write waits on a
// reader that stopped reading while the hubs still have to be stopped and released. At the end of
// the run it is sent on to where standard output went, for as long as the reader keeps taking it,
// however slowly: when it takes nothing for about a second (a consumer that stopped reading, a
// terminal held by Ctrl-S), the rest is dropped and standard output is let go (pointed at
// /dev/null). The shared open file is never made non-blocking, so the shell and the other programs
// on it see no change.
// There is one standard output, so the state is the process's; StopSignals sets it up and the
// stop signal's handler starts the diversion.
class StoppedOutput {
public:
    // Keeps where standard output goes and makes the memory file; called before the stop can come.
    static void Prepare();
    // Async-signal-safe: points standard output at the memory file, or, without one, at /dev/null
    // when standard output takes nothing more at this moment.
    static void Divert();
    // Flushes stdio's buffer and sends what was written since the stop, waiting only while the
    // reader keeps taking it, then lets standard output go. True when all of it was taken; true
    // also when no stop came, which leaves everything as it is.
    static bool Deliver();
    // Closes what Prepare opened.
    static void Release();
};
