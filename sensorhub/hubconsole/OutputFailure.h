#pragma once

// Once a write to standard output has failed, the stream keeps only its error flag; the reason is
// in errno, which the next call that sets errno overwrites. Code that may have written to
// standard output and then sets errno itself notes the reason first, so that whoever checks the
// stream later still learns it.
class OutputFailure {
public:
    // Notes errno as the reason when standard output's error flag is set and none is noted yet.
    static void Note();
    // The noted reason (EIO when the flag is set without one), or 0 when standard output has not
    // failed; clears the flag and the reason.
    static int Take();
};
