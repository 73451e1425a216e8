#pragma once

// Standard output's stdio stream (printf, puts, fwrite, std::cout) while a run takes stop signals.
// A stop signal ends the write it finds waiting on the reader (it is not made again), and the C
// library drops what such a write failed to hand over. While this is installed, stdout is a stream
// of our own whose writes go on after EINTR or a short write with the rest on descriptor 1: by
// then the stop's handler has pointed it at the memory file (StoppedOutput), so that the piece the
// stop found waiting reaches the reader with the rest. There is one standard output, so the state
// is the process's; StopSignals installs and removes it.
class StandardOutputStream {
public:
    // Flushes the C library's stdout and puts ours in its place, buffered as that one is. Called
    // before any thread that writes standard output starts.
    static void Install();
    // Flushes ours and puts the C library's back. Called once no other thread writes.
    static void Remove();
};
