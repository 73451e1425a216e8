#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// What a stream start shares with the reader threads of the nodes it starts: each reader sets
// its stream's bit in the started mask when its first frame has been read. The start call and
// every reader hold it by shared pointer, so a reader that delivers its first frame after the
// start call gave up still finds it alive.
struct StreamStartSignal {
    std::mutex mutex;
    std::condition_variable cond;
    int32_t startedMask = 0;
};
