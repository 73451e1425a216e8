#pragma once

#include "QXFirmwareUpdate.h"
#include "UpdaterMessages.h"
#include "UpdaterOptions.h"

namespace flashkit {

// The run's state: flags, texts, result code and the objects it owns.
struct Run {
    UpdaterOptions options;
    char message[kMessageSize] = {};
    int result = 0;
    // A step has failed: later successes no longer replace the code.
    bool failed = false;
    // Something on the camera may have been changed.
    bool written = false;

    bool Interactive() const { return (options.flags & kFlagAskConfirmation) != 0; }

    void SetResult(int code) {
        if (failed) return;
        result = code;
        if (code < 0 && code != kResultNothingToUpdate) failed = true;
    }
};

}  // namespace flashkit
